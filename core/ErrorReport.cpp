#include "core/ErrorReport.h"

QString errorReportText(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        return text + QLatin1Char('.');
    }
    return text;
}

QString badLinesReportText(const QString& firstError, qsizetype more)
{
    QString text = errorReportText(firstError);
    if (more == 1) {
        text += QStringLiteral("\nEine weitere Zeile der Logdatei konnte nicht gelesen werden.");
    } else if (more > 1) {
        text += QStringLiteral("\nWeitere %1 Zeilen der Logdatei konnten nicht gelesen werden.").arg(more);
    }
    return text;
}
