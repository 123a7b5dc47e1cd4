#pragma once

#include "core/report/ReportRows.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A report as German spreadsheets open it by a double click: UTF-8 with a byte order mark, ";"
// between fields, CR LF, a decimal comma, dates as dd.MM.yyyy and a header line.
namespace ReportCsv {

QByteArray write(const std::vector<ReportRow>& rows, ReportGroup group);

// A text field as the file holds it: one a spreadsheet would take for a formula is given a
// leading apostrophe, and a field with a separator, a quote or a line end is quoted.
QString field(const QString& text);
// Cent with a decimal comma, "12,34".
QString euros(qint64 milliCent);

} // namespace ReportCsv
