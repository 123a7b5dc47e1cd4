#pragma once

#include "core/statistik/AllPcsFigures.h"
#include "db/DatabaseThread.h"

#include <QObject>

class LiveSettings;

// "Alle PCs": every PC's months from the table, with the database settings in force, over a
// connection of its own on a thread of its own, so that neither the window nor the periods on
// their way to the server wait for it. Its failures say the server's text and switch nothing off.
class AllPcsReader : public QObject
{
    Q_OBJECT

public:
    explicit AllPcsReader(LiveSettings& settings, QObject* parent = nullptr);

    // Whether the table has a column `host`: answered by `availability`.
    void probe();
    // The 24 months up to the one of `today`: answered by `loaded` or `failed`.
    void load(const QDate& today);
    // Until the answers so far have arrived, at most `timeoutMs`.
    bool waitForAnswers(int timeoutMs);

signals:
    void availability(bool hasHost);
    void loaded(const AllPcsFigures& figures);
    void failed(const QString& serverError);

private:
    DatabaseThread::Login login() const;

    LiveSettings& m_settings;
    DatabaseThread m_thread;
};

// Sums per PC and month from `from` on, which the index on `start` serves; the table name as one
// identifier.
QByteArray allPcsStatement(const QString& table, const QDate& from);
// The statement's rows as figures; a row that is none (no year, no month) is left out.
AllPcsFigures allPcsFigures(const QList<QList<QByteArray>>& rows);
