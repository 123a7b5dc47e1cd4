#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Info": the program's name, version and purpose, and credits for what it is built on.
// Made at its first showing and shown modeless from the menu.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The lines of memoAbout.
    static QStringList aboutLines();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void FormShow();
    void OKButtonClick();

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* labelHomepage = nullptr;
    QPlainTextEdit* memoAbout = nullptr;
    QPushButton* OKButton = nullptr;
};
