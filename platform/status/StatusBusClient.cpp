/*
 * Keeps a local copy of another process's status, filled by one blocking GetAll and then patched
 * from PropertiesChanged. status() drives it: a read is made only while m_known is Nothing, and a
 * change of the name's owner or an invalidated property brings that state back. The signals arrive
 * through the event loop, so the copy follows the program only while the caller lets that loop
 * run.
 */
#include "platform/status/StatusBusClient.h"

#include "core/status/StatusProperties.h"
#include "platform/status/StatusBusName.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

#include <utility>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

StatusBusClient::StatusBusClient(QDBusConnection bus, QString logFile, int timeoutMs, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_logFile(std::move(logFile)), m_timeoutMs(timeoutMs),
      m_owner(StatusBusName::service(), m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusBusClient::ownerChanged);
    // Listening before the first read, so that no change falls between the two.
    m_bus.connect(StatusBusName::service(), StatusBusName::path(), PropertiesInterface,
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

std::optional<StatusState> StatusBusClient::status()
{
    // A failed read leaves Nothing, so the next call tries again; OtherLog stays until the name
    // changes hands.
    if (m_known == Known::Nothing) {
        readAll();
    }
    if (m_known != Known::Properties) {
        return std::nullopt;
    }
    return StatusProperties::toState(m_properties);
}

void StatusBusClient::readAll()
{
    // interface() is null without a connection, hence the order. Asking for the owner first also
    // keeps the call from making the bus start a service.
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(StatusBusName::service())) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(StatusBusName::service(), StatusBusName::path(),
                                                       PropertiesInterface, QStringLiteral("GetAll"));
    call << StatusBusName::interface();
    const QDBusReply<QVariantMap> reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (!reply.isValid()) {
        return;
    }
    // A program of this user's for another log (another portable copy) is not this one's.
    if (QFileInfo(StatusProperties::logFileOf(reply.value())).absoluteFilePath() !=
        QFileInfo(m_logFile).absoluteFilePath()) {
        m_known = Known::OtherLog;
        return;
    }
    m_properties = reply.value();
    m_known = Known::Properties;
}

void StatusBusClient::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated)
{
    // Changes alone would make an incomplete map, so they count only on top of a full read.
    if (m_known != Known::Properties || interface != StatusBusName::interface()) {
        return;
    }
    // Invalidated properties come without their values; only a new GetAll can supply them.
    if (!invalidated.isEmpty()) {
        m_known = Known::Nothing;
        return;
    }
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        m_properties.insert(it.key(), it.value());
    }
}

void StatusBusClient::ownerChanged()
{
    // OtherLog is forgotten too, as the new owner may write this log.
    m_known = Known::Nothing;
    m_properties.clear();
}
