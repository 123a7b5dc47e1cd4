/*
 * Puts the billing period's inputs and the forecast figures into forms the caller owns, and
 * carries values between those inputs and StatistikSettings. addSettingsRows has to run before
 * showSettings or enter, and addForecastRows before showForecast, since the widget pointers are
 * null until then. showSettings and enter mirror each other: hours and minutes on screen are one
 * sum of minutes in the settings, stored with the first day of the period they belong to.
 */
#include "ui/statistik/StatistikTariff.h"

#include "core/tariff/BillingPeriod.h"
#include "core/tariff/ForecastSummary.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// Has to stay within int, which is what a QSpinBox holds.
constexpr int MaxUsedMegabytes = 1'000'000'000;

QSpinBox* spinBox(const char* name, int high, const QString& suffix)
{
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(0, high);
    box->setSuffix(suffix);
    return box;
}

QLabel* valueLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The three rows below the pace row are inserted at the same place in reverse, each pushing the
// earlier ones down. The cycle day comes last because it moves everything from `row` on. With both
// arguments 3 it ends at 3, the old row 3 at 4, the warning at 5, the time at 6 and the megabytes
// at 7.
void StatistikTariff::addSettingsRows(QFormLayout* form, int row, int paceRow)
{
    editZeitraumTag = spinBox("editZeitraumTag", BillingPeriod::LastCycleDay, QStringLiteral("."));
    editZeitraumTag->setMinimum(BillingPeriod::FirstCycleDay);
    editZeitraumTag->setToolTip(QStringLiteral("Der Tag des Monats, an dem das Kontingent neu beginnt"));

    // On two lines: on one it would widen the window past a small screen.
    checkTempo = new QCheckBox(QStringLiteral("Warnen, wenn das Tempo das Kontingent\nvorzeitig aufbraucht"));
    checkTempo->setObjectName(QStringLiteral("checkTempo"));

    editVerbrauchtStunden =
        spinBox("editVerbrauchtStunden", StatistikSettings::MaxAllowanceHours, QStringLiteral(" Std."));
    editVerbrauchtMinuten = spinBox("editVerbrauchtMinuten", 59, QStringLiteral(" Min."));
    editVerbrauchtMB = spinBox("editVerbrauchtMB", MaxUsedMegabytes, QStringLiteral(" MB"));
    editVerbrauchtMB->setGroupSeparatorShown(true);
    editVerbrauchtMB->setLocale(QLocale(QLocale::German, QLocale::Germany));
    auto* used = new QHBoxLayout;
    used->addWidget(editVerbrauchtStunden);
    used->addWidget(editVerbrauchtMinuten);
    const QString usedTip = QStringLiteral("Was im laufenden Zeitraum verbraucht wurde, bevor gezählt wurde; "
                                           "zählt nur in diesem Zeitraum");

    // The volume on a row of its own: beside the time it would widen the window past a small screen.
    form->insertRow(paceRow + 1, QString(), editVerbrauchtMB);
    form->insertRow(paceRow + 1, QStringLiteral("Bereits verbraucht:"), used);
    // A layout shows no tooltip, so the label carries it; the label exists only once the row is
    // inserted.
    form->labelForField(used)->setToolTip(usedTip);
    form->insertRow(paceRow + 1, checkTempo);
    form->insertRow(row, QStringLiteral("Zeitraum beginnt am:"), editZeitraumTag);
}

void StatistikTariff::addForecastRows(QFormLayout* form)
{
    m_box = form;
    m_forecastLabel = new QLabel;
    m_forecastLabel->setObjectName(QStringLiteral("lblAktPrognose"));
    pAktPrognose = valueLabel("pAktPrognose");
    pAktTage = valueLabel("pAktTage");
    pAktProTag = valueLabel("pAktProTag");
    pAktVerbraucht = valueLabel("pAktVerbraucht");
    form->addRow(m_forecastLabel, pAktPrognose);
    form->addRow(QStringLiteral("Verbleibende Tage:"), pAktTage);
    form->addRow(QStringLiteral("Pro Tag noch:"), pAktProTag);
    form->addRow(QStringLiteral("Bereits verbraucht:"), pAktVerbraucht);
}

// An amount whose usedSince is not the first day of today's period shows as zero, and so does one
// without a date. Saving afterwards therefore drops it.
void StatistikTariff::showSettings(const StatistikSettings& s, const QDate& today)
{
    editZeitraumTag->setValue(s.cycleDay);
    checkTempo->setChecked(s.warnPace);
    const bool inForce = s.usedSince == BillingPeriod::containing(today, s.cycleDay).first;
    const qint64 minutes = inForce ? s.usedMinutes.value_or(0) : 0;
    // 135 minutes show as 2 and 15.
    editVerbrauchtStunden->setValue(int(minutes / 60));
    editVerbrauchtMinuten->setValue(int(minutes % 60));
    editVerbrauchtMB->setValue(inForce ? int(s.usedMegabytes.value_or(0)) : 0);
}

void StatistikTariff::enter(StatistikSettings& s, const QDate& today) const
{
    // Has to come before usedSince is worked out below, which uses the cycle day just entered.
    s.cycleDay = editZeitraumTag->value();
    s.warnPace = checkTempo->isChecked();
    const qint64 minutes = qint64(editVerbrauchtStunden->value()) * 60 + editVerbrauchtMinuten->value();
    const qint64 megabytes = editVerbrauchtMB->value();
    // Cleared first, so that two zeros leave neither an amount nor a date behind, and a single
    // zero leaves its own amount unset.
    s.usedSince.reset();
    s.usedMinutes.reset();
    s.usedMegabytes.reset();
    if (minutes == 0 && megabytes == 0) {
        return;
    }
    s.usedSince = BillingPeriod::containing(today, s.cycleDay).first;
    if (minutes > 0) {
        s.usedMinutes = minutes;
    }
    if (megabytes > 0) {
        s.usedMegabytes = megabytes;
    }
}

void StatistikTariff::showForecast(const PlanFigures& plan, bool withVolume)
{
    const ForecastSummary s = summarizeForecast(plan, withVolume);
    m_forecastLabel->setText(s.forecastLabel);
    pAktPrognose->setText(s.forecast);
    pAktTage->setText(s.daysLeft);
    pAktProTag->setText(s.daily);
    pAktVerbraucht->setText(s.usedBefore);
    // Hides the label together with its value. The row of days left has no such condition and
    // stays.
    m_box->setRowVisible(pAktPrognose, !s.forecast.isEmpty());
    m_box->setRowVisible(pAktProTag, !s.daily.isEmpty());
    m_box->setRowVisible(pAktVerbraucht, !s.usedBefore.isEmpty());
}
