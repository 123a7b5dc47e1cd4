#pragma once

#include "cli/CommandLine.h"
#include "core/FileLocations.h"

// `zvl report`: the log's periods in a range, or their sums per day or month, as CSV or JSON on
// standard output. Writes no file.
int runReport(const CommandLine::ReportOptions& options, const FileLocations& where);
