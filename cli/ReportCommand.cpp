/*
 * Builds the whole report in memory and then writes it to standard output. runReport calls report,
 * which loads the settings and plans, chooses the plan, reads log and volume file, picks the log
 * rows the plan covers, turns them into report rows and formats these as CSV or JSON. Problems in
 * the settings or in log lines are told as messages and the report goes on; a ZvlError ends it
 * before any output is written.
 */
#include "cli/ReportCommand.h"

#include "cli/Output.h"
#include "cli/StandardErrorMessages.h"
#include "core/Errors.h"
#include "core/PosixFile.h"
#include "core/log/LogFiles.h"
#include "core/report/ReportCsv.h"
#include "core/report/ReportJson.h"
#include "core/report/ReportRows.h"
#include "core/status/StatusState.h"
#include "core/volume/VolumeFiles.h"
#include "settings/StatistikSection.h"

#include <cstdio>

using CommandLine::ReportGrouping;

namespace {

// Period leaves the switch by break, so the return at the end serves it.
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

QByteArray writeReport(const std::vector<ReportRow>& rows, ReportGroup group,
                       CommandLine::ReportFormat format)
{
    return format == CommandLine::ReportFormat::Json ? ReportJson::write(rows, group)
                                                     : ReportCsv::write(rows, group);
}

// A file that does not exist counts as an empty one; one that exists but cannot be read is left to
// readAll.
QByteArray readIfThere(const QString& path)
{
    return PosixFile::exists(path) ? PosixFile::readAll(path) : QByteArray();
}

// The log table's column, counted as LogTable::text takes it, whose text is compared with a plan's
// match.
constexpr int CommentColumn = 5;

// The report's plan: its comment and price; the general plan leaves out every claimed comment.
struct ChosenPlan
{
    bool all = false;             // no plan chosen: every period, at the general price
    std::optional<QString> match; // none: the general plan
    QStringList claimed;
    std::optional<qint64> priceMilliCent;

    // With a match the comment must equal it exactly. Without one, a comment is covered unless
    // some plan claims it: with plans for "a" and "b", the general plan covers "c" and the empty
    // comment.
    bool covers(const QString& comment) const
    {
        return match ? comment == *match : !claimed.contains(comment);
    }
};

class UnknownPlan : public ZvlError
{
    using ZvlError::ZvlError;
};

// An empty name chooses every period, GeneralPlanName the unclaimed ones; both use the general
// price. Another name looks for its plan and takes that plan's own price. A name not found throws
// UnknownPlan, whose text lists the known names.
ChosenPlan choose(const QString& name, const StatistikSettings& general, const TariffPlans& plans)
{
    ChosenPlan chosen{name.isEmpty(), std::nullopt, {}, general.priceMilliCent};
    for (const TariffPlan& plan : plans) {
        chosen.claimed << plan.match;
    }
    if (name.isEmpty() || name == GeneralPlanName) {
        return chosen;
    }
    // The first plan of a comment claims its periods, as the totals count them.
    QStringList matched;
    for (const TariffPlan& plan : plans) {
        if (plan.name == name && !matched.contains(plan.match)) {
            return {false, plan.match, {}, plan.settings.priceMilliCent};
        }
        matched << plan.match;
    }
    QStringList known{GeneralPlanName};
    for (const TariffPlan& plan : plans) {
        known << plan.name;
    }
    throw UnknownPlan(
        QStringLiteral("Unbekannter Tarif „%1“ (bekannt: %2).").arg(name, known.join(QStringLiteral(", "))));
}

// None (that is, every row) without a plan chosen or without plans of their own.
std::vector<int> rowsOf(const LogTable& table, const ChosenPlan& plan, bool anyPlans)
{
    std::vector<int> rows;
    if (plan.all || !anyPlans) {
        return rows;
    }
    // Row numbers are collected in ascending order, so the log's order is kept.
    for (int i = 0; i < table.size(); ++i) {
        if (plan.covers(table.text(i, CommentColumn))) {
            rows.push_back(i);
        }
    }
    return rows;
}

QByteArray report(const CommandLine::ReportOptions& options, const FileLocations& where,
                  MessageDisplay& messages)
{
    const LogFiles files(where, messages);
    const auto settings = StatistikSection::load(files.ini_file());
    const TariffSections::Read plans = TariffSections::load(files.ini_file());
    for (const QString& problem : settings.problems + plans.problems) {
        messages.message(problem);
    }
    // Chosen before the log is touched, so an unknown plan is reported even when there is no log
    // file.
    const ChosenPlan plan = choose(options.plan, settings.values, plans.plans);
    if (!PosixFile::exists(files.log_file())) {
        throw IoError(QStringLiteral("Die Logdatei %1 gibt es nicht.").arg(files.log_file()));
    }
    const LogTable table = LogTable::fromOwnedBytes(PosixFile::readAll(files.log_file()));
    // Bad lines do not stop the report: their number and the first error go to the messages, and
    // the rest is counted.
    if (const qsizetype bad = table.unconvertedCount(); bad > 0) {
        messages.message(
            QStringLiteral("%1 Zeilen der Logdatei sind keine gültigen Einträge und fehlen im Bericht: %2")
                .arg(bad)
                .arg(table.firstConversionError().value_or(QString())));
    }
    const VolumeIndex volumes = VolumeIndex::fromBytes(readIfThere(VolumeFiles(where).vol_file()));
    const ReportGroup group = groupOf(options.by);
    const std::vector<int> indices = rowsOf(table, plan, !plans.plans.empty());
    // An empty index list means every row further down. A chosen plan that covers no row has to
    // stop here with an empty report, or it would show the whole log.
    if (!plan.all && !plans.plans.empty() && indices.empty()) {
        return writeReport({}, group, options.format);
    }
    const std::vector<ReportRow> rows = groupRows(
        periodRows(table, indices, volumes, {options.from, options.to}, plan.priceMilliCent), group);
    return writeReport(rows, group, options.format);
}

} // namespace

// Returns 0 when the output was written, 1 when writing failed and UsageError for a ZvlError, such
// as an unknown plan or a missing log file.
int runReport(const CommandLine::ReportOptions& options, const FileLocations& where)
{
    StandardErrorMessages messages;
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
