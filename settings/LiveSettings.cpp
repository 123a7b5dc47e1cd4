#include "settings/LiveSettings.h"

#include "settings/StatistikSection.h"

LiveSettings::LiveSettings(QString iniPath, MessageDisplay& messages, QObject* parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_messages(messages)
{}

void LiveSettings::setDatabase(const DatabaseSettings& settings)
{
    m_database = settings;
    emit databaseChanged();
}

void LiveSettings::loadDatabase()
{
    setDatabase(DatabaseSection::load(m_iniPath));
}

void LiveSettings::saveDatabase()
{
    DatabaseSection::save(m_iniPath, m_database);
}

void LiveSettings::loadStatistik()
{
    const SectionRead<StatistikSettings> read = StatistikSection::load(m_iniPath);
    m_statistik = read.values;
    emit statistikChanged();
    for (const QString& problem : read.problems) {
        m_messages.message(problem);
    }
}

void LiveSettings::saveStatistik(const StatistikSettings& settings)
{
    StatistikSection::save(m_iniPath, settings);
    m_statistik = settings;
    emit statistikChanged();
}
