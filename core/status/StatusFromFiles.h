#pragma once

#include "core/FileLocations.h"
#include "core/MessageDisplay.h"
#include "core/TextConversions.h"
#include "core/statistik/StatistikSettings.h"
#include "core/status/StatusState.h"

#include <QDateTime>

// The status while no program runs: the log and the volume file, with what their checkpoints
// still hold (a period the next start moves into them), read as the program reads them. Raises
// IoError for a file that cannot be read; bad lines go to `messages`, as the program reports them.
StatusState statusFromFiles(const FileLocations& where, const StatistikSettings& settings,
                            const QDateTime& now, MessageDisplay& messages,
                            const QString& dateFormat = systemDateFormat());
