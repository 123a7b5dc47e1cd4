#include "settings/LiveSettings.h"

#include "settings/StatistikSection.h"

LiveSettings::LiveSettings(QString iniPath, MessageDisplay& messages)
    : m_iniPath(std::move(iniPath)), m_messages(messages)
{}

void LiveSettings::load()
{
    const StatistikSection::Loaded loaded = StatistikSection::load(m_iniPath);
    m_settings = loaded.settings;
    for (const QString& problem : loaded.problems) {
        m_messages.message(problem);
    }
}

void LiveSettings::save(const StatistikSettings& settings)
{
    StatistikSection::save(m_iniPath, settings);
    m_settings = settings;
}
