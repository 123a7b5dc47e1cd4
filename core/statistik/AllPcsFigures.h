#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// One PC's figures for one month, as the server sums them.
struct PcMonth
{
    QString host; // empty for rows without a name
    int year = 0;
    int month = 0;
    qint64 seconds = 0;
    qint64 received = 0;
    qint64 sent = 0;

    bool operator==(const PcMonth&) const = default;
};

// Every PC's months over the last 24, the billing period (this month) among them.
struct AllPcsFigures
{
    QList<PcMonth> rows;

    // Sorted, each once.
    QStringList hosts() const;
    // The sum for one PC, or for all of them with `host` nothing.
    PcMonth total(const std::optional<QString>& host, int year, int month) const;
};

Q_DECLARE_METATYPE(AllPcsFigures)

inline constexpr int AllPcsMonths = 24;
// The first day of the oldest month shown.
QDate allPcsFirstMonth(const QDate& today);

// The figures as the window lays them out: a row per month, the billing period in force (this
// month) first and then every month from the newest on; a column per PC and the sum last.
struct AllPcsGrid
{
    QStringList hosts;
    QList<QDate> months;         // first days
    QList<QList<PcMonth>> cells; // [row][column], the last column all PCs together
};
// In one pass over the rows, however many PCs and months.
AllPcsGrid allPcsGrid(const AllPcsFigures& figures, const QDate& today);
