#pragma once

#include "core/report/ReportRows.h"

#include <QByteArray>

#include <vector>

// A report as an object with `version` and its rows in `periods`, moments as ISO 8601 local
// date-times.
namespace ReportJson {

inline constexpr int Version = 1;

QByteArray write(const std::vector<ReportRow>& rows, ReportGroup group);

} // namespace ReportJson
