#pragma once

#include "core/statistik/StatistikSettings.h"
#include "core/tariff/PlanFigures.h"

#include <QObject>

class QCheckBox;
class QFormLayout;
class QLabel;
class QSpinBox;

// The Statistik window's billing period: "Zeitraum beginnt am:", the pace warning and "Bereits
// verbraucht" among the settings, and where the period in force is heading in its box.
class StatistikTariff : public QObject
{
    Q_OBJECT

public:
    explicit StatistikTariff(QObject* parent = nullptr) : QObject(parent) {}

    // Into the settings group: the cycle day at `row`, the pace warning and what was used
    // before after `paceRow` (counted before the first insertion).
    void addSettingsRows(QFormLayout* form, int row, int paceRow);
    // Into the box of the period in force, after its rows.
    void addForecastRows(QFormLayout* form);

    // "Bereits verbraucht" shows what was entered for the period in force only: any other counts
    // nowhere.
    void showSettings(const StatistikSettings& settings, const QDate& today);
    // What is entered, into `settings`: what was used before, for the period in force with the
    // entered cycle day.
    void enter(StatistikSettings& settings, const QDate& today) const;

    void showForecast(const PlanFigures& plan, bool withVolume);

private:
    QSpinBox* editZeitraumTag = nullptr;
    QCheckBox* checkTempo = nullptr;
    QSpinBox* editVerbrauchtStunden = nullptr;
    QSpinBox* editVerbrauchtMinuten = nullptr;
    QSpinBox* editVerbrauchtMB = nullptr;

    QFormLayout* m_box = nullptr;
    QLabel* m_forecastLabel = nullptr;
    QLabel* pAktPrognose = nullptr;
    QLabel* pAktTage = nullptr;
    QLabel* pAktProTag = nullptr;
    QLabel* pAktVerbraucht = nullptr;
};
