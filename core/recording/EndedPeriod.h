#pragma once

#include "core/DateTime.h"
#include "core/volume/Volume.h"

#include <QString>

#include <optional>

// One ended period as a whole: what goes to the log, the volume file and the database.
struct EndedPeriod
{
    QString comment;
    DateTime start = 0;
    DateTime stop = 0;
    // What its links moved; none where no link was up in it.
    std::optional<Volume> volume;
};
