#include "cli/ReportCommand.h"

#include "cli/Output.h"
#include "cli/StandardErrorMessages.h"
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/log/LogFiles.h"
#include "core/report/ReportCsv.h"
#include "core/report/ReportJson.h"
#include "core/report/ReportRows.h"
#include "core/status/GeneralPlan.h"
#include "core/volume/VolumeFiles.h"
#include "settings/StatistikSection.h"

#include <cstdio>

using CommandLine::ReportGrouping;

namespace {

ReportGroup groupOf(ReportGrouping by)
{
    switch (by) {
    case ReportGrouping::Day:
        return ReportGroup::Day;
    case ReportGrouping::Month:
        return ReportGroup::Month;
    case ReportGrouping::Period:
        break;
    }
    return ReportGroup::Period;
}

QByteArray readIfThere(const QString& path)
{
    return PosixFile::exists(path) ? PosixFile::readAll(path) : QByteArray();
}

QByteArray report(const CommandLine::ReportOptions& options, const FileLocations& where,
                  MessageDisplay& messages)
{
    const LogFiles files(where, messages);
    const auto settings = StatistikSection::load(files.ini_file());
    for (const QString& problem : settings.problems) {
        messages.message(problem);
    }
    if (!PosixFile::exists(files.log_file())) {
        throw IoError(QStringLiteral("Die Logdatei %1 gibt es nicht.").arg(files.log_file()));
    }
    const LogTable table = LogTable::fromOwnedBytes(PosixFile::readAll(files.log_file()));
    if (const qsizetype bad = table.unconvertedCount(); bad > 0) {
        messages.message(
            QStringLiteral("%1 Zeilen der Logdatei sind keine gültigen Einträge und fehlen im Bericht: %2")
                .arg(bad)
                .arg(table.firstConversionError().value_or(QString())));
    }
    const VolumeIndex volumes = VolumeIndex::fromBytes(readIfThere(VolumeFiles(where).vol_file()));
    const ReportGroup group = groupOf(options.by);
    const std::vector<ReportRow> rows = groupRows(
        periodRows(table, {}, volumes, {options.from, options.to}, settings.values.priceMilliCent), group);
    return options.format == CommandLine::ReportFormat::Json ? ReportJson::write(rows, group)
                                                             : ReportCsv::write(rows, group);
}

} // namespace

int runReport(const CommandLine::ReportOptions& options, const FileLocations& where)
{
    StandardErrorMessages messages;
    if (!options.plan.isEmpty() && options.plan != GeneralPlanName) {
        messages.message(
            QStringLiteral("Unbekannter Tarif „%1“ (bekannt: %2).").arg(options.plan, GeneralPlanName));
        return CommandLine::UsageError;
    }
    QByteArray bytes;
    try {
        bytes = report(options, where, messages);
    } catch (const ZvlError& e) {
        messages.message(e.text());
        return CommandLine::UsageError;
    }
    // The whole report at once, without the line end Output adds.
    bytes.chop(bytes.endsWith('\n') && options.format == CommandLine::ReportFormat::Json ? 1 : 0);
    if (options.format == CommandLine::ReportFormat::Json) {
        return Output::writeLine(bytes) ? 0 : 1;
    }
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
}
