/*
 * Shows the live database settings in a dialog and sends every edit straight back to them.
 * showSettings fills the controls with m_showing set, and takeEdit returns the whole set of values
 * whenever the user changes one. OK checks the input, writes the file and connects, while
 * Abbrechen loads the file again to undo edits that are already in force. The layout is measured
 * from the font and the note's text, so showNote places everything anew when the number of waiting
 * periods changes the note.
 */
#include "ui/uMySQLProperties.h"

#include "core/ErrorReport.h"
#include "db/DatabaseConnection.h"
#include "settings/LiveSettings.h"
#include "ui/NoTaskbarEntry.h"
#include "ui/WindowLook.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>

#include <algorithm>

namespace {

const QString ServerAndDatabaseNeeded =
    QStringLiteral("Es muss mindestens ein MySQL-Server und eine Datenbank angegeben werden!");

// The line breaks are fixed here, as Memo1 does not wrap; placeNote measures the longest line to
// find the width. SeveralPcsNote is appended as it is, its leading breaks giving the blank line
// between the two.
const QString Note = QStringLiteral("Hinweis:\n"
                                    "\n"
                                    "Die Tabelle muss folgende Spalten besitzen:\n"
                                    "\"start\" (DATETIME), \"end\" (DATETIME) \n"
                                    "und \"comment\" (TEXT oder VARCHAR)");

// For several PCs on one server: what fills the extra columns, and the keys that serve them.
const QString SeveralPcsNote = QStringLiteral("\n\n"
                                              "Für mehrere PCs empfohlen, zusätzlich:\n"
                                              "\"host\" (VARCHAR(64)), \"received\" und\n"
                                              "\"sent\" (BIGINT), INDEX (start) und\n"
                                              "UNIQUE KEY (host, start)");

// Designed pixels, before placeControls grows them with the font: the fields reach from 104 to
// 305.
constexpr int FieldLeft = 104;
constexpr int FieldWidth = 201;
constexpr int RowHeight = 21;

// The parent owns the widget, so the plain pointers kept in the class are never deleted by hand.
template <typename W> W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A tick box keeps its place; it grows when the desktop's font needs more than its size.
void placeCheckBox(QCheckBox* box, int x, int y, int width, int height)
{
    const QSize hint = box->sizeHint();
    box->setGeometry(x, y, std::max(width, hint.width()), std::max(height, hint.height()));
}

// The note keeps its right edge and its top; it grows to the left and down until every line shows
// unwrapped, as a wide desktop font would otherwise break "besitzen:" onto a sixth line.
void placeNote(QPlainTextEdit* memo, int x, int y, int width, int height)
{
    const QFontMetrics metrics(memo->font());
    int longest = 0;
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    // Document margin and frame count on both sides. The average character added to the width
    // below is slack, so the longest line does not touch the edge.
    const int margins = 2 * static_cast<int>(memo->document()->documentMargin()) + 2 * memo->frameWidth();
    const int neededWidth = longest + margins + metrics.averageCharWidth();
    // Two lines more than the text: the plain text view scrolls as soon as its last line is not whole.
    const int neededHeight = static_cast<int>(lines.size() + 2) * metrics.lineSpacing() + margins;
    // With x 104 and width 217 the right edge is 321; a text that needs 260 moves the left edge to
    // 61. The ten lines of the plain note at a spacing of 15 ask for 12 times 15, so 180 pixels
    // plus margins, which outgrows the designed 89.
    const int right = x + width;
    const int w = std::max(width, neededWidth);
    memo->setGeometry(right - w, y, w, std::max(height, neededHeight));
}

// A label ends before its field, moving left when its text is wider than the room there.
void placeLabel(QLabel* label, int x, int y, int fieldLeft, int rowHeight)
{
    const int width = label->sizeHint().width();
    // With x 24 and the field at 104, a text 70 wide stays at 24, one 90 wide moves to 10 and ends
    // 4 pixels before the field, and one 110 wide stops at the window's edge, 0.
    label->setGeometry(std::max(0, std::min(x, fieldLeft - 4 - width)), y, width, rowHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

// The font is set first because the layout measures with it, and the controls are made before the
// other steps, which all use them. The signals are connected last, after the first fill.
TMySQLProperties::TMySQLProperties(LiveSettings& settings, DatabaseConnection& database,
                                   MessageDisplay& messages, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_database(database), m_messages(messages, this)
{
    setObjectName(QStringLiteral("MySQLProperties"));
    setWindowTitle(QStringLiteral("MySQL-Eigenschaften"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    useWindowFont(this);
    move(394, 175);
    createControls();
    showNote();
    placeControls();
    showSettings();
    connect(&m_settings, &LiveSettings::databaseChanged, this, &TMySQLProperties::showSettings);
    connect(&m_database, &DatabaseConnection::pendingChanged, this, &TMySQLProperties::showNote);
    // The password field shows what the keyring holds.
    m_settings.askPassword();
}

// Qt's Tab order follows the order of creation, so moving a control here moves its place in it.
// The starting values are set before the signals are connected and therefore do not count as
// edits.
void TMySQLProperties::createControls()
{
    checkMySQL = named<QCheckBox>(this, "checkMySQL");
    checkMySQL->setText(QStringLiteral("MySQL-Server verwenden"));
    checkNormalLogging = named<QCheckBox>(this, "checkNormalLogging");
    checkNormalLogging->setText(QStringLiteral("Trotzdem zusätzlich in die Textdatei loggen"));
    checkNormalLogging->setChecked(true);

    Label1 = named<QLabel>(this, "Label1");
    Label1->setText(QStringLiteral("MySQL-Server:"));
    editServer = named<QLineEdit>(this, "editServer");
    Label2 = named<QLabel>(this, "Label2");
    Label2->setText(QStringLiteral("Benutzername:"));
    editLogin = named<QLineEdit>(this, "editLogin");
    Label3 = named<QLabel>(this, "Label3");
    Label3->setText(QStringLiteral("Passwort:"));
    editPassword = named<QLineEdit>(this, "editPassword");
    editPassword->setEchoMode(QLineEdit::Password);
    Label4 = named<QLabel>(this, "Label4");
    Label4->setText(QStringLiteral("Datenbank:"));
    editDatabase = named<QLineEdit>(this, "editDatabase");
    Label5 = named<QLabel>(this, "Label5");
    Label5->setText(QStringLiteral("Tabelle:"));
    editTable = named<QLineEdit>(this, "editTable");
    Label6 = named<QLabel>(this, "Label6");
    Label6->setText(QStringLiteral("Rechnername:"));
    editHostname = named<QLineEdit>(this, "editHostname");
    // Only a hint in the empty field: controls() reads the text, so the settings get an empty
    // name, not this one.
    editHostname->setPlaceholderText(QSysInfo::machineHostName());

    Memo1 = named<QPlainTextEdit>(this, "Memo1");
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Editable, yet nothing to fill in: Tab goes from the fields to the buttons.
    Memo1->setFocusPolicy(Qt::ClickFocus);
    // The note sits on the dialog's own colour, as a caption-grey panel did on the classic desktop.
    QPalette memoPalette = Memo1->palette();
    // Base is the colour behind the text of an edit control, Window that of the dialog.
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(memoPalette);

    btnOK = named<QPushButton>(this, "btnOK");
    btnOK->setText(QStringLiteral("&OK"));
    // Enter in a field means OK: the input is kept, never thrown away.
    btnOK->setDefault(true);
    btnCancel = named<QPushButton>(this, "btnCancel");
    btnCancel->setText(QStringLiteral("&Abbrechen"));
    // Buttons in a dialog are auto-default from the start, and Abbrechen would take over Enter on
    // getting the focus.
    btnCancel->setAutoDefault(false);

    connect(checkMySQL, &QCheckBox::toggled, this, &TMySQLProperties::checkMySQLClick);
    for (QCheckBox* box : {checkMySQL, checkNormalLogging}) {
        // toggled and textChanged fire for changes made by code as well, which is why takeEdit has
        // to look at m_showing.
        connect(box, &QCheckBox::toggled, this, &TMySQLProperties::takeEdit);
    }
    for (QLineEdit* edit : {editServer, editLogin, editPassword, editDatabase, editTable, editHostname}) {
        connect(edit, &QLineEdit::textChanged, this, &TMySQLProperties::takeEdit);
    }
    connect(btnOK, &QPushButton::clicked, this, &TMySQLProperties::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TMySQLProperties::btnCancelClick);
}

// The designed places, grown with the desktop's font; a text wider than its place moves its
// control as said above.
void TMySQLProperties::placeControls()
{
    const double growth = windowGrowth();
    // Every designed number passes through g exactly once; placeRow does it for its own arguments,
    // so its callers pass plain numbers.
    const auto g = [growth](int designed) { return grown(designed, growth); };
    const int fieldLeft = g(FieldLeft);
    const int rowHeight = g(RowHeight);
    const auto placeRow = [&](QLabel* label, int labelX, QLineEdit* field, int y) {
        placeLabel(label, g(labelX), g(y), fieldLeft, rowHeight);
        field->setGeometry(fieldLeft, g(y), g(FieldWidth), rowHeight);
    };
    placeCheckBox(checkMySQL, g(32), g(8), g(185), g(17));
    placeCheckBox(checkNormalLogging, g(32), g(32), g(249), g(17));
    placeRow(Label1, 24, editServer, 64);
    placeRow(Label2, 24, editLogin, 88);
    placeRow(Label3, 48, editPassword, 112);
    placeRow(Label4, 40, editDatabase, 160);
    placeRow(Label5, 56, editTable, 184);
    placeRow(Label6, 24, editHostname, 208);
    placeNote(Memo1, fieldLeft, g(240), g(217), g(89));
    // The buttons and the window's edge follow the note down.
    const int buttons = Memo1->geometry().bottom() + g(16);
    btnOK->setGeometry(g(48), buttons, g(75), g(25));
    btnCancel->setGeometry(g(192), buttons, g(75), g(25));
    setFixedSize(g(332), buttons + g(26));
}

void TMySQLProperties::showNote()
{
    QString text = Note + SeveralPcsNote;
    // No count and a count of zero both leave the note without the extra line.
    const std::optional<int> waiting = m_database.pendingCount();
    if (waiting && *waiting > 0) {
        text += QStringLiteral("\n\n") + pendingCountText(*waiting);
    }
    // An unchanged note keeps its scroll position and selection. Memo1 can be typed into, so
    // comparing with its actual text also puts the note back after that.
    if (text != Memo1->toPlainText()) {
        Memo1->setPlainText(text);
        placeControls();
    }
}

// The dialog is hidden rather than destroyed between uses, so the password and the count of
// waiting periods are asked for at every show, not just in the constructor.
void TMySQLProperties::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_settings.askPassword();
    showNote();
    if (!event->spontaneous()) {
        keepOffTaskbar(this);
    }
    btnOK->setFocus();
}

// Esc is "Abbrechen"; the title bar's close stays a hide without reloading, as designed.
void TMySQLProperties::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own answer to Esc only hides the dialog, which would leave the unsaved edits in
    // force.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMySQLProperties::FormCreate()
{
    runReported(m_messages, [this] { m_database.loadAndConnect(); });
}

void TMySQLProperties::showSettings()
{
    const DatabaseSettings& s = m_settings.database();
    // Each setText and setChecked below can emit a change. Without the flag the first one would
    // send back a mixture, the new server with the old login, as if the user had entered it.
    m_showing = true;
    editServer->setText(s.server);
    editLogin->setText(s.login);
    editPassword->setText(s.password);
    editDatabase->setText(s.database);
    editTable->setText(s.table);
    editHostname->setText(s.hostname);
    checkMySQL->setChecked(s.use);
    checkNormalLogging->setChecked(s.textLog);
    m_showing = false;
    // Called directly because toggled is not emitted when the tick stays as it was: on the first
    // fill with MySQL off, the fields would otherwise remain enabled.
    checkMySQLClick();
}

// Sends all values for every single change, so typing two letters hands over two complete sets.
void TMySQLProperties::takeEdit()
{
    if (!m_showing) {
        m_settings.editDatabase(controls());
    }
}

// Disabled controls are read too, so switching MySQL off keeps the server, login and table for
// later.
DatabaseSettings TMySQLProperties::controls() const
{
    DatabaseSettings s;
    s.server = editServer->text();
    s.login = editLogin->text();
    s.password = editPassword->text();
    s.database = editDatabase->text();
    s.table = editTable->text();
    s.hostname = editHostname->text();
    s.use = checkMySQL->isChecked();
    s.textLog = checkNormalLogging->isChecked();
    return s;
}

void TMySQLProperties::checkMySQLClick()
{
    const bool on = checkMySQL->isChecked();
    // checkMySQL itself is not in the list, or it could not be ticked again.
    for (QWidget* w : {static_cast<QWidget*>(checkNormalLogging), static_cast<QWidget*>(editServer),
                       static_cast<QWidget*>(editLogin), static_cast<QWidget*>(editPassword),
                       static_cast<QWidget*>(editDatabase), static_cast<QWidget*>(editTable),
                       static_cast<QWidget*>(editHostname)}) {
        w->setEnabled(on);
    }
}

void TMySQLProperties::btnOKClick()
{
    runReported(m_messages, [this] {
        const bool on = checkMySQL->isChecked();
        // Server and database are required only with MySQL ticked; unticked, empty fields pass
        // this test. A failed check returns before hide(), so the dialog stays open with its
        // input.
        if (on && (editServer->text().isEmpty() || editDatabase->text().isEmpty())) {
            m_messages.message(ServerAndDatabaseNeeded);
            return;
        }
        if (const std::optional<QString> problem = DatabaseSection::unsavable(controls())) {
            m_messages.message(*problem);
            return;
        }
        // Saving comes before hiding: if it raises an error, the rest is skipped and the dialog
        // stays open. The connection is tried only after the settings are in the file.
        save_settings();
        hide();
        if (on) {
            m_database.connect_db();
        }
    });
}

void TMySQLProperties::btnCancelClick()
{
    runReported(m_messages, [this] {
        // Hiding alone would undo nothing, since the edits are already live. If loading fails, the
        // dialog stays open.
        load_settings();
        hide();
    });
}

void TMySQLProperties::load_settings()
{
    m_settings.loadDatabase();
}

void TMySQLProperties::save_settings()
{
    // Needs no values from the controls, because takeEdit has already passed on each edit.
    m_settings.saveDatabase();
}
