#pragma once

#include <QString>

class QObject;

// Where the program's own message boxes go. The window layer shows real boxes; tests record them.
class MessageDisplay
{
public:
    virtual ~MessageDisplay() = default;
    // An expected failure or notice: a box captioned "Zorvel" with one "OK" button.
    virtual void message(const QString& text) = 0;
    // The standard error report: the same with the error symbol; `text` is already final.
    virtual void error(const QString& text) = 0;
    // The same about what `window` shows: the box belongs to that window and stays on top of it.
    // Where boxes have no windows, these are the plain ones.
    virtual void messageAbout(QObject* window, const QString& text)
    {
        (void)window;
        message(text);
    }
    virtual void errorAbout(QObject* window, const QString& text)
    {
        (void)window;
        error(text);
    }
};
