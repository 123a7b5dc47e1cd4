#include "core/volume/Volume.h"

#include <QLocale>

namespace {

constexpr qint64 Megabyte = 1'000'000;
constexpr qint64 Gigabyte = 1'000'000'000;

// Tenths of `unit`, rounded half up, so that whole units print without a float's doubt.
QString tenthsText(qint64 bytes, qint64 unit, const char* name)
{
    const qint64 tenths = (bytes * 10 + unit / 2) / unit;
    return QStringLiteral("%1,%2 %3")
        .arg(QLocale(QLocale::German).toString(tenths / 10))
        .arg(tenths % 10)
        .arg(QLatin1String(name));
}

} // namespace

QString volumeText(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    // 999,96 MB would round to "1000,0 MB": that is a gigabyte already.
    if (bytes * 10 + Megabyte / 2 >= Gigabyte * 10) {
        return tenthsText(bytes, Gigabyte, "GB");
    }
    return tenthsText(bytes, Megabyte, "MB");
}
