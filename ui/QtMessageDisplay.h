#pragma once

#include "core/MessageDisplay.h"

#include <QHash>
#include <QPointer>

class QMessageBox;

// The program's own boxes: captioned "Zorvel", the text and one "OK" button. A box about what a
// shown window shows belongs to that window; the others have no parent window, since the main
// window is hidden most of the time.
//
// Boxes are modeless and return at once: a box running its own loop inside the timer's tick would
// keep that timer from firing until it is closed, and with it the clock, the link watch and the
// checkpoints. A text already shown in an open box is not shown a second time.
class QtMessageDisplay : public MessageDisplay
{
public:
    QtMessageDisplay() = default;
    ~QtMessageDisplay() override;
    QtMessageDisplay(const QtMessageDisplay&) = delete;
    QtMessageDisplay& operator=(const QtMessageDisplay&) = delete;

    void message(const QString& text) override;
    // The standard error report: the same box with the error symbol.
    void error(const QString& text) override;
    void messageAbout(QObject* window, const QString& text) override;
    void errorAbout(QObject* window, const QString& text) override;

    // From now on the program is ending and no one would see a box: texts go to standard error.
    void toStandardError() { m_ending = true; }

private:
    void show(int icon, const QString& text, QObject* about = nullptr);

    QHash<QString, QPointer<QMessageBox>> m_open;
    bool m_ending = false;
};
