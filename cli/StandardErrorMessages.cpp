/*
 * Prints messages and errors alike on standard error, in the local encoding.
 */
#include "cli/StandardErrorMessages.h"

#include <cstdio>

void StandardErrorMessages::message(const QString& text)
{
    std::fprintf(stderr, "zvl: %s\n", text.toLocal8Bit().constData());
}

void StandardErrorMessages::error(const QString& text)
{
    message(text);
}
