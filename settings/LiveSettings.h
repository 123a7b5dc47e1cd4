#pragma once

#include "core/MessageDisplay.h"
#include "core/StatistikSettings.h"

#include <QString>

// The Statistik settings in force, and the section of the settings file they are loaded from and
// saved to. The Statistik window edits them; the allowance warning reads them.
class LiveSettings
{
public:
    LiveSettings(QString iniPath, MessageDisplay& messages);

    const StatistikSettings& settings() const { return m_settings; }

    // From the file. Each value that is none is reported, once, and counts as not set; a file
    // that cannot be read raises its IoError and leaves the settings as they were.
    void load();
    // Into the file, then in force. Raises ZvlError when the file cannot be written; the settings
    // in force stay as they were.
    void save(const StatistikSettings& settings);

private:
    const QString m_iniPath;
    MessageDisplay& m_messages;
    StatistikSettings m_settings;
};
