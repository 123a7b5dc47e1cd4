// Reads and writes on a descriptor go on after a signal interrupts them: a signal handler set
// without SA_RESTART (as Qt's and ours are) makes the kernel return EINTR mid-call.
#include "core/PosixFile.h"

#include <QTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> interruptions{0};

void countInterruption(int)
{
    ++interruptions;
}

// Interrupts the calling thread's blocked call `count` times, then lets `then` run.
template <typename Then> std::thread interruptThen(int count, Then then)
{
    const pthread_t target = ::pthread_self();
    return std::thread([target, count, then] {
        for (int i = 0; i < count; ++i) {
            const int before = interruptions;
            while (interruptions == before) {
                ::pthread_kill(target, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        then();
    });
}

} // namespace

class TestPosixFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        struct sigaction action = {};
        action.sa_handler = countInterruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the blocked call returns EINTR
        QCOMPARE(::sigaction(SIGUSR1, &action, nullptr), 0);
    }
    void init() { interruptions = 0; }

    void aReadGoesOnAfterASignal()
    {
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        std::thread writer = interruptThen(3, [fd = pipe[1]] { (void)::write(fd, "line\n", 5); });
        char buffer[16] = {};
        const ssize_t n = PosixFile::readSome(pipe[0], buffer, sizeof buffer);
        writer.join();
        QCOMPARE(n, ssize_t(5));
        QCOMPARE(QByteArray(buffer, 5), QByteArray("line\n"));
        QCOMPARE_GE(interruptions.load(), 3);
        ::close(pipe[0]);
        ::close(pipe[1]);
    }

    // A pipe's buffer is full, so the write blocks until the reader takes some; signals meanwhile
    // must not cut it short or lose a byte.
    void aWriteOfMoreThanThePipeTakesGoesOnAfterSignals()
    {
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const QByteArray bytes(1 << 20, 'x');
        QByteArray read;
        std::thread reader = interruptThen(3, [&read, fd = pipe[0], size = bytes.size()] {
            char buffer[65536];
            while (read.size() < size) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) {
                    return;
                }
                read.append(buffer, n);
            }
        });
        const bool written = PosixFile::writeAll(pipe[1], bytes);
        reader.join();
        QVERIFY(written);
        QCOMPARE(read, bytes);
        QCOMPARE_GE(interruptions.load(), 3);
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
};

QTEST_GUILESS_MAIN(TestPosixFile)
#include "tst_posixfile.moc"
