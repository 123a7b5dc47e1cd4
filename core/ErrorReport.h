#pragma once

#include "core/Errors.h"
#include "core/MessageDisplay.h"

#include <utility>

// The error text as the standard error report shows it: a full stop is appended to its first line
// when that line's last character sorts after '.', so "Datei nicht gefunden" gains one and "Halt!"
// ('!' sorts before '.') does not. A second line (the file's path) is left as it is.
QString errorReportText(const QString& text);

// One report for all the lines of a reading that do not convert: the first one's error text, then
// on a second line how many more there are.
// `file` names the file in the genitive's form: "Logdatei", "Volumendatei".
QString badLinesReportText(const QString& firstError, qsizetype more,
                           const QString& file = QStringLiteral("Logdatei"));

// The one place where unexpected failures of an event handler are caught and shown.
// Anything that is not a ZvlError is a bug and is left to terminate the program.
template <typename Handler> void runReported(MessageDisplay& display, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const ZvlError& e) {
        display.error(errorReportText(e.text()));
    }
}
