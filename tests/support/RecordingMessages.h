#pragma once

#include "core/MessageDisplay.h"

#include <QStringList>

#include <functional>

// Captures the message boxes a test provokes instead of showing them.
class RecordingMessages : public MessageDisplay
{
public:
    void message(const QString& text) override
    {
        messages << text;
        if (whileOpen) {
            whileOpen();
        }
    }
    void error(const QString& text) override
    {
        errors << text;
        if (whileOpen) {
            whileOpen();
        }
    }

    QStringList messages;
    QStringList errors;
    // Runs as if inside the box's nested event loop.
    std::function<void()> whileOpen;
};
