#include "core/status/StatusState.h"
#include "platform/status/StatusBusClient.h"
#include "platform/status/StatusBusObject.h"
#include "tests/support/PrivateBus.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The running program's status object in a thread of its own, as in another process: the
// client's calls block, so the program must answer from its own loop.
class ProgramThread
{
public:
    ProgramThread(const PrivateBus& bus, const QString& name, const QString& logFile)
    {
        m_thread.start();
        run([&] { m_object = std::make_unique<StatusBusObject>(bus.connect(name), logFile, nullptr); });
    }
    ~ProgramThread()
    {
        leave();
        m_thread.quit();
        m_thread.wait();
    }

    void setStatus(const StatusState& state)
    {
        run([&] { m_object->setStatus(state); });
    }
    void leave()
    {
        run([&] { m_object.reset(); });
    }
    // Keeps the program's loop from answering until `release` is given.
    void block(QSemaphore& release)
    {
        QMetaObject::invokeMethod(m_context.get(), [&release] { release.acquire(); });
    }

private:
    template <typename F> void run(F f)
    {
        QMetaObject::invokeMethod(m_context.get(), f, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    std::unique_ptr<QObject> m_context = [this] {
        auto context = std::make_unique<QObject>();
        context->moveToThread(&m_thread);
        return context;
    }();
    std::unique_ptr<StatusBusObject> m_object;
};

StatusState elapsed(qint64 seconds)
{
    StatusState state;
    state.online = true;
    state.comment = QStringLiteral("Manuell");
    state.elapsed = seconds;
    return state;
}

} // namespace

// `zvl status`'s view of the running program, against the program's own status object on a
// private bus.
class TestStatusBusClient : public QObject
{
    Q_OBJECT

private slots:
    void followsTheProgramFromItsAnnouncements();
    void aProgramForAnotherLogIsNotAsked();
};

void TestStatusBusClient::followsTheProgramFromItsAnnouncements()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    auto program = std::make_unique<ProgramThread>(bus, QStringLiteral("follows-program"), "/x/zvl.log");
    program->setStatus(elapsed(1));
    StatusBusClient client(bus.connect("follows-client"), "/x/zvl.log", 500);
    QCOMPARE(client.status().value_or(StatusState()).elapsed, 1);

    program->setStatus(elapsed(7));
    QTRY_COMPARE(client.status().value_or(StatusState()).elapsed, 7);
    QCOMPARE(client.status()->comment, QStringLiteral("Manuell"));

    // Known from what was told: a program too busy to answer is not asked.
    {
        QSemaphore release;
        program->block(release);
        const auto unblock = qScopeGuard([&release] { release.release(); });
        QCOMPARE(client.status().value_or(StatusState()).elapsed, 7);
    }

    program->leave();
    QTRY_VERIFY(!client.status().has_value());
    // A program started anew is read anew.
    program = std::make_unique<ProgramThread>(bus, QStringLiteral("follows-again"), "/x/zvl.log");
    program->setStatus(elapsed(30));
    QTRY_COMPARE(client.status().value_or(StatusState()).elapsed, 30);
}

void TestStatusBusClient::aProgramForAnotherLogIsNotAsked()
{
    PrivateBus bus;
    if (!bus.unavailableReason().isEmpty()) {
        QSKIP(qPrintable(bus.unavailableReason()));
    }
    ProgramThread program(bus, QStringLiteral("another-program"), "/portable/zvl.log");
    program.setStatus(elapsed(5));
    StatusBusClient client(bus.connect("another-client"), "/x/zvl.log", 500);
    QVERIFY(!client.status().has_value());
    program.setStatus(elapsed(6));
    QVERIFY(!client.status().has_value());
}

QTEST_GUILESS_MAIN(TestStatusBusClient)
#include "tst_statusbusclient.moc"
