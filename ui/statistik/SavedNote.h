#pragma once

#include <QLabel>

class QTimer;

// "Gespeichert" beside the button that saved, for a few seconds: the sign that it did.
class SavedNote : public QLabel
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 3000;

    explicit SavedNote(QWidget* parent = nullptr);
    void flash();

private:
    QTimer* m_timer;
};
