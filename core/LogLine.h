#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringView>

// One period as a line of the log: Tag;Datum;Startzeit;Stoppzeit;Dauer;Kommentar
struct TLogEintrag
{
    QString Tag;
    QString Datum;
    QString Startzeit;
    QString Stoppzeit;
    QString Dauer;
    QString Kommentar;

    // The line without its CR LF. No quoting: a ";" in the comment is written as it is.
    QString toLine() const;
    // Fields are taken from the left up to the next ";"; a missing ";" gives an empty field.
    // The comment is everything after the fifth ";".
    static TLogEintrag fromLine(QStringView line);
};

// "So.", "Mo.", ... "Sa."
QString weekdayAbbreviation(const QDate& date);

TLogEintrag makeLogEntry(DateTime start, DateTime stop, DateTime elapsed, const QString& comment);

// Takes one field off the front of `rest` by the reading rule.
QStringView takeField(QStringView& rest);
