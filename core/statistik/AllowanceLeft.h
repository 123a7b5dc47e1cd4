#pragma once

#include <QString>

// What is left of a month's allowance ("12:00:00"), or by how much it is exceeded
// ("überschritten um 12:47:44"); "00:00:00" only when exactly used up.
QString timeLeftText(qint64 allowanceSeconds, qint64 usedSeconds);
