#pragma once

#include <QIcon>
#include <QWidget>

class NotificationIcon;
class Recorder;
struct RecorderTick;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class MessageDisplay;
class WindowDirectory;

// The main window: four clocks and Start and Stopp over the recorder, the notification-area icon
// with its menu, which a right click in the window (or the menu key, or Shift+F10) opens too, for
// desktops without a notification area. Hidden most of the time; closing it ends the program.
// Its clocks and buttons are made when it is first shown (the program starts in the tray, and
// their fonts cost more than the icon), and written only while it is shown.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    TMainForm(Recorder& recorder, MessageDisplay& messages, NotificationIcon& icon,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // Where the menu's entries bring up their windows; an entry whose window the directory lacks
    // does nothing.
    void setWindows(const WindowDirectory* windows) { m_windows = windows; }

    // Shown, in front, with the focus.
    void bringToFront();
    // Shown because no notification area is there; it goes back to the icon when one comes (at
    // login the panel comes up after the autostarted program).
    void standInForIcon();
    // The display is gone and the program ends at once: the shutdown of a close, without a window.
    void closeWithoutDisplay();

    // "Start" enabled exactly when idle, "Stopp" when timing; the icon to match.
    void showTiming(bool running);
    // The clocks after a tick; nothing while the window is hidden.
    void update_display(const RecorderTick& tick);
    // The clocks and buttons as the recorder has them now, made first where not yet: what showing
    // the window does before it is drawn.
    void showCurrentState();

    void setVisible(bool visible) override;

    void btnStartClick();
    void btnStoppClick();

signals:
    // The window is about to close: the program is ending.
    void closing();
    // The window has closed after the shutdown: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createContents();
    void writeClocks(const RecorderTick& tick);
    void createClocks();
    QLabel* createClock(QGroupBox* box, const char* name, const QRect& place, const QString& hint);
    void createButtons();
    void createMenu();
    void createMenuKeys();
    QAction* addMenuEntry(const char* name, const QString& text, void (TMainForm::*handler)());

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void trayLeftClick();
    void trayRightClick(const QPoint& cursorPos);
    void trayAreaChanged();
    void Beenden1Click();
    void Info1Click();
    void LogdateiBetrachter1Click();
    void Statistik1Click();
    void MySQLPropertiesItemClick();
    void showWindow(const QString& name);

    Recorder& m_recorder;
    MessageDisplay& m_messages;
    NotificationIcon& m_icon;

    QIcon IconInactive;
    QIcon IconActive;

    const WindowDirectory* m_windows = nullptr;
    bool m_standingIn = false;

    QWidget* Panel1 = nullptr;
    QLabel* pTag = nullptr;
    QLabel* pMonat = nullptr;
    QLabel* pGesamt = nullptr;
    QLabel* pJetzt = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStopp = nullptr;
    QMenu* PopupMenu1 = nullptr;
};
