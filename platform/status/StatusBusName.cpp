#include "platform/status/StatusBusName.h"

#include "core/BuildInfo.h"

namespace StatusBusName {

QString service()
{
    return QString::fromLatin1(BuildInfo::AppId);
}

QString path()
{
    return QLatin1Char('/') + service().replace(QLatin1Char('.'), QLatin1Char('/'));
}

QString interface()
{
    return service() + QStringLiteral(".Status");
}

} // namespace StatusBusName
