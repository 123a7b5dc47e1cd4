/*
 * Derives all three names from the application id: an id a.b.C gives the service a.b.C, the path
 * /a/b/C and the interface a.b.C.Status.
 */
#include "platform/status/StatusBusName.h"

#include "core/BuildInfo.h"

namespace StatusBusName {

const QString& service()
{
    static const QString name = QString::fromLatin1(BuildInfo::AppId);
    return name;
}

const QString& path()
{
    static const QString name =
        QLatin1Char('/') + QString(service()).replace(QLatin1Char('.'), QLatin1Char('/'));
    return name;
}

const QString& interface()
{
    static const QString name = service() + QStringLiteral(".Status");
    return name;
}

} // namespace StatusBusName
