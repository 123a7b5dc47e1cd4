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
    const SectionRead<DatabaseSettings> read = DatabaseSection::read(m_iniPath);
    setDatabase(read.values);
    reportIfNotWhole(read.whole);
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
    reportIfNotWhole(read.whole);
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

void LiveSettings::reportIfNotWhole(bool whole)
{
    if (whole || m_reportedNotWhole) {
        return;
    }
    m_reportedNotWhole = true;
    m_messages.message(QStringLiteral("%1 enthält Zeilen, die nicht gelesen werden können. Die Datei wird "
                                      "nicht überschrieben, damit sie nicht verloren gehen.")
                           .arg(m_iniPath));
}
