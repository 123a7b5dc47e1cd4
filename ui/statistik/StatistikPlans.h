#pragma once

#include "core/tariff/TariffPlan.h"

#include <QObject>
#include <QStringList>

#include <functional>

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
    // The plans in force; the choice stays on the plan of the same name. The log's comments are
    // asked of `comments` only when the list of them opens: reading them costs a pass over the log.
    void showPlans(const TariffPlans& plans, std::function<QStringList()> comments);
    // Empty: the general plan.
    QString chosen() const;

signals:
    void chosenChanged();
    void addRequested(const QString& name, const QString& match);
    void removeRequested(const QString& name);

private:
    void comboKommentarChange();
    void listComments();
    void btnTarifNeuClick();
    void btnTarifEntfernenClick();

    QWidget* m_row = nullptr;
    QLabel* m_chooseLabel = nullptr;
    QComboBox* comboTarif = nullptr;
    QComboBox* comboKommentar = nullptr;
    QLineEdit* editTarifName = nullptr;
    QPushButton* btnTarifNeu = nullptr;
    QPushButton* btnTarifEntfernen = nullptr;
    TariffPlans m_shown;
    std::function<QStringList()> m_comments;
};
