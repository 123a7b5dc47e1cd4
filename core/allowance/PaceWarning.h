#pragma once

#include "core/tariff/BillingPeriod.h"

#include <QDate>
#include <QString>

#include <optional>

// The early warning: when, after at least three days of a billing period, the pace so far would
// use its allowance up before the period ends. Once per billing period and run, once shown.
class PaceWarning
{
public:
    // What runs out: "das Online-Kontingent", "das Datenvolumen".
    explicit PaceWarning(QString what) : m_what(std::move(what)) {}

    // The message to show now, or empty. `runsOut` is the day the allowance is used up at this
    // pace; `outruns` says the forecast goes past the allowance while it is not yet used up.
    QString check(const BillingPeriod& period, const QDate& today, bool settled, bool outruns,
                  const std::optional<QDate>& runsOut);
    // The message check() gave last was shown.
    void shown();

private:
    QString m_what;
    QDate m_shownOn;
    QDate m_dueOn;
};
