#include "ui/ProgramIcons.h"

#include <QString>

// The files keep their ending: without one, Qt asks the MIME database what each file is, at every
// start and before the icon shows.
QIcon programIcon(const char* resourceName)
{
    return QIcon(QStringLiteral(":/icons/") + QLatin1String(resourceName) + QStringLiteral(".svg"));
}
