#pragma once

#include <QString>

// A count as German readers write it, with a full stop between the thousands: "4.606", "72.002".
// The clocks ("4569:46:50") are durations, not counts, and keep their form.
QString countText(qint64 count);
