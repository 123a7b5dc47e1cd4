#include "platform/status/StatusBusClient.h"

#include "core/status/StatusProperties.h"
#include "platform/status/StatusBusName.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

std::optional<StatusState> askRunningProgram(const QDBusConnection& bus, const QString& logFile,
                                             int timeoutMs)
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(StatusBusName::service())) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(StatusBusName::service(), StatusBusName::path(),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << StatusBusName::interface();
    const QDBusReply<QVariantMap> reply = bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) {
        return std::nullopt;
    }
    const QVariantMap properties = reply.value();
    // A program of this user's for another log (another portable copy) is not this one's.
    if (QFileInfo(StatusProperties::logFileOf(properties)).absoluteFilePath() !=
        QFileInfo(logFile).absoluteFilePath()) {
        return std::nullopt;
    }
    return StatusProperties::toState(properties);
}
