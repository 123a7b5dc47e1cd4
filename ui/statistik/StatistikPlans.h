#pragma once

#include "core/tariff/TariffPlan.h"

#include <QObject>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The Statistik window's plans, above its charts: the choice of plan when there is more than the
// general one ("Tarif:"), and a plan added for one of the log's comments, named, or removed.
class StatistikPlans : public QObject
{
    Q_OBJECT

public:
    explicit StatistikPlans(QObject* parent = nullptr);

    QWidget* row() const { return m_row; }
    // The plans in force and the log's comments; the choice stays on the plan of the same name.
    void showPlans(const TariffPlans& plans, const QStringList& comments);
    // Empty: the general plan.
    QString chosen() const;

signals:
    void chosenChanged();
    void addRequested(const QString& name, const QString& match);
    void removeRequested(const QString& name);

private:
    void comboKommentarChange();
    void btnTarifNeuClick();
    void btnTarifEntfernenClick();

    QWidget* m_row = nullptr;
    QLabel* m_chooseLabel = nullptr;
    QComboBox* comboTarif = nullptr;
    QComboBox* comboKommentar = nullptr;
    QLineEdit* editTarifName = nullptr;
    QPushButton* btnTarifNeu = nullptr;
    QPushButton* btnTarifEntfernen = nullptr;
};
