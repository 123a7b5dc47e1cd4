#pragma once

#include <QByteArray>

#include <string>

// Whether a rewrite of the settings file keeps every line of it that says something: each
// setting, comment and section, and each line the reader could not make sense of. Spacing,
// blank lines and order do not count.
namespace SettingsLines {

bool keeps(const QByteArray& before, const std::string& after);

} // namespace SettingsLines
