#include "core/tariff/PlanTotals.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"
#include "core/log/LogLine.h"
#include "core/volume/VolumeLine.h"

#include <QFile>

#include <sys/stat.h>

PlanTotals::PlanTotals(QString logPath, QString volPath, QString dateFormat)
    : m_logPath(std::move(logPath)), m_volPath(std::move(volPath)), m_dateFormat(std::move(dateFormat))
{}

PlanTotals::Stamp PlanTotals::stampOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {qint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void PlanTotals::refresh()
{
    const std::pair<Stamp, Stamp> now{stampOf(m_logPath), stampOf(m_volPath)};
    if (m_read == now) {
        return;
    }
    m_days.clear();
    m_comments.clear();
    QHash<QString, QString> commentOf; // by "Datum;Startzeit"
    readLog(commentOf);
    readVolumes(commentOf);
    m_read = now;
}

void PlanTotals::readLog(QHash<QString, QString>& commentOf)
{
    if (!PosixFile::exists(m_logPath)) {
        return;
    }
    const QByteArray bytes = PosixFile::readAll(m_logPath);
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = decodeLine(QByteArrayView(raw).chopped(raw.endsWith('\r') ? 1 : 0));
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const TLogEintrag entry = TLogEintrag::fromLine(line);
        const std::optional<QDate> day = tryParseDate(entry.Datum, m_dateFormat);
        const std::optional<qint64> seconds = tryParseSeconds(entry.Dauer);
        if (!day || !seconds) {
            continue;
        }
        if (!m_days.count(entry.Kommentar)) {
            m_comments << entry.Kommentar;
        }
        TotalsByDate::Amount& amount = m_days[entry.Kommentar][day->toJulianDay()].time;
        amount.seconds += *seconds;
        amount.begunMinutes += begunMinutesOf(*seconds);
        commentOf.insert(entry.Datum + QLatin1Char(';') + entry.Startzeit, entry.Kommentar);
    }
}

void PlanTotals::readVolumes(const QHash<QString, QString>& commentOf)
{
    if (!PosixFile::exists(m_volPath)) {
        return;
    }
    const QByteArray bytes = PosixFile::readAll(m_volPath);
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString text = decodeLine(QByteArrayView(raw).chopped(raw.endsWith('\r') ? 1 : 0));
        const std::optional<VolumeLine> line = VolumeLine::fromLine(text);
        if (!line) {
            continue;
        }
        const auto comment = commentOf.constFind(line->Datum + QLatin1Char(';') + line->Startzeit);
        const std::optional<QDate> day = tryParseDate(line->Datum, m_dateFormat);
        if (comment == commentOf.cend() || !day) {
            continue;
        }
        m_days[*comment][day->toJulianDay()].volume += line->volume;
    }
}

PlanTotals::Use PlanTotals::between(const QString& comment, const QDate& first, const QDate& last)
{
    refresh();
    Use use;
    const auto days = m_days.find(comment);
    if (days == m_days.end()) {
        return use;
    }
    for (auto day = days->second.lower_bound(first.toJulianDay());
         day != days->second.end() && day->first <= last.toJulianDay(); ++day) {
        use.time.seconds += day->second.time.seconds;
        use.time.begunMinutes += day->second.time.begunMinutes;
        use.volume += day->second.volume;
    }
    return use;
}

QStringList PlanTotals::comments()
{
    refresh();
    return m_comments;
}
