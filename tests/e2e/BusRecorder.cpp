/*
 * Runs dbus-monitor as a child process and answers questions about the calls it printed. start()
 * has to succeed first. Each query then goes through text(), which adds new output to m_text, and
 * messages(), which cuts the whole text into messages again, before filtering them. Nothing is
 * ever dropped from m_text, so results cover the whole recording.
 */
#include "tests/e2e/BusRecorder.h"

#include "tests/e2e/Command.h"

#include <QMap>
#include <QRegularExpression>

BusRecorder::~BusRecorder()
{
    m_monitor.kill();
    m_monitor.waitForFinished(5000);
}

QString BusRecorder::start(const QString& busAddress)
{
    // Must come before start(): the modifier runs in the child before dbus-monitor is executed.
    dieWithTest(m_monitor);
    m_monitor.setProcessChannelMode(QProcess::MergedChannels);
    m_monitor.start(QStringLiteral("dbus-monitor"),
                    {QStringLiteral("--address"), busAddress,
                     QStringLiteral("type='method_call',interface='com.canonical.dbusmenu'"),
                     QStringLiteral("type='method_call',interface='org.freedesktop.Notifications'")});
    if (!m_monitor.waitForStarted(10000)) {
        return QStringLiteral("dbus-monitor does not start (Debian package dbus-bin): ") +
               m_monitor.errorString();
    }
    // It prints its own NameAcquired first: from then on it sees every call.
    if (!waitUntil([this] { return text().contains("NameAcquired"); }, 10000)) {
        return QStringLiteral("dbus-monitor does not become a monitor: ") + QString::fromLocal8Bit(text());
    }
    return {};
}

QByteArray BusRecorder::text()
{
    // What the monitor wrote since the last look, also when no event loop ran in between.
    while (m_monitor.waitForReadyRead(100)) {
        m_text += m_monitor.readAll();
    }
    // Takes what was already buffered, which waitForReadyRead() does not report as new. The loop
    // above ends after 100 ms without output.
    m_text += m_monitor.readAll();
    return m_text;
}

QList<QByteArray> BusRecorder::messages()
{
    QList<QByteArray> found;
    for (const QByteArray& line : text().split('\n')) {
        const bool header = line.startsWith("method call") || line.startsWith("signal") ||
                            line.startsWith("method return") || line.startsWith("error");
        // Argument lines carry no header and join the message before them. The first line opens an
        // entry whatever it holds, so last() has one to work on.
        if (header || found.isEmpty()) {
            found.append(line);
        } else {
            found.last() += '\n' + line;
        }
    }
    return found;
}

QStringList BusRecorder::menuCalls()
{
    static const QRegularExpression member(
        QStringLiteral("interface=com\\.canonical\\.dbusmenu; member=(\\w+)"));
    QStringList calls;
    for (const QByteArray& message : messages()) {
        const QRegularExpressionMatch m = member.match(QString::fromLatin1(message));
        if (message.startsWith("method call") && m.hasMatch()) {
            calls << m.captured(1);
        }
    }
    return calls;
}

QString BusRecorder::menuCallsSummary()
{
    // The map sorts by name, not by call order: Event, AboutToShow, Event gives "AboutToShow ×1,
    // Event ×2".
    QMap<QString, int> counts;
    for (const QString& call : menuCalls()) {
        ++counts[call];
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
    }
    return parts.join(QStringLiteral(", "));
}

QList<QByteArray> BusRecorder::notifyCalls(int waitMs)
{
    if (waitMs > 0) {
        waitUntil([&] { return !notifies(true).isEmpty(); }, waitMs);
    }
    return notifies(true);
}

QList<QByteArray> BusRecorder::forwardedNotifyCalls()
{
    return notifies(false);
}

QList<QByteArray> BusRecorder::notifies(bool toServiceName)
{
    QList<QByteArray> calls;
    for (const QByteArray& message : messages()) {
        // The space after the destination ends the name, so a longer one does not match. With
        // false, calls to any other destination are kept.
        if (message.startsWith("method call") &&
            message.contains("interface=org.freedesktop.Notifications; member=Notify") &&
            message.contains("destination=org.freedesktop.Notifications ") == toServiceName) {
            calls << message;
        }
    }
    return calls;
}
