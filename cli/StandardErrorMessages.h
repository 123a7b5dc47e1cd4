#pragma once

#include "core/MessageDisplay.h"

// Where a command's messages go: standard error, one a line, prefixed with the program's name.
class StandardErrorMessages : public MessageDisplay
{
public:
    void message(const QString& text) override;
    void error(const QString& text) override;
};
