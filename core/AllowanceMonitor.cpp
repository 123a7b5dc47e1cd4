/*
 * After start(), a one-second timer calls check(), which compares the month's use with the
 * allowance and offers any text that falls due for display.
 */
#include "core/AllowanceMonitor.h"

#include "core/LogTotals.h"

#include <QTimer>

AllowanceMonitor::AllowanceMonitor(LogTotals& totals, const Clock& clock, MessageDisplay& messages,
                                   Settings settings, Running running, Show show, QObject* parent)
    : QObject(parent), m_totals(totals), m_clock(clock), m_settings(std::move(settings)),
      m_running(std::move(running)), m_show(std::move(show)), m_failure(messages), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &AllowanceMonitor::check);
}

void AllowanceMonitor::start()
{
    m_timer->start();
}

void AllowanceMonitor::check()
{
    m_failure.run([this] { look(); });
}

void AllowanceMonitor::look()
{
    const StatistikSettings settings = m_settings();
    const QDate today = m_clock.now().date();
    const qint64 used = monthSeconds(m_totals, today, m_running());
    // The allowance is set in minutes and compared in seconds; a missing one becomes 0, for which
    // the thresholds return no text.
    const QString text =
        m_thresholds.check(today, used, settings.allowanceMinutes.value_or(0) * 60, settings.warnPercent);
    // shown() confirms the level that this check() left behind, so no other check() may come
    // between.
    if (!text.isEmpty() && m_show(text)) {
        m_thresholds.shown();
    }
}
