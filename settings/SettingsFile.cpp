#include "settings/SettingsFile.h"

#include "core/Errors.h"
#include "core/PosixFile.h"

#include <cerrno>
#include <string>

void SettingsFile::configure(CSimpleIniA& ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
}

void SettingsFile::loadInto(CSimpleIniA& ini, const QString& path)
{
    if (!PosixFile::exists(path)) {
        return;
    }
    const QByteArray bytes = PosixFile::readAll(path);
    // Without conversion the parser can only run out of memory.
    if (ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0) {
        throw IoError::fromErrno(ENOMEM);
    }
}

namespace {

ZvlError cannotWrite(const QString& path)
{
    return ZvlError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
}

} // namespace

void SettingsFile::loadForWriting(CSimpleIniA& ini, const QString& path)
{
    try {
        loadInto(ini, path);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
}

void SettingsFile::write(const CSimpleIniA& ini, const QString& path)
{
    std::string out;
    if (ini.Save(out) < 0) {
        throw cannotWrite(path);
    }
    try {
        PosixFile::replace(path, QByteArray::fromStdString(out), PosixFile::Access::OwnerOnly);
    } catch (const IoError&) {
        throw cannotWrite(path);
    }
}
