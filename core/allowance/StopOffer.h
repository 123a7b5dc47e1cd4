#pragma once

#include <QString>

// The choice offered with the message that an allowance is used up while a period of its plan
// runs: to end that period's connection. Only offered; nothing ends without the user's choice.
class StopOffer
{
public:
    virtual ~StopOffer() = default;

    // Whether the period running under `comment` can be ended this way now.
    virtual bool canStop(const QString& comment) const = 0;
    // Shows `text` with the choice to end it; whether it was shown.
    virtual bool showWithStop(const QString& text, const QString& comment) = 0;
};
