#include "core/ErrorReport.h"

QString errorReportText(const QString& text)
{
    // The message itself is the first line; what follows it (a path) stays as it is.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const qsizetype last = (end < 0 ? text.size() : end) - 1;
    if (last >= 0 && text[last] > QLatin1Char('.')) {
        return QString(text).insert(last + 1, QLatin1Char('.'));
    }
    return text;
}

QString badLinesReportText(const QString& firstError, qsizetype more, const QString& file)
{
    QString text = errorReportText(firstError);
    if (more == 1) {
        text += QStringLiteral("\nEine weitere Zeile der %1 konnte nicht gelesen werden.").arg(file);
    } else if (more > 1) {
        text +=
            QStringLiteral("\n%1 weitere Zeilen der %2 konnten nicht gelesen werden.").arg(more).arg(file);
    }
    return text;
}
