/*
 * Joins the log table's rows with the volume file beside the log into CSV bytes, and writes such
 * bytes to a file as a separate step.
 */
#include "core/report/LogExport.h"

#include "core/PosixFile.h"
#include "core/report/ReportCsv.h"
#include "core/report/ReportRows.h"

namespace {

// The volume file is named as the log is, with ".vol" for ".log" (VolumeFiles).
QString volumeFileOf(const QString& logPath)
{
    // The ending is compared with its case; a path without it gives an empty name, which exportCsv
    // treats as no volume file.
    return logPath.endsWith(QStringLiteral(".log")) ? logPath.chopped(4) + QStringLiteral(".vol") : QString();
}

} // namespace

QByteArray exportCsv(const LogTable& table, const std::vector<int>& rows, const QString& logPath,
                     std::optional<qint64> priceMilliCent)
{
    const QString volPath = volumeFileOf(logPath);
    const QByteArray volume =
        !volPath.isEmpty() && PosixFile::exists(volPath) ? PosixFile::readAll(volPath) : QByteArray();
    // The empty range is open at both ends, so no row is left out for its date.
    return ReportCsv::write(periodRows(table, rows, VolumeIndex::fromBytes(volume), {}, priceMilliCent),
                            ReportGroup::Period);
}

void writeExport(const QString& path, const QByteArray& csv)
{
    PosixFile::replace(path, csv);
}
