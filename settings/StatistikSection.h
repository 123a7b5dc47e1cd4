#pragma once

#include "core/StatistikSettings.h"

#include <QStringList>

// The Statistik part of the settings file beside the program: a section "statistik" of its own,
// beside the database keys.
namespace StatistikSection {

struct Loaded
{
    StatistikSettings settings;
    // One German text per value that is there but not a value: it counts as not set.
    QStringList problems;
};

// A missing file gives the defaults; an unreadable one raises its IoError.
Loaded load(const QString& path);
// Rewrites the file as a whole, readable by its owner only, keeping every other section and key.
// Raises ZvlError "In <path> kann nicht geschrieben werden" on failure; the old file stays.
void save(const QString& path, const StatistikSettings& settings);

} // namespace StatistikSection
