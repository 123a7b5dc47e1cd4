#pragma once

#include "core/MessageDisplay.h"

// The program's own boxes: modal, captioned "Zorvel", the text and one "OK" button. They have no
// parent window, since the main window is hidden most of the time.
class QtMessageDisplay : public MessageDisplay
{
public:
    void message(const QString& text) override;
    // The standard error report: the same box with the error symbol.
    void error(const QString& text) override;
};
