#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <algorithm>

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

// Takes one field off the front of `rest` by the reading rule: the text before the next ";",
// leaving `rest` after it; without a ";" the field is empty and `rest` stays. The one splitter, for
// decoded text (QStringView) and for the log's bytes (std::string_view) alike.
template <typename View> View takeField(View& rest)
{
    const auto* begin = rest.data();
    const auto* end = begin + rest.size();
    const auto* at = std::find(begin, end, typename View::value_type(u';'));
    if (at == end) {
        return View();
    }
    const View field(begin, static_cast<typename View::size_type>(at - begin));
    rest = View(at + 1, static_cast<typename View::size_type>(end - at - 1));
    return field;
}
