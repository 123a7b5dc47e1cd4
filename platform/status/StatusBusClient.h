#pragma once

#include "core/status/StatusState.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

// Asks the running program for its status over the session bus; nothing when no program runs
// for this log, or it did not answer within `timeoutMs`.
std::optional<StatusState> askRunningProgram(const QDBusConnection& bus, const QString& logFile,
                                             int timeoutMs = 2000);
