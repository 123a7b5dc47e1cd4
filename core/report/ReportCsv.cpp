/*
 * Builds a report's text in memory, a header line and then one line per row, and encodes it once
 * at the end. The header and the row fields are listed by two functions that branch on the group
 * in the same way, so a column added to one must be added to the other at the same place. Text
 * taken from the log passes through the escaping, while numbers, dates and costs are joined as
 * they are.
 */
#include "core/report/ReportCsv.h"

#include "core/TextConversions.h"

#include <QStringList>

namespace ReportCsv {

namespace {

const QString Separator = QStringLiteral(";");
const QString LineEnd = QStringLiteral("\r\n");

// Nothing known gives an empty field, which keeps it apart from a counted 0.
QString number(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

QStringList header(ReportGroup group)
{
    QStringList names{group == ReportGroup::Month ? QStringLiteral("Monat") : QStringLiteral("Datum")};
    if (group == ReportGroup::Period) {
        names << QStringLiteral("Startzeit") << QStringLiteral("Stoppzeit");
    } else {
        names << QStringLiteral("Verbindungen");
    }
    names << QStringLiteral("Dauer (Sekunden)") << QStringLiteral("Dauer")
          << QStringLiteral("Angefangene Minuten") << QStringLiteral("Empfangen (Bytes)")
          << QStringLiteral("Gesendet (Bytes)") << QStringLiteral("Kosten (€)");
    if (group == ReportGroup::Period) {
        names << QStringLiteral("Kommentar");
    }
    return names;
}

QStringList fieldsOf(const ReportRow& row, ReportGroup group)
{
    // A month's sum also writes a full date here, the first of the month.
    QStringList fields{dateText(row.date, WrittenDateFormat)};
    if (group == ReportGroup::Period) {
        fields << field(row.start) << field(row.stop);
    } else {
        fields << QString::number(row.periods);
    }
    fields << QString::number(row.seconds) << field(row.duration) << QString::number(row.begunMinutes)
           << number(row.volume ? std::optional(row.volume->received) : std::nullopt)
           << number(row.volume ? std::optional(row.volume->sent) : std::nullopt)
           << (row.costMilliCent ? euros(*row.costMilliCent) : QString());
    if (group == ReportGroup::Period) {
        fields << field(row.comment);
    }
    return fields;
}

} // namespace

QString field(const QString& text)
{
    QString value = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe goes in before the quoting below, so it ends up inside the quotes: =A1;B1
    // becomes "'=A1;B1".
    if (!value.isEmpty() && formulaStarts.contains(value.front())) {
        value.prepend(QLatin1Char('\''));
    }
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer ones are added, or the outer ones would be
        // doubled too: a"b becomes "a""b".
        value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

QString euros(qint64 milliCent)
{
    // Rounded half up to the cent: 1000 milli-cent make one cent.
    const qint64 cents = (milliCent + 500) / 1000;
    // The remainder is padded to two digits: 1204600 milli-cent round to 1205 cents and give
    // "12,05", not "12,5".
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QByteArray write(const std::vector<ReportRow>& rows, ReportGroup group)
{
    QString text;
    text += header(group).join(Separator) + LineEnd;
    for (const ReportRow& row : rows) {
        text += fieldsOf(row, group).join(Separator) + LineEnd;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace ReportCsv
