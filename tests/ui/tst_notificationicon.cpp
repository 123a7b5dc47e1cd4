#include "platform/NotificationIcon.h"

#include <QCursor>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

class TestNotificationIcon : public QObject
{
    Q_OBJECT

private slots:
    void clicksArriveWithTheCursorPosition_data();
    void clicksArriveWithTheCursorPosition();
};

void TestNotificationIcon::clicksArriveWithTheCursorPosition_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("left button") << int(QSystemTrayIcon::Trigger) << 1 << 0;
    QTest::newRow("right button") << int(QSystemTrayIcon::Context) << 0 << 1;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 0 << 0;
    QTest::newRow("middle button") << int(QSystemTrayIcon::MiddleClick) << 0 << 0;
}

void TestNotificationIcon::clicksArriveWithTheCursorPosition()
{
    QFETCH(int, reason);
    QFETCH(int, left);
    QFETCH(int, right);
    NotificationIcon icon;
    QSignalSpy leftClicks(&icon, &NotificationIcon::leftClicked);
    QSignalSpy rightClicks(&icon, &NotificationIcon::rightClicked);
    QCursor::setPos(37, 41);

    auto* tray = icon.findChild<QSystemTrayIcon*>();
    QVERIFY(tray != nullptr);
    emit tray->activated(QSystemTrayIcon::ActivationReason(reason));

    QCOMPARE(leftClicks.count(), left);
    QCOMPARE(rightClicks.count(), right);
    for (QSignalSpy* spy : {&leftClicks, &rightClicks}) {
        if (!spy->isEmpty()) {
            QCOMPARE(spy->first().first().toPoint(), QCursor::pos());
        }
    }
}

QTEST_MAIN(TestNotificationIcon)
#include "tst_notificationicon.moc"
