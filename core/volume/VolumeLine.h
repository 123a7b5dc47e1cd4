#pragma once

#include "core/volume/Volume.h"

#include <QString>
#include <QStringView>

#include <optional>

// One period's volume as a line of the volume file: Datum;Startzeit;Empfangen;Gesendet. Datum and
// Startzeit are the texts of the period's log line, which pair the two; the bytes are whole and
// decimal.
struct VolumeLine
{
    QString Datum;
    QString Startzeit;
    Volume volume;

    // The line without its CR LF.
    QString toLine() const;
    // Nothing for a line that is not of this form (a byte count that is no whole number, or
    // fields missing).
    static std::optional<VolumeLine> fromLine(QStringView line);
    bool operator==(const VolumeLine&) const = default;
};

// Why a line of the volume file is no such line, as the standard error report shows it.
QString badVolumeLineText(QStringView line);
