#include "settings/LiveSettings.h"

#include "settings/StatistikSection.h"

StatisticsConfig::StatisticsConfig(QString iniPath, MessageDisplay& messages)
    : m_iniPath(std::move(iniPath)), m_messages(messages)
{}

void StatisticsConfig::load()
{
    const StatisticsSettingsFile::Loaded loaded = StatisticsSettingsFile::load(m_iniPath);
    m_settings = loaded.settings;
    for (const QString& problem : loaded.problems) {
        m_messages.message(problem);
    }
}

void StatisticsConfig::save(const StatisticsSettings& settings)
{
    StatisticsSettingsFile::save(m_iniPath, settings);
    m_settings = settings;
}
