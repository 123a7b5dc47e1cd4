#include "core/BuildInfo.h"
#include "platform/DBusMenuExporter.h"
#include "platform/NotificationIcon.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StatusNotifierHost.h"

#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The icon on a StatusNotifierItem panel, read and clicked as the panel does it, on a private bus.
class TestNotificationIcon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemRegistersWithTitleTipCategoryAndImage();
    void newImageIsAnnouncedAndRead();
    void panelClicksArriveWithTheirPosition_data();
    void panelClicksArriveWithTheirPosition();
    void menuIsExportedAndItsEntriesClicked();
    void menuLabelsMarkTheMnemonicTheProtocolsWay_data();
    void menuLabelsMarkTheMnemonicTheProtocolsWay();
    void iconFollowsThePanelAsItComesAndGoes();
    void watcherWithoutPanelIsNoNotificationArea();
    void removedIconLeavesThePanel();
    void messagesGoToTheDesktopsNotificationService();

private:
    // The icon, on the test's bus, showing `image` with the program's tip and title.
    std::unique_ptr<NotificationIcon> addIcon(const QIcon& image);
    std::unique_ptr<StatusNotifierHost> startPanel(bool withHost = true, bool withNotifications = false);
    // The one item the panel holds, once it has come.
    QString waitForItem(const StatusNotifierHost& panel);

    std::unique_ptr<PrivateBus> m_bus;
    int m_connections = 0;
};

namespace {

// A square of one colour with a different corner pixel, so that the byte order shows.
QIcon testIcon(QRgb fill, QRgb corner)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(fill);
    image.setPixel(0, 0, corner);
    return QIcon(QPixmap::fromImage(image));
}

const QRgb Red = qRgba(200, 0, 0, 255);
const QRgb Blue = qRgba(0, 0, 200, 255);
const QRgb Corner = qRgba(10, 20, 30, 128);

// The panel shows the 16-pixel image of a 16-pixel icon as it is.
QImage smallest(const PanelItem& item)
{
    for (const QImage& image : item.iconPixmaps) {
        if (image.width() == 16) {
            return image;
        }
    }
    return {};
}

} // namespace

void TestNotificationIcon::init()
{
    m_bus = std::make_unique<PrivateBus>();
    if (!m_bus->unavailableReason().isEmpty()) {
        QSKIP(qPrintable(m_bus->unavailableReason()));
    }
}

void TestNotificationIcon::cleanup()
{
    for (int i = 1; i <= m_connections; ++i) {
        QDBusConnection::disconnectFromBus(QStringLiteral("program-%1").arg(i));
    }
    m_bus.reset();
}

std::unique_ptr<NotificationIcon> TestNotificationIcon::addIcon(const QIcon& image)
{
    auto icon =
        std::make_unique<NotificationIcon>(m_bus->connect(QStringLiteral("program-%1").arg(++m_connections)));
    icon->add(image, QStringLiteral(" Zorvel "), QStringLiteral("Zorvel"));
    return icon;
}

std::unique_ptr<StatusNotifierHost> TestNotificationIcon::startPanel(bool withHost, bool withNotifications)
{
    auto panel = std::make_unique<StatusNotifierHost>(m_bus->address(),
                                                      QStringLiteral("panel-%1").arg(++m_connections));
    const QString problem = panel->start(withHost, withNotifications);
    if (!problem.isEmpty()) {
        qFatal("%s", qPrintable(problem));
    }
    return panel;
}

QString TestNotificationIcon::waitForItem(const StatusNotifierHost& panel)
{
    if (!QTest::qWaitFor([&] { return panel.items().size() == 1; }, 5000)) {
        return {};
    }
    return panel.items().first();
}

void TestNotificationIcon::itemRegistersWithTitleTipCategoryAndImage()
{
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    QCOMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);

    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());
    const PanelItem item = panel->read(service);
    QVERIFY2(item.problem.isEmpty(), qPrintable(item.problem));
    QCOMPARE(item.title, QStringLiteral("Zorvel"));
    QCOMPARE(item.toolTipTitle, QStringLiteral(" Zorvel "));
    QCOMPARE(item.status, QStringLiteral("Active"));
    QCOMPARE(item.category, QStringLiteral("ApplicationStatus"));
    // The desktop entry's name: panels match the item to the program's entry by it.
    QCOMPARE(item.id, QString::fromLatin1(BuildInfo::AppId));
    const QImage image = smallest(item);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(0, 0), Corner);
    QCOMPARE(image.pixel(8, 8), Red);
    QCOMPARE(panel->items().size(), 1);
}

void TestNotificationIcon::newImageIsAnnouncedAndRead()
{
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());
    QCOMPARE(smallest(panel->read(service)).pixel(8, 8), Red);

    icon->setIcon(testIcon(Blue, Corner));
    QTRY_COMPARE(panel->newIconSignals(), 1);
    QCOMPARE(smallest(panel->read(service)).pixel(8, 8), Blue);
    QCOMPARE(icon->icon().pixmap(16).toImage().pixel(8, 8), Blue);
}

void TestNotificationIcon::panelClicksArriveWithTheirPosition_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("left click") << "Activate" << 1 << 0;
    QTest::newRow("right click, panel without menu support") << "ContextMenu" << 0 << 1;
    QTest::newRow("middle click") << "SecondaryActivate" << 0 << 0;
}

void TestNotificationIcon::panelClicksArriveWithTheirPosition()
{
    QFETCH(QString, method);
    QFETCH(int, left);
    QFETCH(int, right);
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    QSignalSpy leftClicks(icon.get(), &NotificationIcon::leftClicked);
    QSignalSpy rightClicks(icon.get(), &NotificationIcon::rightClicked);
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());

    QCOMPARE(panel->call(service, method, 37, 41), QString());
    QTRY_COMPARE(leftClicks.count() + rightClicks.count(), left + right);
    QTest::qWait(50);
    QCOMPARE(leftClicks.count(), left);
    QCOMPARE(rightClicks.count(), right);
    for (QSignalSpy* spy : {&leftClicks, &rightClicks}) {
        if (!spy->isEmpty()) {
            QCOMPARE(spy->first().first().toPoint(), QPoint(37, 41));
        }
    }
}

void TestNotificationIcon::menuIsExportedAndItsEntriesClicked()
{
    QMenu menu;
    QAction* info = menu.addAction(QStringLiteral("&Info..."));
    menu.addAction(QStringLiteral("&Logdatei-Betrachter"));
    QAction* off = menu.addAction(QStringLiteral("&MySQL-Eigenschaften"));
    off->setEnabled(false);
    menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("&Beenden"));
    QSignalSpy infoClicks(info, &QAction::triggered);
    QSignalSpy offClicks(off, &QAction::triggered);
    QSignalSpy quitClicks(quit, &QAction::triggered);

    const auto panel = startPanel();
    auto icon =
        std::make_unique<NotificationIcon>(m_bus->connect(QStringLiteral("program-%1").arg(++m_connections)));
    icon->setContextMenu(&menu);
    icon->add(testIcon(Red, Corner), QStringLiteral(" Zorvel "), QStringLiteral("Zorvel"));
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());
    QCOMPARE(panel->read(service).menuPath, QStringLiteral("/MenuBar"));

    QString problem;
    const PanelMenuEntry root = panel->menu(service, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList entries;
    for (const PanelMenuEntry& entry : root.children) {
        entries << (entry.isSeparator() ? QStringLiteral("-") : entry.label());
    }
    QCOMPARE(entries,
             (QStringList{"_Info...", "_Logdatei-Betrachter", "_MySQL-Eigenschaften", "-", "_Beenden"}));
    QCOMPARE(root.children.at(2).properties.value(QStringLiteral("enabled")), QVariant(false));

    QCOMPARE(panel->clickMenu(service, StatusNotifierHost::find(root, QStringLiteral("_Beenden")).id),
             QString());
    QTRY_COMPARE(quitClicks.count(), 1);
    QCOMPARE(panel->clickMenu(service, StatusNotifierHost::find(root, QStringLiteral("_Info...")).id),
             QString());
    QTRY_COMPARE(infoClicks.count(), 1);
    // A disabled entry ignores the click; an id the menu never gave is an error.
    QCOMPARE(panel->clickMenu(service, root.children.at(2).id), QString());
    QVERIFY(!panel->clickMenu(service, 999).isEmpty());
    QTest::qWait(50);
    QCOMPARE(offClicks.count(), 0);
    QCOMPARE(quitClicks.count(), 1);

    // An entry added later is there at the next reading.
    menu.addAction(QStringLiteral("&Statistik..."));
    QVERIFY(StatusNotifierHost::find(panel->menu(service, &problem), QStringLiteral("_Statistik...")).id > 0);
}

void TestNotificationIcon::menuLabelsMarkTheMnemonicTheProtocolsWay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("mnemonic") << "&Logdatei-Betrachter"
                              << "_Logdatei-Betrachter";
    QTest::newRow("inside") << "Log&datei"
                            << "Log_datei";
    QTest::newRow("literal ampersand") << "Rock && Roll"
                                       << "Rock & Roll";
    QTest::newRow("literal underscore") << "my_sql"
                                        << "my__sql";
    QTest::newRow("none") << "Beenden"
                          << "Beenden";
    QTest::newRow("umlaut") << "&Übersicht"
                            << "_Übersicht";
}

void TestNotificationIcon::menuLabelsMarkTheMnemonicTheProtocolsWay()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(DBusMenuExporter::labelOf(text), label);
}

void TestNotificationIcon::iconFollowsThePanelAsItComesAndGoes()
{
    // Started before any panel, as an autostarted program at login.
    const auto icon = addIcon(testIcon(Red, Corner));
    QSignalSpy moves(icon.get(), &NotificationIcon::areaChanged);
    QCOMPARE(icon->area(), NotificationIcon::Area::None);

    auto panel = startPanel();
    QVERIFY(!waitForItem(*panel).isEmpty());
    QCOMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);
    QCOMPARE(moves.count(), 1);

    panel.reset();
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::None);
    QCOMPARE(moves.count(), 2);
    QCOMPARE(moves.last().first().value<NotificationIcon::Area>(), NotificationIcon::Area::None);

    // The panel restarts: a new watcher knows nothing of the item, so it registers again.
    panel = startPanel();
    QVERIFY(!waitForItem(*panel).isEmpty());
    QCOMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);
    QCOMPARE(smallest(panel->read(panel->items().first())).pixel(8, 8), Red);
}

void TestNotificationIcon::watcherWithoutPanelIsNoNotificationArea()
{
    const auto panel = startPanel(false);
    const auto icon = addIcon(testIcon(Red, Corner));
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
    QVERIFY(panel->items().isEmpty());

    panel->registerHost();
    QVERIFY(!waitForItem(*panel).isEmpty());
    QCOMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);
}

void TestNotificationIcon::removedIconLeavesThePanel()
{
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    QVERIFY(!waitForItem(*panel).isEmpty());
    QVERIFY(icon->isShown());

    icon->remove();
    QVERIFY(!icon->isShown());
    QTRY_VERIFY(panel->items().isEmpty());
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
}

void TestNotificationIcon::messagesGoToTheDesktopsNotificationService()
{
    {
        const auto panel = startPanel(true, true);
        const auto icon = addIcon(testIcon(Red, Corner));
        QVERIFY(!waitForItem(*panel).isEmpty());
        QVERIFY(icon->showMessage(QStringLiteral("Zorvel"), QStringLiteral("Freistunden fast verbraucht")));
        QTRY_COMPARE(panel->notifications().size(), 1);
        QCOMPARE(panel->notifications().first().appName, QStringLiteral("Zorvel"));
        QCOMPARE(panel->notifications().first().summary, QStringLiteral("Zorvel"));
        QCOMPARE(panel->notifications().first().body, QStringLiteral("Freistunden fast verbraucht"));
    }
    {
        // A panel without a notification service, and no notification area at all: the caller
        // must tell the user another way.
        const auto panel = startPanel(true, false);
        const auto icon = addIcon(testIcon(Red, Corner));
        QVERIFY(!waitForItem(*panel).isEmpty());
        QVERIFY(!icon->showMessage(QStringLiteral("Zorvel"), QStringLiteral("Text")));
    }
    const auto icon = addIcon(testIcon(Red, Corner));
    QVERIFY(!icon->showMessage(QStringLiteral("Zorvel"), QStringLiteral("Text")));
}

QTEST_MAIN(TestNotificationIcon)
#include "tst_notificationicon.moc"
