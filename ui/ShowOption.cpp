/*
 * Declares --show for the command line and turns the parsed result into a ShowRequest. Help, check
 * and error text all take the names from WindowDirectory::names(), so they agree. showRequest()
 * needs a parser that addShowOption() has prepared and that has already parsed its arguments.
 */
#include "ui/ShowOption.h"

#include "ui/WindowDirectory.h"

#include <QCommandLineParser>

namespace {

const QString Show = QStringLiteral("show");

QString nameList()
{
    return WindowDirectory::names().join(QStringLiteral(", "));
}

} // namespace

void addShowOption(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Misst die Online-Zeit von DFÜ-Verbindungen und schreibt sie in eine Logdatei.\n"
                       "Läuft Zorvel schon, bringt ein weiterer Aufruf dessen Hauptfenster nach vorn."));
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(
        Show,
        QStringLiteral("Zeigt dieses Fenster des laufenden Programms (startet es, wenn keins läuft): %1.")
            .arg(nameList()),
        QStringLiteral("FENSTER")));
}

ShowRequest showRequest(const QCommandLineParser& parser)
{
    if (!parser.isSet(Show)) {
        return {};
    }
    const QString window = parser.value(Show);
    if (!WindowDirectory::isKnown(window)) {
        // The two-argument arg() fills both places in one pass, so a %2 inside the typed name
        // stays as typed.
        return {
            std::nullopt,
            QStringLiteral("zvl: Ein Fenster „%1“ gibt es nicht; möglich sind: %2.").arg(window, nameList())};
    }
    return {window, {}};
}
