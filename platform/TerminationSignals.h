#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (logging out, shutting down, Ctrl+C) as a Qt signal, delivered in the event
// loop: the handler itself only writes a byte to a socket pair.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
