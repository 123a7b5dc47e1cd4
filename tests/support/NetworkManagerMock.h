#pragma once

#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// python3-dbusmock's NetworkManager template on a bus, driven as NetworkManager would change.
// Calls that fail make the test fail through QTest's message handler (qWarning is fatal there).
class NetworkManagerMock
{
public:
    static constexpr uint Activating = 1;
    static constexpr uint Activated = 2;
    static constexpr uint Deactivating = 3;

    explicit NetworkManagerMock(QString busAddress);
    ~NetworkManagerMock();
    NetworkManagerMock(const NetworkManagerMock&) = delete;
    NetworkManagerMock& operator=(const NetworkManagerMock&) = delete;

    // Starts the template and waits until it owns NetworkManager's name.
    bool start();
    // Ends it; its name leaves the bus.
    void stop();
    QString errorText() const { return m_error; }

    // A device whose interface is `interface`, with `ipInterface` the one that carries IP.
    QString addDevice(const QString& name, const QString& interface, const QString& ipInterface);
    // A saved connection; `extra` holds settings sections beside "connection".
    QString addConnection(const QString& id, const QString& type, const QString& uuid,
                          const QMap<QString, QVariantMap>& extra = {});
    // The connection activated on the devices; returns the active connection's path.
    QString activate(const QString& connection, const QStringList& devices, uint state = Activated);
    // The active connection's State property and its StateChanged signal.
    void setState(const QString& active, uint state);
    // The active connection ends and leaves the list.
    void deactivate(const QString& active, const QString& device);
    // DeactivateConnection answers with the error `name` and `text`, as when the user may not.
    void refuseDeactivation(const QString& name, const QString& text);
    // An active connection with exactly these properties, added to the list as it is.
    QString addRawActiveConnection(const QString& name, const QVariantMap& properties);
    // A property of any object set and announced (PropertiesChanged).
    void setProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value);
    void emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QString& signature, const QVariantList& args);

private:
    QDBusMessage callMock(const QString& path, const QString& method, const QVariantList& args);

    QString m_address;
    QDBusConnection m_bus;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

// Owns NetworkManager's name on a bus and never answers a call, as a hung service would.
class SilentService
{
public:
    explicit SilentService(const QString& busAddress);
    ~SilentService();
    bool isRunning() const { return m_running; }
    QString errorText() const { return m_error; }

private:
    QProcess m_process;
    bool m_running = false;
    QString m_error;
};
