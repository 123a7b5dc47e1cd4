/*
 * Reads the system's clocks as milliseconds; wall-clock readings pass through m_local, which is
 * built on the two zone functions here.
 */
#include "core/Clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace {

// Seconds east of UTC, so 3600 for UTC+1, or 0 when the moment cannot be converted.
int systemOffsetAt(qint64 utcSeconds)
{
    ::tzset(); // takes up a changed TZ or /etc/localtime
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    return ::localtime_r(&t, &local) != nullptr ? static_cast<int>(local.tm_gmtoff) : 0;
}

// TZ, and /etc/localtime as a link and as the file it names.
QByteArray systemZoneStamp()
{
    QByteArray stamp = qgetenv("TZ");
    stamp += '\0';
    // lstat notices the link being pointed elsewhere, stat the file behind it being replaced. A
    // look that fails adds nothing, so a file that disappears changes the stamp as well.
    for (const auto look : {&::lstat, &::stat}) {
        struct stat s
        {
        };
        if (look("/etc/localtime", &s) == 0) {
            stamp += QByteArray::number(quint64(s.st_dev)) + ':' + QByteArray::number(quint64(s.st_ino)) +
                     ':' + QByteArray::number(qint64(s.st_size)) + ':' +
                     QByteArray::number(qint64(s.st_mtim.tv_sec)) + '.' +
                     QByteArray::number(qint64(s.st_mtim.tv_nsec)) + ';';
        }
    }
    return stamp;
}

} // namespace

SystemClock::SystemClock() : m_local(systemOffsetAt, systemZoneStamp) {}

QDateTime SystemClock::now() const
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    const qint64 ms = qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
    // This const method works on the shared, mutable m_local, so callers take turns; the clock
    // reading itself needs no lock.
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_local.at(ms);
}

qint64 SystemClock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 SystemClock::boottimeMs() const
{
    timespec t{};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}
