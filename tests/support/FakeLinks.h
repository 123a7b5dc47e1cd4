#pragma once

#include "core/recording/LinkSource.h"

// A link source that answers what the test set last; offline to begin with.
class FakeLinks : public LinkSource
{
public:
    LinkPoll poll() override { return next; }
    LinkPoll next{true, 0, {}, {}};
};
