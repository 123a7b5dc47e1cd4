#pragma once

#include "core/status/StatusState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The forms `zvl status` prints, each without its last line end.
namespace StatusFormats {

inline constexpr int JsonVersion = 1;
// i3blocks' exit status for an urgent block: the allowance is used up.
inline constexpr int I3blocksUrgent = 33;

QJsonObject jsonObject(const StatusState& state);
QByteArray json(const StatusState& state);
// The inverse, for the state read back from the running program; nothing for a foreign object.
std::optional<StatusState> fromJson(const QJsonObject& object);

// Several lines in German, for a terminal.
QString text(const StatusState& state);
// The line waybar's custom module takes with "return-type": "json".
QByteArray waybar(const StatusState& state);
// Full text, short text and colour, one a line.
QString i3blocks(const StatusState& state);
QString polybar(const StatusState& state);

// "00:12:34": the running period while online, else today's time.
QString shortText(const StatusState& state);
// The four clocks and the plan's figures, one a line.
QString tooltip(const StatusState& state);
QString levelName(StatusLevel level);

} // namespace StatusFormats
