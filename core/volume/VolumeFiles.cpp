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

void VolumeFiles::writeCheckpoint(const VolumeLine& line)
{
    PosixFile::replace(checkpoint_file(), withLineEnd(line));
}

bool VolumeFiles::removeCheckpoint()
{
    return PosixFile::remove(checkpoint_file()) || PosixFile::remove(checkpoint_file());
}

void VolumeFiles::recover_checkpoint()
{
    if (!PosixFile::exists(checkpoint_file())) {
        return;
    }
    const QByteArray data = PosixFile::readAll(checkpoint_file(), PosixFile::Links::Refuse);
    const qsizetype end = data.indexOf('\r') >= 0 ? data.indexOf('\r') : data.indexOf('\n');
    const auto line = VolumeLine::fromLine(decodeLine(end < 0 ? data : data.left(end)));
    if (line) {
        appendLines({*line});
    }
    removeCheckpoint();
}
