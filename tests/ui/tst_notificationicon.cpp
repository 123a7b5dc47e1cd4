/*
 * Runs the tray icon against a simulated panel and notification service on a private D-Bus bus,
 * and compares what those receive with what the program set. init() makes a new bus for each test.
 * addIcon(), startPanel() and startChoosingService() then open numbered connections on it, and
 * cleanup() closes the program's own ones before the bus goes. Registration, property changes,
 * clicks and messages travel asynchronously, so the tests let the event loop run until an expected
 * state is reached before they compare. Where something must not happen, they wait a little longer
 * or send a later signal whose arrival shows that the earlier ones were handled.
 */
#include "core/BuildInfo.h"
#include "platform/tray/DBusMenuExporter.h"
#include "platform/tray/NotificationIcon.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StatusNotifierHost.h"

#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <memory>

// The icon on a StatusNotifierItem panel, read and clicked as the panel does it, on a private bus.
class TestNotificationIcon : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and around each of its data
    // rows, so a row never meets an item or a service name registered by the row before.
    void init();
    void cleanup();

    void itemRegistersWithTitleTipCategoryAndImage();
    void newImageIsAnnouncedAndRead();
    void itemAnnouncesItselfOnceTheWatcherTookIt();
    void panelClicksArriveWithTheirPosition_data();
    void panelClicksArriveWithTheirPosition();
    void menuIsExportedAndItsEntriesClicked_data();
    void menuIsExportedAndItsEntriesClicked();
    void menuIntrospectionListsEveryCallWithItsSignature_data();
    void menuIntrospectionListsEveryCallWithItsSignature();
    void changedEntryIsAnnouncedWithItsProperties();
    void menuLabelsMarkTheMnemonicTheProtocolsWay_data();
    void menuLabelsMarkTheMnemonicTheProtocolsWay();
    void iconFollowsThePanelAsItComesAndGoes();
    void watcherWithoutPanelIsNoNotificationArea();
    void removedIconLeavesThePanel();
    void messagesGoToTheDesktopsNotificationService();
    void messagesGoToTheNotificationServiceWithoutAnyPanel();
    void hangingPanelAndNotificationServiceNeverHoldTheEventLoop();
    void messageOffersAChoiceWhereTheServiceShowsThem_data();
    void messageOffersAChoiceWhereTheServiceShowsThem();
    void choiceCountsOnceFromTheServiceWhileTheMessageIsOpen();

private:
    // The icon, on the test's bus, showing `image` with the program's tip and title.
    std::unique_ptr<NotificationIcon> addIcon(const QIcon& image, QMenu* menu = nullptr);
    // Without a host there is a watcher on the bus but no panel that shows items, and
    // registerHost() can add it later. A panel that fails to start ends the whole program, so
    // callers need no null check.
    std::unique_ptr<StatusNotifierHost> startPanel(bool withHost = true, bool withNotifications = false);
    // The one item the panel holds, once it has come.
    QString waitForItem(const StatusNotifierHost& panel);
    // A notification service that shows actions, and an icon that knows it.
    std::unique_ptr<StatusNotifierHost> startChoosingService(std::unique_ptr<NotificationIcon>& icon);

    // Replaced in init() and destroyed in cleanup(). The panels and icons are locals of the test
    // functions, so they are gone before the bus is.
    std::unique_ptr<PrivateBus> m_bus;
    // One count for the names of all prefixes, and it is never set back. Qt keeps D-Bus
    // connections by name, so a number used twice could hand a test the connection of an earlier
    // one.
    int m_connections = 0;
};

namespace {

// A square of one colour with a different corner pixel, so that the byte order shows.
QIcon testIcon(QRgb fill, QRgb corner)
{
    // The fill gives the centre pixel and the corner gives (0, 0). The tests read both back from
    // what the panel received.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(fill);
    image.setPixel(0, 0, corner);
    return QIcon(QPixmap::fromImage(image));
}

const QRgb Red = qRgba(200, 0, 0, 255);
const QRgb Blue = qRgba(0, 0, 200, 255);
// Four different bytes (alpha 128, then 10, 20, 30), so that any swap changes the value. The
// colour also survives premultiplied storage: 10 * 128 / 255 rounds to 5, and 5 * 255 / 128 rounds
// back to 10; likewise 20 goes through 10 and 30 through 15.
const QRgb Corner = qRgba(10, 20, 30, 128);

// Offered until the icon takes it, as the allowance monitor does; true once it did.
bool sentOnce(NotificationIcon& icon, const QString& text)
{
    // qWaitFor calls showMessage() again and again until it returns true, with the event loop
    // running in between. It stops at the first true, so exactly one message is accepted, and
    // tests may count on a single notification. False after the default five seconds means that
    // none was taken.
    return QTest::qWaitFor([&] { return icon.showMessage(QStringLiteral("Monatliches Kontingent"), text); });
}

// The panel shows the 16-pixel image of a 16-pixel icon as it is.
QImage smallest(const PanelItem& item)
{
    // Other sizes are passed over because scaling could blend the corner pixel into its
    // neighbours. If no image is 16 wide the result is a null image, which the caller has to
    // expect.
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
    // Where no private bus can be had, the test is skipped with the reason instead of failing.
    if (!m_bus->unavailableReason().isEmpty()) {
        QSKIP(qPrintable(m_bus->unavailableReason()));
    }
}

void TestNotificationIcon::cleanup()
{
    // The numbers start at 1 because the counter is raised before it is used. All prefixes share
    // it, so many of these names were never opened; disconnectFromBus() does nothing for a name it
    // does not know.
    for (int i = 1; i <= m_connections; ++i) {
        QDBusConnection::disconnectFromBus(QStringLiteral("program-%1").arg(i));
        QDBusConnection::disconnectFromBus(QStringLiteral("hanging-%1").arg(i));
    }
    // The bus goes last, when the connections named above are closed.
    m_bus.reset();
}

std::unique_ptr<NotificationIcon> TestNotificationIcon::addIcon(const QIcon& image, QMenu* menu)
{
    // The number is taken by pre-increment, so the first connection is program-1 and m_connections
    // always names the latest one.
    auto icon =
        std::make_unique<NotificationIcon>(m_bus->connect(QStringLiteral("program-%1").arg(++m_connections)));
    // The menu is set before add(), so the item already has it when the panel first reads the
    // item's properties. A null menu gives an icon without one.
    icon->setContextMenu(menu);
    // The tip has a space on each side and the title has none, so a test notices if the two are
    // exchanged.
    icon->add(image, QStringLiteral(" Zorvel "), QStringLiteral("Zorvel"));
    return icon;
}

std::unique_ptr<StatusNotifierHost> TestNotificationIcon::startPanel(bool withHost, bool withNotifications)
{
    auto panel = std::make_unique<StatusNotifierHost>(m_bus->address(),
                                                      QStringLiteral("panel-%1").arg(++m_connections));
    // start() returns the text of the problem; an empty string means that the panel runs.
    const QString problem = panel->start(withHost, withNotifications);
    if (!problem.isEmpty()) {
        // QVERIFY cannot be used here, since it leaves the function with a bare return and this
        // one returns a value. qFatal ends the program with the reason.
        qFatal("%s", qPrintable(problem));
    }
    return panel;
}

std::unique_ptr<StatusNotifierHost>
TestNotificationIcon::startChoosingService(std::unique_ptr<NotificationIcon>& icon)
{
    auto daemon = std::make_unique<StatusNotifierHost>(m_bus->address(),
                                                       QStringLiteral("daemon-%1").arg(++m_connections));
    // Set before the service appears on the bus, so the icon's first question about its abilities
    // already gets the right answer.
    daemon->setShowsActions(true);
    if (!daemon->startNotifications().isEmpty()) {
        return {};
    }
    // The icon is handed out through the parameter and the service through the return value. On
    // failure the returned pointer is null, which the caller must check before using either.
    icon = addIcon(testIcon(Red, Corner));
    // The icon learns only from the service's answer that actions are shown. A choice offered
    // earlier could go out as a plain message without its action.
    if (!QTest::qWaitFor([&] { return icon->offersChoices(); }, 5000)) {
        return {};
    }
    return daemon;
}

QString TestNotificationIcon::waitForItem(const StatusNotifierHost& panel)
{
    // Waits for exactly one item: none, or two, both end after five seconds with an empty string.
    // Callers check for that before they use the name.
    if (!QTest::qWaitFor([&] { return panel.items().size() == 1; }, 5000)) {
        return {};
    }
    return panel.items().first();
}

void TestNotificationIcon::itemRegistersWithTitleTipCategoryAndImage()
{
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    // Registration needs several messages over the bus, so right after addIcon() the area is not
    // yet settled. The macro runs the event loop until it is.
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);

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
    // Reading the item must not have made it register a second time.
    QCOMPARE(panel->items().size(), 1);
}

void TestNotificationIcon::newImageIsAnnouncedAndRead()
{
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());
    // The old colour is read first, so the later blue can only come from setIcon().
    QCOMPARE(smallest(panel->read(service)).pixel(8, 8), Red);

    icon->setIcon(testIcon(Blue, Corner));
    // The panel learns of a new image by a signal and then reads it again. One change must give
    // one signal.
    QTRY_COMPARE(panel->newIconSignals(), 1);
    QCOMPARE(smallest(panel->read(service)).pixel(8, 8), Blue);
    // The icon's own copy has to change as well, not only what goes over the bus.
    QCOMPARE(icon->icon().pixmap(16).toImage().pixel(8, 8), Blue);
}

// GNOME's extension forgets what it read during the registration when the item's name is
// confirmed after that read; the item's properties must reach it again, each of its type.
void TestNotificationIcon::itemAnnouncesItselfOnceTheWatcherTookIt()
{
    const auto panel = startPanel();
    QMenu menu;
    menu.addAction(QStringLiteral("&Beenden"));
    const auto icon = addIcon(testIcon(Red, Corner), &menu);
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);

    // The announcement is a message of its own and may arrive after the area has changed, so it
    // gets its own wait.
    QTRY_VERIFY(!panel->announcedItemValues().isEmpty());
    const QVariantMap values = panel->announcedItemValues();
    QCOMPARE(values.value(QStringLiteral("Id")).toString(), QString::fromLatin1(BuildInfo::AppId));
    // The value is a D-Bus object path and not a string, so it has to be taken out as
    // QDBusObjectPath.
    QCOMPARE(values.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
             QStringLiteral("/MenuBar"));
    QCOMPARE(values.value(QStringLiteral("Title")).toString(), QStringLiteral("Zorvel"));
    const QMap<QString, QString> signatures = panel->announcedItemProperties();
    // The whole map is compared, so a property that is missing, added or of another type fails the
    // test. In the signatures, a(iiay) is an array of structs of two integers and a byte array,
    // and (sa(iiay)ss) is one struct with such an array between its strings.
    const QMap<QString, QString> expected{{QStringLiteral("Category"), QStringLiteral("s")},
                                          {QStringLiteral("Id"), QStringLiteral("s")},
                                          {QStringLiteral("Title"), QStringLiteral("s")},
                                          {QStringLiteral("Status"), QStringLiteral("s")},
                                          {QStringLiteral("WindowId"), QStringLiteral("i")},
                                          {QStringLiteral("IconThemePath"), QStringLiteral("s")},
                                          {QStringLiteral("IconName"), QStringLiteral("s")},
                                          {QStringLiteral("IconPixmap"), QStringLiteral("a(iiay)")},
                                          {QStringLiteral("OverlayIconName"), QStringLiteral("s")},
                                          {QStringLiteral("OverlayIconPixmap"), QStringLiteral("a(iiay)")},
                                          {QStringLiteral("AttentionIconName"), QStringLiteral("s")},
                                          {QStringLiteral("AttentionIconPixmap"), QStringLiteral("a(iiay)")},
                                          {QStringLiteral("AttentionMovieName"), QStringLiteral("s")},
                                          {QStringLiteral("ToolTip"), QStringLiteral("(sa(iiay)ss)")},
                                          {QStringLiteral("ItemIsMenu"), QStringLiteral("b")},
                                          {QStringLiteral("Menu"), QStringLiteral("o")}};
    QCOMPARE(signatures, expected);
}

void TestNotificationIcon::panelClicksArriveWithTheirPosition_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("left click") << "Activate" << 1 << 0;
    QTest::newRow("right click, panel without menu support") << "ContextMenu" << 0 << 1;
    // A middle click must be answered but raises neither of the two signals, hence 0 and 0.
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

    // An empty string means that the call was answered without an error. The coordinates differ so
    // that x and y cannot be exchanged unnoticed.
    QCOMPARE(panel->call(service, method, 37, 41), QString());
    // For the middle click the sum is 0 and this holds at once. The 50 ms after it give a wrong or
    // second signal time to arrive before the exact counts are compared.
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

void TestNotificationIcon::menuIsExportedAndItsEntriesClicked_data()
{
    // Panels report clicks in two ways, one by one or as a group. Each row runs the whole test
    // with one of them.
    QTest::addColumn<QString>("method");
    QTest::newRow("Event, as lxqt-panel and Plasma send it") << "Event";
    QTest::newRow("EventGroup, as xfce4-panel and waybar send it") << "EventGroup";
}

void TestNotificationIcon::menuIsExportedAndItsEntriesClicked()
{
    QFETCH(QString, method);
    QMenu menu;
    QAction* info = menu.addAction(QStringLiteral("&Info..."));
    menu.addAction(QStringLiteral("&Logdatei-Betrachter"));
    QAction* off = menu.addAction(QStringLiteral("&MySQL-Eigenschaften"));
    // Disabled before the menu is exported, so the first layout the panel reads must already say
    // so.
    off->setEnabled(false);
    menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("&Beenden"));
    QSignalSpy infoClicks(info, &QAction::triggered);
    QSignalSpy offClicks(off, &QAction::triggered);
    QSignalSpy quitClicks(quit, &QAction::triggered);

    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner), &menu);
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());
    QCOMPARE(panel->read(service).menuPath, QStringLiteral("/MenuBar"));

    QString problem;
    const PanelMenuEntry root = panel->menu(service, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList entries;
    // The order matters here: the children are compared as a list, with "-" in the place of the
    // separator, so a moved, lost or doubled entry shows.
    for (const PanelMenuEntry& entry : root.children) {
        entries << (entry.isSeparator() ? QStringLiteral("-") : entry.label());
    }
    QCOMPARE(entries,
             (QStringList{"_Info...", "_Logdatei-Betrachter", "_MySQL-Eigenschaften", "-", "_Beenden"}));
    // Index 2 is the third entry, the one disabled above.
    QCOMPARE(root.children.at(2).properties.value(QStringLiteral("enabled")), QVariant(false));

    // The id comes from the layout just read, as a panel would use it. The empty string says the
    // call succeeded; that the action really ran is seen in the spy.
    QCOMPARE(panel->clickMenu(service, StatusNotifierHost::find(root, QStringLiteral("_Beenden")).id, method),
             QString());
    QTRY_COMPARE(quitClicks.count(), 1);
    QCOMPARE(panel->clickMenu(service, StatusNotifierHost::find(root, QStringLiteral("_Info...")).id, method),
             QString());
    QTRY_COMPARE(infoClicks.count(), 1);
    // A disabled entry ignores the click; an id the menu never gave is an error.
    QCOMPARE(panel->clickMenu(service, root.children.at(2).id, method), QString());
    QVERIFY(!panel->clickMenu(service, 999, method).isEmpty());
    // A click that was wrongly accepted would trigger its action only after the event loop has
    // run. The count of 1 for the last entry also shows that the unknown id set off nothing else.
    QTest::qWait(50);
    QCOMPARE(offClicks.count(), 0);
    QCOMPARE(quitClicks.count(), 1);

    // An entry added later is there at the next reading.
    menu.addAction(QStringLiteral("&Statistik..."));
    // The menu is exported as it stands when it is read. An id above 0 counts as found.
    QVERIFY(StatusNotifierHost::find(panel->menu(service, &problem), QStringLiteral("_Statistik...")).id > 0);
}

// Qt DBus leaves out, without a word on the bus, a call whose argument types it does not know:
// the panel's call then fails as unknown. What the introspection lists is what Qt will answer.
void TestNotificationIcon::menuIntrospectionListsEveryCallWithItsSignature_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("signature");
    // A signature is written as the argument types joined by commas, then an arrow and the
    // answer's types if there are any. GetLayout takes two integers and a list of strings and
    // answers with a number and a nested layout struct.
    QTest::newRow("GetLayout") << "method"
                               << "GetLayout"
                               << "i,i,as -> u,(ia{sv}av)";
    QTest::newRow("GetGroupProperties") << "method"
                                        << "GetGroupProperties"
                                        << "ai,as -> a(ia{sv})";
    QTest::newRow("GetProperty") << "method"
                                 << "GetProperty"
                                 << "i,s -> v";
    QTest::newRow("Event") << "method"
                           << "Event"
                           << "i,s,v,u";
    QTest::newRow("EventGroup") << "method"
                                << "EventGroup"
                                << "a(isvu) -> ai";
    QTest::newRow("AboutToShow") << "method"
                                 << "AboutToShow"
                                 << "i -> b";
    QTest::newRow("AboutToShowGroup") << "method"
                                      << "AboutToShowGroup"
                                      << "ai -> ai,ai";
    // Signals have no answer, so their arguments stand alone without an arrow.
    QTest::newRow("LayoutUpdated") << "signal"
                                   << "LayoutUpdated"
                                   << "u,i";
    QTest::newRow("ItemsPropertiesUpdated") << "signal"
                                            << "ItemsPropertiesUpdated"
                                            << "a(ia{sv}),a(ias)";
}

void TestNotificationIcon::menuIntrospectionListsEveryCallWithItsSignature()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, signature);
    QMenu menu;
    menu.addAction(QStringLiteral("&Info..."));
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner), &menu);
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());

    const QString xml = panel->introspect(service, QStringLiteral("/MenuBar"));
    QXmlStreamReader reader(xml);
    bool inMenu = false;
    bool found = false;
    QStringList in;
    QStringList out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("interface")) {
            // Set anew at each interface element, so it turns false when the next interface
            // starts. Members of the same name in other interfaces are thus not taken for the
            // menu's.
            inMenu =
                reader.attributes().value(QLatin1String("name")) == QLatin1String("com.canonical.dbusmenu");
        } else if (inMenu && reader.isStartElement() && reader.name() == kind &&
                   reader.attributes().value(QLatin1String("name")) == name) {
            found = true;
        } else if (found && reader.isStartElement() && reader.name() == QLatin1String("arg")) {
            // Child elements other than arg fall through all branches and do not disturb the list.
            const QString type = reader.attributes().value(QLatin1String("type")).toString();
            // The arguments of a signal all go into the first list, whatever direction they state.
            // A method's argument counts as an answer only when it is marked "out".
            const bool answer = kind == QLatin1String("method") &&
                                reader.attributes().value(QLatin1String("direction")) == QLatin1String("out");
            (answer ? out : in) << type;
        } else if (found && reader.isEndElement() && reader.name() == kind) {
            // Without stopping here, the arguments of the following members would be added to the
            // lists.
            break;
        }
    }
    // The reader also ends on malformed or empty XML. The member is then not found, and the text
    // is printed to show why.
    QVERIFY2(found, qPrintable(xml));
    // For EventGroup the lists are "a(isvu)" and "ai", which gives "a(isvu) -> ai". For Event the
    // second list is empty and the arrow is left out.
    QCOMPARE(in.join(',') + (out.isEmpty() ? QString() : QStringLiteral(" -> ") + out.join(',')), signature);
}

void TestNotificationIcon::changedEntryIsAnnouncedWithItsProperties()
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Info..."));
    QAction* database = menu.addAction(QStringLiteral("&MySQL-Eigenschaften"));
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner), &menu);
    const QString service = waitForItem(*panel);
    QVERIFY(!service.isEmpty());
    QString problem;
    // The id is read before the change, so that the update can be matched to the entry the panel
    // already knows.
    const int id =
        StatusNotifierHost::find(panel->menu(service, &problem), QStringLiteral("_MySQL-Eigenschaften")).id;
    QVERIFY2(id > 0, qPrintable(problem));

    database->setEnabled(false);
    // One change of the action must give one update. Further below the label is found in it too,
    // so the update carries more than the property that changed.
    QTRY_COMPARE(panel->menuPropertyUpdates().size(), 1);
    QCOMPARE(panel->menuPropertyUpdates().first().id, id);
    QCOMPARE(panel->menuPropertyUpdates().first().properties.value(QStringLiteral("enabled")),
             QVariant(false));
    QCOMPARE(panel->menuPropertyUpdates().first().label(), QStringLiteral("_MySQL-Eigenschaften"));
}

void TestNotificationIcon::menuLabelsMarkTheMnemonicTheProtocolsWay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("mnemonic") << "&Logdatei-Betrachter"
                              << "_Logdatei-Betrachter";
    QTest::newRow("inside") << "Log&datei"
                            << "Log_datei";
    // A doubled ampersand is Qt's way to write one as text, so it becomes a single "&" and no
    // mnemonic. An underscore in the text is doubled in turn, since a single one marks the
    // mnemonic in the label.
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
    // labelOf() is static and needs neither icon nor panel.
    QCOMPARE(DBusMenuExporter::labelOf(text), label);
}

void TestNotificationIcon::iconFollowsThePanelAsItComesAndGoes()
{
    // Started before any panel, as an autostarted program at login.
    const auto icon = addIcon(testIcon(Red, Corner));
    // The spy may be attached after add(), because the first look at the bus is reported only once
    // the event loop runs.
    QSignalSpy moves(icon.get(), &NotificationIcon::areaChanged);
    // The first look finds none, and says so.
    QTRY_COMPARE(moves.count(), 1);
    QCOMPARE(icon->area(), NotificationIcon::Area::None);

    auto panel = startPanel();
    QVERIFY(!waitForItem(*panel).isEmpty());
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);
    // The count follows each step: 1 for the first look without a panel, 2 when the panel came, 3
    // when it went. An extra signal for an unchanged area would show here.
    QCOMPARE(moves.count(), 2);

    // Destroying the panel object takes its services from the bus, which is all the icon gets to
    // see of a panel that ends.
    panel.reset();
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::None);
    QCOMPARE(moves.count(), 3);
    QCOMPARE(moves.last().first().value<NotificationIcon::Area>(), NotificationIcon::Area::None);

    // The panel restarts: a new watcher knows nothing of the item, so it registers again.
    panel = startPanel();
    QVERIFY(!waitForItem(*panel).isEmpty());
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);
    // The image has to reach the new panel as well, though setIcon() was not called again.
    QCOMPARE(smallest(panel->read(panel->items().first())).pixel(8, 8), Red);
}

void TestNotificationIcon::watcherWithoutPanelIsNoNotificationArea()
{
    // Only the watcher runs here. A program that merely looked for the watcher's name would take
    // this for a notification area.
    const auto panel = startPanel(false);
    const auto icon = addIcon(testIcon(Red, Corner));
    QSignalSpy moves(icon.get(), &NotificationIcon::areaChanged);
    QTRY_COMPARE(moves.count(), 1);
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
    QVERIFY(panel->items().isEmpty());

    // The host joins a watcher that is already running, so the icon must notice this without the
    // watcher's name coming anew.
    panel->registerHost();
    QVERIFY(!waitForItem(*panel).isEmpty());
    QTRY_COMPARE(icon->area(), NotificationIcon::Area::StatusNotifier);
}

void TestNotificationIcon::removedIconLeavesThePanel()
{
    const auto panel = startPanel();
    const auto icon = addIcon(testIcon(Red, Corner));
    QVERIFY(!waitForItem(*panel).isEmpty());
    QVERIFY(icon->isShown());

    // isShown() changes at once, while the panel's list empties only when the removal has reached
    // it over the bus.
    icon->remove();
    QVERIFY(!icon->isShown());
    QTRY_VERIFY(panel->items().isEmpty());
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
}

void TestNotificationIcon::messagesGoToTheDesktopsNotificationService()
{
    QImage program(64, 64, QImage::Format_ARGB32);
    // Blue, while the tray icon is red, so the picture in the message shows which of the two icons
    // it was made from. The window icon belongs to the application and stays set after this test.
    program.fill(Blue);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(program)));
    {
        // The block ends this panel and its notification service before the next part, which needs
        // a bus without one.
        const auto panel = startPanel(true, true);
        const auto icon = addIcon(testIcon(Red, Corner));
        QVERIFY(!waitForItem(*panel).isEmpty());
        QVERIFY(sentOnce(*icon, QStringLiteral("Freistunden fast verbraucht")));
        QTRY_COMPARE(panel->notifications().size(), 1);
        const PanelNotification shown = panel->notifications().first();
        QCOMPARE(shown.appName, QStringLiteral("Zorvel"));
        QCOMPARE(shown.summary, QStringLiteral("Monatliches Kontingent"));
        QCOMPARE(shown.body, QStringLiteral("Freistunden fast verbraucht"));
        // The program's own icon, by name and as a picture, and its desktop entry.
        QCOMPARE(shown.appIcon, QString::fromLatin1(BuildInfo::AppId));
        QCOMPARE(shown.desktopEntry, QString::fromLatin1(BuildInfo::AppId));
        // The 64-pixel picture arrives scaled to 48. It has a single colour, so scaling cannot
        // change the pixel at the centre.
        QCOMPARE(shown.image.size(), QSize(48, 48));
        QCOMPARE(shown.image.pixel(24, 24), Blue);
    }
    {
        // A panel without a notification service, and no notification area at all: the caller
        // must keep the message.
        const auto panel = startPanel(true, false);
        const auto icon = addIcon(testIcon(Red, Corner));
        QVERIFY(!waitForItem(*panel).isEmpty());
        QVERIFY(!icon->showMessage(QStringLiteral("Monatliches Kontingent"), QStringLiteral("Text")));
    }
    const auto icon = addIcon(testIcon(Red, Corner));
    // The call comes right after add(), before the event loop has run: an icon that has found no
    // service yet must refuse and not claim the message was shown.
    QVERIFY(!icon->showMessage(QStringLiteral("Monatliches Kontingent"), QStringLiteral("Text")));
}

// At login the notification service is often there before any panel: a message must not wait
// for the panel, and one the program could not show must find the service once it comes.
void TestNotificationIcon::messagesGoToTheNotificationServiceWithoutAnyPanel()
{
    const auto icon = addIcon(testIcon(Red, Corner));
    QSignalSpy moves(icon.get(), &NotificationIcon::areaChanged);
    QTRY_COMPARE(moves.count(), 1);
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
    // A refused message is not kept by the icon. The single notification counted below is
    // "danach", so this text was not delivered late.
    QVERIFY(!icon->showMessage(QStringLiteral("Monatliches Kontingent"), QStringLiteral("vorher")));

    StatusNotifierHost daemon(m_bus->address(), QStringLiteral("daemon-%1").arg(++m_connections));
    QCOMPARE(daemon.startNotifications(), QString());
    QVERIFY(sentOnce(*icon, QStringLiteral("danach")));
    QTRY_COMPARE(daemon.notifications().size(), 1);
    QCOMPARE(daemon.notifications().first().body, QStringLiteral("danach"));
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
}

namespace {

// A panel's watcher and a notification service that take every call and never answer, as a
// desktop component that hangs.
class SilentService : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        Q_UNUSED(connection);
        QMutexLocker locked(&m_lock);
        m_calls << message.member();
        // True tells Qt DBus that the message is dealt with, so it sends no error of its own. With
        // false the caller would get an error at once and nothing would hang.
        return true;
    }
    QString introspect(const QString& path) const override
    {
        Q_UNUSED(path);
        return {};
    }
    QStringList calls() const
    {
        QMutexLocker locked(&m_lock);
        return m_calls;
    }

private:
    // Guards m_calls between handleMessage(), which Qt DBus calls, and calls(), which returns a
    // copy made under the lock. It is mutable because calls() is const.
    mutable QMutex m_lock;
    QStringList m_calls;
};

} // namespace

// Every call to the panel and the notification service is sent without waiting for its answer:
// while they hang, the event loop (and with it the program's tick) runs on.
void TestNotificationIcon::hangingPanelAndNotificationServiceNeverHoldTheEventLoop()
{
    SilentService silent;
    QDBusConnection hanging = m_bus->connect(QStringLiteral("hanging-%1").arg(++m_connections));
    // The object is registered before the names, so nobody finds a name without something behind
    // it. SubPath makes the one object take the calls for all paths below the root too.
    QVERIFY(hanging.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));
    QVERIFY(hanging.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    QVERIFY(hanging.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QElapsedTimer clock;
    clock.start();
    QList<qint64> ticks;
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, this, [&] { ticks << clock.elapsed(); });
    tick.start();

    const auto icon = addIcon(testIcon(Red, Corner));
    QSignalSpy moves(icon.get(), &NotificationIcon::areaChanged);
    // The icon has now sent its question to the watcher. The time taken next is where the silence
    // begins.
    QTRY_VERIFY(silent.calls().contains(QStringLiteral("Get")));
    const qint64 asked = clock.elapsed();
    // True although no answer will ever come: a message counts as taken when it has been sent.
    QVERIFY(sentOnce(*icon, QStringLiteral("Text")));
    QTRY_VERIFY(silent.calls().contains(QStringLiteral("Notify")));

    // The panel's silence counts as no panel, once the call has timed out.
    QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 1, 10000);
    const qint64 settled = clock.elapsed();
    QCOMPARE(icon->area(), NotificationIcon::Area::None);
    // Only ticks strictly between the question and the timeout count. A call that blocked for its
    // answer would leave none there.
    const auto during =
        std::count_if(ticks.cbegin(), ticks.cend(), [&](qint64 t) { return t > asked && t < settled; });
    QVERIFY2(during > 0, "no tick while the panel kept its answer");

    qint64 longest = 0;
    // A gap needs two ticks, so the loop starts at the second. Ticks at 100, 200 and 450 would
    // give 250; with fewer than two it stays 0. The value is only printed and decides nothing.
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        longest = std::max(longest, ticks.at(i) - ticks.at(i - 1));
    }
    qInfo("panel silent for %lld ms: %lld ticks of 100 ms in that time, longest gap between ticks %lld ms",
          settled - asked, qlonglong(during), longest);
    hanging.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    hanging.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    // The named connection stays open until cleanup(), while the silent object ends with this
    // function, so it has to be taken off the connection here.
    hanging.unregisterObject(QStringLiteral("/"));
}

namespace {

const QString Disconnect = QStringLiteral("Verbindung trennen");

// Offers the choice in a message; true once the service showed it.
bool offered(NotificationIcon& icon, const StatusNotifierHost& daemon, int& chosen)
{
    // The size is noted before sending, so the wait ends with this message and not with an earlier
    // one. A refused message is not waited for. The callback keeps a reference to `chosen`, so the
    // caller's counter must live as long as a choice can still arrive.
    const qsizetype before = daemon.notifications().size();
    return icon.showMessage(QStringLiteral("Monatliches Kontingent"), QStringLiteral("aufgebraucht"),
                            Disconnect, [&chosen] { ++chosen; }) &&
           QTest::qWaitFor([&] { return daemon.notifications().size() > before; }, 5000);
}

// Chooses the action of message `id` until the program has it: it learns the id from the answer
// to its call, which may come after the message was shown. Signals of one sender come in order,
// so whatever the service sent before has been taken in by then.
bool chooseUntilTaken(StatusNotifierHost& daemon, uint id, const int& chosen)
{
    // The action may be sent many times before the counter rises. That the count ends at 1 all the
    // same depends on the icon taking only the first choice of a message.
    const int before = chosen;
    return QTest::qWaitFor(
        [&] {
            daemon.invokeAction(id, QStringLiteral("choice"));
            return chosen > before;
        },
        5000);
}

} // namespace

void TestNotificationIcon::messageOffersAChoiceWhereTheServiceShowsThem_data()
{
    QTest::addColumn<bool>("showsActions");
    QTest::addColumn<QStringList>("actions");
    // The list holds the action's key and then its label. The service reports the key back, and
    // the user sees the label.
    QTest::newRow("service shows actions") << true << QStringList{QStringLiteral("choice"), Disconnect};
    QTest::newRow("service without actions") << false << QStringList();
}

void TestNotificationIcon::messageOffersAChoiceWhereTheServiceShowsThem()
{
    QFETCH(bool, showsActions);
    QFETCH(QStringList, actions);
    StatusNotifierHost daemon(m_bus->address(), QStringLiteral("daemon-%1").arg(++m_connections));
    daemon.setShowsActions(showsActions);
    QCOMPARE(daemon.startNotifications(), QString());
    const auto icon = addIcon(testIcon(Red, Corner));
    // A plain message goes first, so the icon is known to have found the service. In the row
    // without actions the next comparison could otherwise hold before anything was asked.
    QVERIFY(sentOnce(*icon, QStringLiteral("vorher")));
    QTRY_COMPARE(icon->offersChoices(), showsActions);
    int chosen = 0;
    QVERIFY(offered(*icon, daemon, chosen));
    const PanelNotification shown = daemon.notifications().last();
    QCOMPARE(shown.actions, actions);
    QCOMPARE(shown.body, QStringLiteral("aufgebraucht"));
    // The message sent without a choice must carry no action, even where the service shows them.
    QCOMPARE(daemon.notifications().first().actions, QStringList());
    // Showing the message must not run the callback; only choosing does.
    QCOMPARE(chosen, 0);
}

// Nothing is ended that the user did not choose: another action, another message, a message
// already closed, or a sender other than the service are no choice.
void TestNotificationIcon::choiceCountsOnceFromTheServiceWhileTheMessageIsOpen()
{
    std::unique_ptr<NotificationIcon> icon;
    const auto daemon = startChoosingService(icon);
    QVERIFY(daemon);
    int first = 0;
    int second = 0;
    int sentinel = 0;
    QVERIFY(offered(*icon, *daemon, first));  // id 1
    QVERIFY(offered(*icon, *daemon, second)); // id 2
    // The icon now knows the id of the first message and has counted its choice once.
    QVERIFY(chooseUntilTaken(*daemon, 1, first));

    QDBusConnection intruder = m_bus->connect(QStringLiteral("program-%1").arg(++m_connections));
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    // Id and key are those of an open message, so the sender is the only thing wrong with this
    // signal.
    forged << uint(2) << QStringLiteral("choice");
    QVERIFY(intruder.send(forged));
    daemon->invokeAction(1, QStringLiteral("choice"));  // taken already
    daemon->invokeAction(2, QStringLiteral("default")); // a click on the message itself
    daemon->closeNotification(2);
    daemon->invokeAction(2, QStringLiteral("choice")); // closed before
    // The third message marks the end: once its choice is counted, the service's earlier signals
    // have been handled too, and the counters can be compared without a fixed wait.
    QVERIFY(offered(*icon, *daemon, sentinel));        // id 3
    QVERIFY(chooseUntilTaken(*daemon, 3, sentinel));
    // Still 1 after the repeated choices and the one sent once more after it was taken. The second
    // counter stays 0, since none of the signals for its message was a valid choice.
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
}

// The menus in these tests are widgets and need a QApplication, which this macro creates when the
// test is built with Qt Widgets. The moc file has to be included because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(TestNotificationIcon)
#include "tst_notificationicon.moc"
