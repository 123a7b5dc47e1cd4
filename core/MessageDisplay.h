#pragma once

#include <QString>

// Where the program's own message boxes go. The window layer shows real boxes; tests record them.
class MessageDisplay
{
public:
    virtual ~MessageDisplay() = default;
    // An expected failure or notice: a box captioned "Zorvel" with one "OK" button.
    virtual void message(const QString& text) = 0;
    // The standard error report: the same with the error symbol; `text` is already final.
    virtual void error(const QString& text) = 0;
};
