/*
 * Turns volume lines into CR LF text and appends them to the volume file or replaces the
 * checkpoint with them. Recovery reads the checkpoint back, appends what parses and then deletes
 * it.
 */
#include "core/volume/VolumeFiles.h"

#include "core/PosixFile.h"
#include "core/TextCodec.h"

namespace {

QByteArray withLineEnd(const VolumeLine& line)
{
    return encodeLine(line.toLine()) + "\r\n";
}

} // namespace

VolumeFiles::VolumeFiles(const FileLocations& where) : m_base(where.dataBase) {}

void VolumeFiles::appendLines(const QList<VolumeLine>& lines)
{
    QByteArray bytes;
    for (const VolumeLine& line : lines) {
        bytes += withLineEnd(line);
    }
    PosixFile::append(vol_file(), bytes);
}

void VolumeFiles::writeCheckpoint(const QList<VolumeLine>& lines)
{
    QByteArray bytes;
    for (const VolumeLine& line : lines) {
        bytes += withLineEnd(line);
    }
    PosixFile::replace(tmp_file(), bytes);
}

bool VolumeFiles::removeCheckpoint()
{
    return PosixFile::remove(tmp_file()) || PosixFile::remove(tmp_file());
}

void VolumeFiles::recover_checkpoint()
{
    if (!PosixFile::exists(tmp_file())) {
        return;
    }
    const QByteArray data = PosixFile::readAll(tmp_file(), PosixFile::Links::Refuse);
    QList<VolumeLine> lines;
    // The piece after the last line feed is empty and does not parse, so it drops out here.
    for (QByteArray text : data.split('\n')) {
        if (text.endsWith('\r')) {
            text.chop(1);
        }
        if (const auto line = VolumeLine::fromLine(decodeLine(text))) {
            lines.append(*line);
        }
    }
    if (!lines.isEmpty()) {
        appendLines(lines);
    }
    // Comes after the append: if that throws, the checkpoint stays for another recovery.
    removeCheckpoint();
}
