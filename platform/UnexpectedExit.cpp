/*
 * Hooks Qt's message handler so that a warning about a broken display connection runs the stored
 * callback. The constructor fills the file-wide state the handler reads; the destructor puts the
 * earlier handler back before clearing it.
 */
#include "platform/UnexpectedExit.h"

#include <QString>
#include <QtGlobal>

#include <utility>

namespace {

std::function<void()> g_lastWords;
QtMessageHandler g_previous = nullptr;

bool tellsOfALostDisplay(QtMsgType type, const QString& text)
{
    return type == QtWarningMsg && (text.startsWith(QLatin1String("The X11 connection broke")) ||
                                    text.startsWith(QLatin1String("The Wayland connection broke")));
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_previous) {
        g_previous(type, context, text);
    }
    if (g_lastWords && tellsOfALostDisplay(type, text)) {
        // Emptied before the call, so a second such warning, even one raised inside the callback,
        // does not run it again.
        std::exchange(g_lastWords, nullptr)();
    }
}

} // namespace

UnexpectedExit::UnexpectedExit(std::function<void()> lastWords)
{
    g_lastWords = std::move(lastWords);
    g_previous = qInstallMessageHandler(onMessage);
}

UnexpectedExit::~UnexpectedExit()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_lastWords = nullptr;
}
