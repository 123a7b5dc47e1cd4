/*
 * Builds a small fixed-size, modeless dialog from absolutely placed widgets. The constructor
 * creates the controls at their design coordinates and only then passes the dialog to
 * growLayout(), so a control added later would miss that step. Each non-spontaneous show event
 * runs FormShow(), which places the window and sets the focus.
 */
#include "ui/uInfoForm.h"

#include "core/BuildInfo.h"
#include "ui/NoTaskbarEntry.h"
#include "ui/ProgramIcons.h"
#include "ui/WindowLook.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    // No layout manages these labels, so adjustSize() fits each one to its text; a text set later
    // needs the same call, or it may be cut off.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

// CustomizeWindowHint drops the default window decorations, leaving just the title, system menu
// and close button listed here.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(333, 317);
    setModal(false);
    useWindowFont(this);
    createControls();
    growLayout(this, windowGrowth());
}

QStringList TAboutBox::aboutLines()
{
    return {
        QStringLiteral("Copyright © 2000–2005 Zorvel, Lizenz: GNU GPL v3+"),
        QStringLiteral("Die Zorvel-Entwickler"),
        QString(),
        QStringLiteral("Protokolliert das DFÜ-Netzwerk von Win9x entweder "),
        QStringLiteral("in eine Textdatei oder in eine MySQL-Tabelle."),
        QString(),
        QString(),
        QStringLiteral("RasApi:"),
        QStringLiteral("Linux-Netzschnittstellen, gelesen mit Qt Network"),
        QString(),
        QStringLiteral("mysql:"),
        QStringLiteral("MariaDB Connector/C, Client-Bibliothek für MySQL,"),
        QStringLiteral("lizenziert unter der GNU LGPL 2.1"),
    };
}

void TAboutBox::createControls()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 321, 281);
    // An etched frame: lowered outside, raised inside.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 64, 64);
    // The pixmap is stretched to the label, so it still fills it when its size differs from the
    // label's.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(programIcon("MAINICON").pixmap(64, 64));

    ProductName = addLabel(Panel1, "ProductName", QLatin1String(BuildInfo::ProductName), 88, 16);
    Version = addLabel(Panel1, "Version",
                       QStringLiteral("v%1 (10.04.2005)").arg(QLatin1String(BuildInfo::Version)), 88, 40);
    // The project has no web address of its own yet.
    labelHomepage = addLabel(Panel1, "labelHomepage", QString(), 88, 64);

    memoAbout = new QPlainTextEdit(Panel1);
    memoAbout->setObjectName(QStringLiteral("memoAbout"));
    memoAbout->setGeometry(8, 96, 305, 177);
    memoAbout->setReadOnly(true);
    memoAbout->setFrameStyle(QFrame::NoFrame);
    memoAbout->document()->setDocumentMargin(2);
    // With no scroll bars to hint at hidden text, the lines of aboutLines() should fit: 177 high
    // less two margins of 2 leaves 173 for 13 lines, about 13 pixels each.
    memoAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoAbout->setPlainText(aboutLines().join(QLatin1Char('\n')));
    QPalette palette = memoAbout->palette();
    // Base is the colour behind the text; taking the window's colour lets the memo blend into the
    // panel.
    palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::Window));
    memoAbout->setPalette(palette);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(127, 292, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as on restoring a minimised
    // window; they must not move the window or its focus.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TAboutBox::FormShow()
{
    // Qt centres a parentless dialog on a guessed frame size; centre the window itself instead.
    centreOnScreen(this);
    keepOffTaskbar(this);
    OKButton->setFocus();
}

void TAboutBox::OKButtonClick()
{
    close();
}
