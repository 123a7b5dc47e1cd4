/*
 * Builds log lines from times and splits them back into fields. toLine() and fromLine() must keep
 * the same field order; since the comment comes last and is taken whole, semicolons in it survive
 * the round trip.
 */
#include "core/log/LogLine.h"

#include "core/TextConversions.h"

QString weekdayAbbreviation(const QDate& date)
{
    static const char* const Names[] = {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
    // dayOfWeek() gives 1 for Monday to 7 for Sunday but 0 for an invalid date, so the date must
    // be valid.
    return QString::fromLatin1(Names[date.dayOfWeek() - 1]);
}

TLogEintrag makeLogEntry(DateTime start, DateTime stop, DateTime elapsed, const QString& comment)
{
    TLogEintrag e;
    e.Tag = weekdayAbbreviation(dateOf(start)).left(3);
    e.Datum = dateText(start);
    e.Startzeit = timeText(start);
    e.Stoppzeit = timeText(stop);
    e.Dauer = durationText(elapsed);
    e.Kommentar = comment;
    return e;
}

QString TLogEintrag::toLine() const
{
    const QChar sep(QLatin1Char(';'));
    return Tag + sep + Datum + sep + Startzeit + sep + Stoppzeit + sep + Dauer + sep + Kommentar;
}

TLogEintrag TLogEintrag::fromLine(QStringView line)
{
    TLogEintrag e;
    QStringView rest = line;
    e.Tag = takeField(rest).toString();
    e.Datum = takeField(rest).toString();
    e.Startzeit = takeField(rest).toString();
    e.Stoppzeit = takeField(rest).toString();
    e.Dauer = takeField(rest).toString();
    e.Kommentar = rest.toString();
    return e;
}
