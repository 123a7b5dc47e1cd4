#include "core/log/LogFiles.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"

namespace {

QByteArray withLineEnd(const QString& line)
{
    return encodeLine(line) + "\r\n";
}

QByteArray withLineEnds(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += withLineEnd(line);
    }
    return bytes;
}

// Every line, each with CR LF; empty ones hold no period and would only break the totals.
QByteArray nonEmptyLines(const QByteArray& data)
{
    QByteArray lines;
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        if (!bare.isEmpty()) {
            lines += bare + "\r\n";
        }
    }
    return lines;
}

} // namespace

LogFiles::LogFiles(const QString& programPath, MessageDisplay& messages)
    : LogFiles(FileLocations::beside(programPath), messages)
{}

LogFiles::LogFiles(const FileLocations& where, MessageDisplay& messages)
    : m_dataBase(where.dataBase), m_settingsBase(where.settingsBase), m_messages(messages)
{}

void LogFiles::appendLines(const QStringList& lines)
{
    PosixFile::append(log_file(), withLineEnds(lines));
}

void LogFiles::writeCheckpointLines(const QStringList& lines)
{
    PosixFile::replace(tmp_file(), withLineEnds(lines));
}

bool LogFiles::hasCheckpoint() const
{
    return PosixFile::exists(tmp_file());
}

void LogFiles::removeCheckpoint()
{
    if (PosixFile::remove(tmp_file()) || PosixFile::remove(tmp_file())) {
        return;
    }
    m_messages.message(QStringLiteral("Konnte ") + tmp_file() + QStringLiteral(" nicht löschen!"));
}

// Its lines are copied into the log: a link planted in its place must not bring another file there.
void LogFiles::recover_checkpoint()
{
    const QByteArray lines = nonEmptyLines(PosixFile::readAll(tmp_file(), PosixFile::Links::Refuse));
    if (!lines.isEmpty()) {
        PosixFile::append(log_file(), lines);
    }
    removeCheckpoint();
}
