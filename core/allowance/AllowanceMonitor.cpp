#include "core/allowance/AllowanceMonitor.h"

#include "core/log/LogTotals.h"
#include "core/recording/Recorder.h"
#include "core/statistik/VolumeHistory.h"

AllowanceMonitor::AllowanceMonitor(LogTotals& totals, const Clock& clock, MessageDisplay& messages,
                                   Settings settings, Show show, QObject* parent)
    : QObject(parent), m_totals(totals), m_clock(clock), m_settings(std::move(settings)),
      m_show(std::move(show)), m_failure(messages), m_volumeFailure(messages)
{}

void AllowanceMonitor::watchVolume(VolumeTotals& totals)
{
    m_volume = &totals;
}

void AllowanceMonitor::check(const RecorderTick& tick)
{
    m_failure.run([this, &tick] { look(tick.running()); });
    if (m_volume) {
        m_volumeFailure.run([this, &tick] { lookAtVolume(tick.volume); });
    }
}

void AllowanceMonitor::look(const std::optional<RunningPeriod>& running)
{
    const StatistikSettings settings = m_settings();
    // Without an allowance nothing can be reached: the log's month is not summed every second.
    if (settings.allowanceMinutes.value_or(0) <= 0) {
        return;
    }
    const QDate today = m_clock.now().date();
    const qint64 used = monthSeconds(m_totals, today, running);
    const QString text =
        m_thresholds.check(today, used, settings.allowanceMinutes.value_or(0) * 60, settings.warnPercent);
    if (!text.isEmpty() && m_show(text)) {
        m_thresholds.shown();
    }
}

void AllowanceMonitor::lookAtVolume(const std::optional<RunningVolume>& running)
{
    constexpr qint64 Megabyte = 1'000'000;
    const StatistikSettings settings = m_settings();
    // Nor is the volume file looked at every second without a volume allowance.
    if (settings.volumeMegabytes.value_or(0) <= 0) {
        return;
    }
    const QDate today = m_clock.now().date();
    const qint64 used = monthVolume(*m_volume, today, running).total();
    const QString text = m_volumeThresholds.check(
        today, used, settings.volumeMegabytes.value_or(0) * Megabyte, settings.warnPercent);
    if (!text.isEmpty() && m_show(text)) {
        m_volumeThresholds.shown();
    }
}
