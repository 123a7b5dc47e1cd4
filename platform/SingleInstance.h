#pragma once

#include "core/UniqueFd.h"

#include <QObject>
#include <QString>

class QLocalServer;

// One program per log. The first start for a log holds a lock and listens; a later start finds the
// lock taken, asks the running one to bring up its main window and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& logPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other program runs for this log; this one then answers later starts.
    bool claim();
    // For a later start: false when the running one could not be reached within the time.
    bool askRunningToShow(int timeoutMs = 5000);

    // Where a running program for this log listens.
    static QString serverName(const QString& logPath);

signals:
    void showRequested();

private:
    bool takeLock();
    void readRequest();

    QString m_name;
    QByteArray m_lockPath;
    UniqueFd m_lock;
    QLocalServer* m_server = nullptr;
};
