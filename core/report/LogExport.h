#pragma once

#include "core/logview/LogTable.h"

#include <QString>

#include <optional>
#include <vector>

// The log viewer's rows as the report's CSV: `rows` in the order shown (all of them when empty),
// each with its volume from the volume file beside the log.
QByteArray exportCsv(const LogTable& table, const std::vector<int>& rows, const QString& logPath,
                     std::optional<qint64> priceMilliCent);
// Writes it whole to `path` (replaced atomically). Raises IoError.
void writeExport(const QString& path, const QByteArray& csv);
