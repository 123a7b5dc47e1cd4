#include "core/LogFiles.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"

namespace {

QByteArray withLineEnd(const QString& line)
{
    return encodeLine(line) + "\r\n";
}

QByteArray firstLine(const QByteArray& data)
{
    qsizetype end = 0;
    while (end < data.size() && data[end] != '\r' && data[end] != '\n') {
        ++end;
    }
    return data.left(end);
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
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += withLineEnd(line);
    }
    PosixFile::append(log_file(), bytes);
}

void LogFiles::writeCheckpointLine(const QString& line)
{
    PosixFile::replace(tmp_file(), withLineEnd(line));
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

void LogFiles::recover_checkpoint()
{
    const QByteArray line = firstLine(PosixFile::readAll(tmp_file()));
    // An empty checkpoint holds no period; an empty line would only break the totals.
    if (!line.isEmpty()) {
        PosixFile::append(log_file(), line + "\r\n");
    }
    removeCheckpoint();
}
