#include "core/ErrorReport.h"

QString errorReportText(const QString& text)
{
    // The designed message is the first line; what follows it (a path) stays as it is.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const qsizetype last = (end < 0 ? text.size() : end) - 1;
    if (last >= 0 && text[last] > QLatin1Char('.')) {
        return QString(text).insert(last + 1, QLatin1Char('.'));
    }
    return text;
}

QString badLinesReportText(const QString& firstError, qsizetype more)
{
    QString text = errorReportText(firstError);
    if (more == 1) {
        text += QStringLiteral("\nEine weitere Zeile der Logdatei konnte nicht gelesen werden.");
    } else if (more > 1) {
        text += QStringLiteral("\n%1 weitere Zeilen der Logdatei konnten nicht gelesen werden.").arg(more);
    }
    return text;
}
