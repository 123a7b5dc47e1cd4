#pragma once

#include "cli/CommandLine.h"
#include "core/FileLocations.h"

#include <QDBusConnection>

// `zvl status`: prints the status once, or with --follow each time what it shows changes, until
// SIGTERM or the reader of standard output is gone. Needs a QCoreApplication.
int runStatus(const CommandLine::StatusOptions& options, const FileLocations& where,
              const QDBusConnection& bus);
