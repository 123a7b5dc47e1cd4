/*
 * Checks that the link watcher is made by its factory when something first needs it, and just
 * once. Each row of the table is one way to need it; the test runs it on a fresh holder, then
 * again, and counts the factory's calls.
 */
#include "platform/links/DeferredLinkWatcher.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

class TestDeferredLinkWatcher : public QObject
{
    Q_OBJECT

private slots:
    void madeOnceAtTheFirstNeed_data();
    void madeOnceAtTheFirstNeed();
};

void TestDeferredLinkWatcher::madeOnceAtTheFirstNeed_data()
{
    QTest::addColumn<std::function<void(DeferredLinkWatcher&)>>("need");
    QTest::newRow("a tick's poll") << std::function<void(DeferredLinkWatcher&)>(
        [](DeferredLinkWatcher& links) { QCOMPARE(links.poll().count, 0); });
    QTest::newRow("the allowance's offer") << std::function<void(DeferredLinkWatcher&)>(
        [](DeferredLinkWatcher& links) { QVERIFY(!links.canDisconnect(u"DFÜ: provider"_s)); });
    QTest::newRow("a choice to disconnect")
        << std::function<void(DeferredLinkWatcher&)>([](DeferredLinkWatcher& links) {
               QVERIFY(!links.disconnect(u"DFÜ: provider"_s, [](const QString&) {}));
           });
    QTest::newRow("the icon's place")
        << std::function<void(DeferredLinkWatcher&)>([](DeferredLinkWatcher& links) { links.watcher(); });
}

void TestDeferredLinkWatcher::madeOnceAtTheFirstNeed()
{
    QFETCH(std::function<void(DeferredLinkWatcher&)>, need);
    QTemporaryDir run;
    int made = 0;
    DeferredLinkWatcher links([&] {
        ++made;
        // No connection of this name was opened, so the watcher gets an unconnected one; with an
        // empty folder for the kernel's side, the polls find no link.
        return std::make_unique<LinkWatcher>(QDBusConnection(u"none"_s), KernelLinks(run.path(), run.path()));
    });
    QCOMPARE(made, 0);
    QVERIFY(!links.isMade());

    need(links);
    QCOMPARE(made, 1);
    QVERIFY(links.isMade());
    // The address is kept to show that later calls reach the same object.
    LinkWatcher* first = &links.watcher();
    QCOMPARE(links.poll().count, 0);
    need(links);
    QCOMPARE(made, 1);
    QCOMPARE(&links.watcher(), first);
}

QTEST_GUILESS_MAIN(TestDeferredLinkWatcher)
#include "tst_deferredlinkwatcher.moc"
