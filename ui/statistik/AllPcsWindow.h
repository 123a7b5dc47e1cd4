#pragma once

#include "core/statistik/AllPcsFigures.h"

#include <QWidget>

class AllPcsReader;
class Clock;
class QLabel;
class QPushButton;
class QTableWidget;

// "Alle PCs": online time and volume per month for each PC and together, over the last 24 months,
// the billing period (this month) first, as the server sums them. It asks when shown and on
// "Aktualisieren"; while the server works it says "wird geladen…", and its failure in its own line,
// without a box.
class AllPcsWindow : public QWidget
{
    Q_OBJECT

public:
    AllPcsWindow(AllPcsReader& reader, const Clock& clock, QWidget* parent = nullptr);

    // The button "Alle PCs" for the Statistik window, there while the table has a column `host`,
    // which is asked each time that window is shown.
    QPushButton* createOpenButton(QWidget* statistik);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnRefreshClick();
    void showFigures(const AllPcsFigures& figures);
    void showFailure(const QString& serverError);

    AllPcsReader& m_reader;
    const Clock& m_clock;
    QLabel* labelStatus = nullptr;
    QTableWidget* tableMonate = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnClose = nullptr;
};

// A cell's text: the time, and the volume below it.
QString allPcsCellText(const PcMonth& figures);
