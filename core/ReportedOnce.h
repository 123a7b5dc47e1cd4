#pragma once

#include "core/ErrorReport.h"

// For a look repeated every second: its failure goes to the standard error report once, and not
// again until a look has succeeded, so an unreadable log is one box, not one a second.
class ReportedOnce
{
public:
    explicit ReportedOnce(MessageDisplay& display) : m_display(display) {}

    template <typename Look> void run(Look&& look)
    {
        try {
            std::forward<Look>(look)();
            m_failing = false;
        } catch (const ZvlError& e) {
            if (!m_failing) {
                m_failing = true;
                m_display.error(errorReportText(e.text()));
            }
        }
    }

private:
    MessageDisplay& m_display;
    bool m_failing = false;
};
