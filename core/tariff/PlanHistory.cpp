/*
 * Narrows the bars of a finished history, in place, to what one plan covers. claimsOf() first
 * sorts the plans' matches into the chosen one and the others; narrow() then refills each bar from
 * PlanTotals for a chosen plan, or subtracts the other plans' use from it for the general one. The
 * running period is settled last, since PlanTotals knows only what the files hold. As the
 * subtraction works on the bar's present amount, a history may be narrowed only once.
 */
#include "core/tariff/PlanHistory.h"

#include "core/tariff/PlanTotals.h"

namespace {

// The matches the plans claim, the first plan of a match claiming it, and the chosen plan's.
struct Claims
{
    QStringList others; // of the plans not chosen
    QString chosen;     // empty: the general plan is chosen
};

Claims claimsOf(const TariffPlans& plans, const QString& chosen)
{
    Claims claims;
    QStringList seen;
    for (const TariffPlan& plan : plans) {
        // A repeated match is skipped, or narrow() would subtract its periods twice from the
        // general plan.
        if (seen.contains(plan.match)) {
            continue;
        }
        seen << plan.match;
        // A name that no plan bears leaves `chosen` empty, and the general plan is shown.
        if (!chosen.isEmpty() && plan.name == chosen) {
            claims.chosen = plan.match;
        } else {
            claims.others << plan.match;
        }
    }
    return claims;
}

void subtract(TotalsByDate::Amount& from, const TotalsByDate::Amount& what)
{
    from.seconds -= what.seconds;
    from.begunMinutes -= what.begunMinutes;
}

void subtract(Volume& from, const Volume& what)
{
    from.received -= what.received;
    from.sent -= what.sent;
}

void add(TotalsByDate::Amount& to, const TotalsByDate::Amount& what)
{
    to.seconds += what.seconds;
    to.begunMinutes += what.begunMinutes;
}

void add(Volume& to, const Volume& what)
{
    to += what;
}

// Each bar narrowed; `amountOf(use)` is the part of a plan's periods that the bar counts.
template <typename Bar, typename Amount, typename Of>
void narrow(std::vector<Bar>& bars, Amount Bar::*field, PlanTotals& byPlan, const Claims& claims,
            const std::optional<Amount>& running, const QDate& runningDay, bool runningIsChosen, Of amountOf)
{
    for (Bar& bar : bars) {
        const bool holdsRunning = running && runningDay >= bar.first && runningDay <= bar.last;
        if (!claims.chosen.isEmpty()) {
            // Replaced, not reduced: what the bar held for other comments goes with the old
            // amount.
            bar.*field = amountOf(byPlan.between(claims.chosen, bar.first, bar.last));
        } else {
            // Example: 110 seconds in the bar, 30 and 20 of them logged for two plans, leave 60;
            // when 10 more belong to a period now running for one of these plans, the last branch
            // takes them off too, leaving 50.
            for (const QString& match : claims.others) {
                subtract(bar.*field, amountOf(byPlan.between(match, bar.first, bar.last)));
            }
        }
        // The history has it in every bar of its day; the chosen plan's own bars lack it.
        if (holdsRunning && !claims.chosen.isEmpty() && runningIsChosen) {
            add(bar.*field, *running);
        } else if (holdsRunning && claims.chosen.isEmpty() && !runningIsChosen) {
            subtract(bar.*field, *running);
        }
    }
}

} // namespace

void narrowToPlan(OnlineHistory& history, PlanTotals& byPlan, const TariffPlans& plans, const QString& chosen,
                  const std::optional<RunningPeriod>& running, const QString& runningComment)
{
    const Claims claims = claimsOf(plans, chosen);
    const bool runningIsChosen =
        claims.chosen.isEmpty() ? !claims.others.contains(runningComment) : claims.chosen == runningComment;
    std::optional<TotalsByDate::Amount> amount;
    if (running) {
        // The running period's minutes are rounded on their own, as PlanTotals does for each log
        // line.
        amount = TotalsByDate::Amount{running->seconds, begunMinutesOf(running->seconds)};
    }
    const auto timeOf = [](const PlanTotals::Use& use) { return use.time; };
    // Without a running period the date is invalid, but narrow() tests `running` before it
    // compares.
    const QDate day = running ? running->startDay : QDate();
    narrow(history.days, &HistoryBar::amount, byPlan, claims, amount, day, runningIsChosen, timeOf);
    narrow(history.months, &HistoryBar::amount, byPlan, claims, amount, day, runningIsChosen, timeOf);
}

void narrowToPlan(VolumeHistory& history, PlanTotals& byPlan, const TariffPlans& plans, const QString& chosen,
                  const std::optional<RunningVolume>& running, const QString& runningComment)
{
    const Claims claims = claimsOf(plans, chosen);
    const bool runningIsChosen =
        claims.chosen.isEmpty() ? !claims.others.contains(runningComment) : claims.chosen == runningComment;
    std::optional<Volume> amount;
    if (running) {
        amount = running->volume;
    }
    const auto volumeOf = [](const PlanTotals::Use& use) { return use.volume; };
    const QDate day = running ? running->startDay : QDate();
    narrow(history.days, &VolumeBar::amount, byPlan, claims, amount, day, runningIsChosen, volumeOf);
    narrow(history.months, &VolumeBar::amount, byPlan, claims, amount, day, runningIsChosen, volumeOf);
}
