/*
 * Shows a word on flash() and blanks it again by a single-shot timer.
 */
#include "ui/statistik/SavedNote.h"

#include <QTimer>

SavedNote::SavedNote(QWidget* parent)
    : QLabel(QStringLiteral("Gespeichert"), parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("labelGespeichert"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(ShownMs);
    connect(m_timer, &QTimer::timeout, this, [this] { setText(QString()); });
    // Empty, not hidden: the buttons beside it keep their places.
    setText(QString());
    // The width is reserved for the word, as an empty label would otherwise shrink.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Gespeichert")));
}

void SavedNote::flash()
{
    setText(QStringLiteral("Gespeichert"));
    // Starting a running timer restarts it, so a second flash gets its full time.
    m_timer->start();
}
