#pragma once

#include <QIcon>

// One of the program's built-in icons by its resource name: MAINICON (the program's own),
// Z_AKTIV (timing), Z_NICHT_AKTIV (idle).
QIcon programIcon(const char* resourceName);
