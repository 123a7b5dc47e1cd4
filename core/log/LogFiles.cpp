#include "core/log/LogFiles.h"

#include "core/Errors.h"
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

LogFiles::LogFiles(const FileLocations& where, MessageDisplay& messages) : LogFiles(where, messages, {}) {}

LogFiles::LogFiles(const FileLocations& where, MessageDisplay& messages, RescueFile rescue)
    : m_dataBase(where.dataBase), m_settingsBase(where.settingsBase), m_messages(messages),
      m_rescue(std::move(rescue))
{}

void LogFiles::appendLines(const QStringList& lines)
{
    PosixFile::append(log_file(), withLineEnds(lines));
}

void LogFiles::writeCheckpointLines(const QStringList& lines)
{
    const QByteArray bytes = withLineEnds(lines);
    try {
        PosixFile::replace(tmp_file(), bytes);
    } catch (const IoError&) {
        if (m_rescue.isKept()) {
            // Best effort: where this fails too, the lines still go to standard error at the end.
            try {
                m_rescue.write(bytes);
            } catch (const IoError&) {
                m_rescue.remove(); // an older one would stand in for a newer checkpoint
            }
        }
        throw;
    }
    // The checkpoint is current again: a rescue file left from before would stand in for it.
    m_rescue.remove();
}

bool LogFiles::hasCheckpoint() const
{
    return PosixFile::exists(tmp_file()) || m_rescue.exists();
}

void LogFiles::removeCheckpoint()
{
    m_rescue.remove();
    if (PosixFile::remove(tmp_file()) || PosixFile::remove(tmp_file())) {
        return;
    }
    m_messages.message(QStringLiteral("Konnte ") + tmp_file() + QStringLiteral(" nicht löschen!"));
}

// Its lines are copied into the log: a link planted in its place must not bring another file there.
void LogFiles::recover_checkpoint()
{
    const bool rescued = m_rescue.exists();
    const QByteArray lines =
        nonEmptyLines(rescued ? m_rescue.read() : PosixFile::readAll(tmp_file(), PosixFile::Links::Refuse));
    if (!lines.isEmpty()) {
        PosixFile::append(log_file(), lines);
    }
    removeCheckpoint();
}
