#pragma once

#include "core/Errors.h"
#include "core/MessageDisplay.h"

#include <QSet>

#include <utility>

// The error text as the standard error report shows it: a full stop is appended when the last
// character sorts after '.', so "Datei nicht gefunden" gains one and "Halt!" ('!' sorts before '.') does not.
QString errorReportText(const QString& text);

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

// A modal box runs a nested event loop in which the timer keeps ticking. This decorator lets such
// re-entrant ticks go on, but keeps them from stacking a second box for a failure already shown.
class OncePerOpenBox : public MessageDisplay
{
public:
    explicit OncePerOpenBox(MessageDisplay& inner) : m_inner(inner) {}
    void message(const QString& text) override;
    void error(const QString& text) override;

private:
    template <typename Show> void showOnce(const QString& key, Show&& show);

    MessageDisplay& m_inner;
    QSet<QString> m_open;
};
