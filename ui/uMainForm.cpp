/*
 * Ties the main window and the notification-area icon to the recorder. The constructor makes the
 * menu and the icon, while the clocks and buttons wait for the first show, so code that touches
 * them has to allow for null pointers. Button clicks go to the recorder, whose timingChanged and
 * ticked signals come back to set the buttons, the icon and the clock texts. Closing runs in a
 * fixed order: closing, the recorder's shutdown, closed. m_standingIn remembers that the window is
 * up only for want of a notification area.
 */
#include "ui/uMainForm.h"

#include "core/BuildInfo.h"
#include "core/ErrorReport.h"
#include "core/TextConversions.h"
#include "core/recording/Recorder.h"
#include "platform/tray/NotificationIcon.h"
#include "ui/NoTaskbarEntry.h"
#include "ui/ProgramIcons.h"
#include "ui/WindowDirectory.h"
#include "ui/WindowLook.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <utility>

namespace {

// What a clock shows until writeClocks first sets it; the three sum clocks keep it for as long as
// the ticks carry no sums.
const QString Zero = QStringLiteral("00:00:00");

// Courier-shaped faces first: their digits are short enough for the 33-pixel panel at 48 pixels.
QFont clockFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes last in the list, as the fallback when none of the named faces
    // is installed.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Nimbus Mono PS"), QStringLiteral("Nimbus Mono L"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(48);
    font.setBold(true);
    return font;
}

QWidget* createPanel(QWidget* parent, const char* name, const QRect& place)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(place);
    return panel;
}

} // namespace

// The recorder and the icon are held by reference and must outlive the window. The menu has to
// exist before FormCreate hands it to the icon, and the signals are connected before the icon is
// added, so that nothing it reports from then on is missed.
TMainForm::TMainForm(Recorder& recorder, MessageDisplay& messages, NotificationIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_recorder(recorder), m_messages(messages), m_icon(icon)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("zvl - Zorvel"));
    // The three strips add up to this height: Panel1 from 0 to 70, pJetzt from 70 to 103 and
    // Panel3 from 103 to 173. Changing one means moving those below it and this size.
    setFixedSize(342, 173);
    move(200, 108);
    createMenu();
    createMenuKeys();

    connect(&m_recorder, &Recorder::timingChanged, this, &TMainForm::showTiming);
    connect(&m_recorder, &Recorder::ticked, this, &TMainForm::update_display);
    connect(&m_icon, &NotificationIcon::leftClicked, this, &TMainForm::trayLeftClick);
    connect(&m_icon, &NotificationIcon::rightClicked, this, &TMainForm::trayRightClick);
    connect(&m_icon, &NotificationIcon::areaChanged, this, &TMainForm::trayAreaChanged);

    FormCreate();
}

// The icon was given PopupMenu1, which is a child of this window and is deleted with it, so the
// icon goes first, while the menu still exists.
TMainForm::~TMainForm()
{
    FormDestroy();
}

// The window's font and its growth ask the font database, the first lookup of the run.
void TMainForm::createContents()
{
    // Panel1 doubles as the mark that the contents are made; later shows return here and keep the
    // same controls.
    if (Panel1 != nullptr) {
        return;
    }
    useWindowFont(this);
    createClocks();
    createButtons();
    growLayout(this, windowGrowth());
    // showTiming skips buttons that do not exist yet, so a period started before the first show
    // has to be read from the recorder here.
    const bool running = m_recorder.state().Running;
    btnStart->setEnabled(!running);
    btnStopp->setEnabled(running);
}

// Both show() and hide() come through here. The contents are made before the base class shows the
// window, so the first paint already has them; hiding makes nothing.
void TMainForm::setVisible(bool visible)
{
    if (visible) {
        createContents();
    }
    QWidget::setVisible(visible);
}

void TMainForm::showCurrentState()
{
    createContents();
    // This is reached from showEvent, and an exception must not travel on into Qt's event loop.
    runReported(m_messages, [this] { writeClocks(m_recorder.snapshot()); });
}

void TMainForm::createClocks()
{
    Panel1 = createPanel(this, "Panel1", QRect(0, 0, 342, 70));
    // The boxes are 100 wide at x 16, 120 and 224, which leaves 4 pixels between neighbours.
    const auto addBox = [this](const char* name, const QString& title, int x) {
        auto* box = new QGroupBox(title, Panel1);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(x, 0, 100, 49);
        return box;
    };
    pTag = createClock(addBox("GroupBox1", QStringLiteral("Heute"), 16), "pTag", QRect(8, 16, 89, 25),
                       QStringLiteral("Stoppuhr von Heute"));
    pMonat = createClock(addBox("GroupBox2", QStringLiteral("akt. Monat"), 120), "pMonat",
                         QRect(13, 16, 76, 25), QStringLiteral("Stoppuhr von diesem Monat"));
    pGesamt = createClock(addBox("GroupBox3", QStringLiteral("Gesamt"), 224), "pGesamt", QRect(8, 16, 84, 25),
                          QStringLiteral("Stoppuhr gesamt"));

    pJetzt = new QLabel(Zero, this);
    pJetzt->setObjectName(QStringLiteral("pJetzt"));
    pJetzt->setGeometry(0, 70, 342, 33);
    pJetzt->setAlignment(Qt::AlignCenter);
    pJetzt->setToolTip(QStringLiteral("Stoppuhr jetzt"));
    pJetzt->setFont(clockFont());
}

QLabel* TMainForm::createClock(QGroupBox* box, const char* name, const QRect& place, const QString& hint)
{
    auto* clock = new QLabel(Zero, box);
    clock->setObjectName(QLatin1String(name));
    clock->setGeometry(place);
    clock->setAlignment(Qt::AlignCenter);
    clock->setToolTip(hint);
    return clock;
}

void TMainForm::createButtons()
{
    Panel3 = createPanel(this, "Panel3", QRect(0, 103, 342, 70));
    btnStart = new QPushButton(QStringLiteral("Start"), Panel3);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setGeometry(32, 24, 75, 25);
    connect(btnStart, &QPushButton::clicked, this, &TMainForm::btnStartClick);

    btnStopp = new QPushButton(QStringLiteral("Stopp"), Panel3);
    btnStopp->setObjectName(QStringLiteral("btnStopp"));
    btnStopp->setGeometry(232, 24, 75, 25);
    connect(btnStopp, &QPushButton::clicked, this, &TMainForm::btnStoppClick);
    // Timing disables one button and idling the other, so both need the filter.
    for (QPushButton* button : {btnStart, btnStopp}) {
        button->installEventFilter(this);
    }
}

void TMainForm::createMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    addMenuEntry("Info1", QStringLiteral("&Info..."), &TMainForm::Info1Click);
    addMenuEntry("LogdateiBetrachter1", QStringLiteral("&Logdatei-Betrachter"),
                 &TMainForm::LogdateiBetrachter1Click);
    addMenuEntry("Statistik1", QStringLiteral("&Statistik..."), &TMainForm::Statistik1Click);
    addMenuEntry("MySQLPropertiesItem", QStringLiteral("&MySQL-Eigenschaften"),
                 &TMainForm::MySQLPropertiesItemClick);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    addMenuEntry("Beenden1", QStringLiteral("&Beenden"), &TMainForm::Beenden1Click);
}

// The menu key and Shift+F10, wherever the focus is in the window; Qt makes a context menu event
// of the menu key on some platforms only, and of Shift+F10 on none.
void TMainForm::createMenuKeys()
{
    auto* keys = new QShortcut(this);
    keys->setObjectName(QStringLiteral("MenuKeys"));
    keys->setKeys({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    connect(keys, &QShortcut::activated, this, [this] {
        // The menu opens at the centre of the widget with the focus, or of the whole window when
        // none has it.
        const QWidget* focus = focusWidget() != nullptr ? focusWidget() : this;
        PopupMenu1->popup(focus->mapToGlobal(focus->rect().center()));
    });
}

QAction* TMainForm::addMenuEntry(const char* name, const QString& text, void (TMainForm::*handler)())
{
    QAction* entry = PopupMenu1->addAction(text);
    entry->setObjectName(QLatin1String(name));
    connect(entry, &QAction::triggered, this, handler);
    return entry;
}

// Runs once, from the constructor. The icon starts with the inactive picture, and showTiming
// changes it when the recorder reports a change.
void TMainForm::FormCreate()
{
    IconActive = programIcon("Z_AKTIV");
    IconInactive = programIcon("Z_NICHT_AKTIV");
    m_icon.setContextMenu(PopupMenu1);
    const QString name = QLatin1String(BuildInfo::ProductName);
    // The tip keeps a space on either side, as the tray always showed it.
    m_icon.add(IconInactive, QLatin1Char(' ') + name + QLatin1Char(' '), name);
}

void TMainForm::FormShow()
{
    keepOffTaskbar(this);
    showCurrentState();
}

void TMainForm::FormClose()
{
    m_recorder.shutdown();
}

void TMainForm::FormDestroy()
{
    m_icon.remove();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, not from a show() in the program, and
    // needs no refresh here.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// The order matters to main: on closing it sends messages to standard error, so those of the
// shutdown go there too, and on closed it quits the loop. Quitting with the last window is
// switched off, so without closed the program would run on.
void TMainForm::closeEvent(QCloseEvent* event)
{
    emit closing();
    FormClose();
    event->accept();
    emit closed();
}

// Minimizing hides the window instead: it lives in the notification area, not the taskbar.
void TMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Other state changes, such as activation of full screen, send the same event type, hence the
    // second test.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        hide();
    }
}

void TMainForm::bringToFront()
{
    // A window brought up this way belongs to the user, so a returning notification area must not
    // hide it.
    m_standingIn = false;
    bringUp(this);
}

// The icon's own menu: where no notification area is, the window is the only way to it.
void TMainForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

// A disabled button (Start while timing, Stopp while idle) takes no click, and under KWin the
// right click on it never became the window's context menu event.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    // Only a right press on a disabled button is taken and swallowed; everything else goes the
    // normal way.
    if (button != nullptr && !button->isEnabled() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        PopupMenu1->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::btnStartClick()
{
    m_recorder.start();
}

void TMainForm::btnStoppClick()
{
    m_recorder.stop();
}

// Neither closing nor closed is emitted here, so the caller does what their listeners would: main
// switches the messages to standard error before calling.
void TMainForm::closeWithoutDisplay()
{
    // Nothing may be drawn any more.
    disconnect(&m_recorder, nullptr, this, nullptr);
    FormClose();
}

void TMainForm::showTiming(bool running)
{
    // createButtons makes both buttons together, so one test covers them. The icon follows even
    // when the window was never shown.
    if (btnStart != nullptr) {
        btnStart->setEnabled(!running);
        btnStopp->setEnabled(running);
    }
    m_icon.setIcon(running ? IconActive : IconInactive);
}

// A hidden window's labels are brought up to date when it is shown (FormShow).
void TMainForm::update_display(const RecorderTick& tick)
{
    // The test also protects the label pointers: a visible window has been through setVisible,
    // which made them.
    if (isVisible()) {
        writeClocks(tick);
    }
}

void TMainForm::writeClocks(const RecorderTick& tick)
{
    const StopwatchState& s = tick.state;
    pJetzt->setText(durationText(s.Elapsed));
    // Without sums only pJetzt moves on; the other three keep their last text.
    if (!tick.sums) {
        return;
    }
    // The running period is added on top of each sum. With two hours for today and a quarter of an
    // hour running, pTag shows two and a quarter hours. When idle nothing is added, though pJetzt
    // still shows Elapsed.
    const DateTime running = s.Running ? s.Elapsed : 0;
    pTag->setText(durationText(tick.sums->today + running));
    pMonat->setText(durationText(tick.sums->month + running));
    pGesamt->setText(durationText(tick.sums->total + running));
}

void TMainForm::trayLeftClick()
{
    // Visible here includes a window covered by others, so the click hides that one too instead of
    // raising it.
    if (isVisible()) {
        hide();
    } else {
        bringToFront();
    }
}

void TMainForm::trayRightClick(const QPoint& cursorPos)
{
    PopupMenu1->popup(cursorPos);
}

void TMainForm::standInForIcon()
{
    // A window the user brought up stays theirs.
    if (isVisible()) {
        return;
    }
    bringToFront();
    // Set after bringToFront, which clears the flag.
    m_standingIn = true;
}

// With the last notification area gone, the window is the only way left to the program.
void TMainForm::trayAreaChanged()
{
    if (m_icon.area() == NotificationIcon::Area::None) {
        standInForIcon();
    } else if (std::exchange(m_standingIn, false) && isVisible()) {
        hide();
    }
}

void TMainForm::Beenden1Click()
{
    // Goes through closeEvent like the title bar's button, also when the window is hidden.
    close();
}

void TMainForm::Info1Click()
{
    showWindow(QStringLiteral("info"));
}

void TMainForm::LogdateiBetrachter1Click()
{
    showWindow(QStringLiteral("logview"));
}

void TMainForm::Statistik1Click()
{
    showWindow(QStringLiteral("statistik"));
}

void TMainForm::MySQLPropertiesItemClick()
{
    showWindow(QStringLiteral("mysql"));
}

// The names must match those main registers in the directory. Until setWindows is called the
// entries do nothing.
void TMainForm::showWindow(const QString& name)
{
    if (m_windows != nullptr) {
        m_windows->show(name);
    }
}
