/*
 * Filters Qt's log messages. FilterHandler replaces the handler in place before it and passes on
 * every message it does not drop. Three globals, set by the setters below, steer it: the offscreen
 * flag, the platform-failure line, and the previous handler saved at install time.
 */
#include "platform/QtNotices.h"

#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kelvara
{

namespace
{
QtMessageHandler PreviousHandler = nullptr;
// Atomic because Qt may call the message handler from any thread.
std::atomic<bool> OffscreenRun{false};

QString PlatformFailureLine;

void FilterHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A fatal message mentioning "platform plugin" prints the configured line and leaves with
    // status 1 through _Exit, so no abort, core file, atexit handler or static destructor runs.
    if (type == QtFatalMsg && !PlatformFailureLine.isEmpty() &&
        message.contains(QLatin1String("platform plugin"))) {
        const QByteArray line = PlatformFailureLine.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Fatal and critical messages are never dropped, even when their text matches a notice prefix.
    if (type != QtFatalMsg && type != QtCriticalMsg &&
        (IsQtSessionNotice(message) || (OffscreenRun && IsQtOffscreenNotice(message))))
        return;
    if (PreviousHandler)
        PreviousHandler(type, context, message);
}
} // namespace

bool IsQtSessionNotice(const QString &message)
{
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

bool IsQtOffscreenNotice(const QString &message)
{
    // What the offscreen platform plugin cannot do ("raise()", "propagateSizeHints()", ...),
    // and the font engine's notices for scripts and folders no installed font covers.
    static const char *const prefixes[] = {
        "This plugin does not support",
        "OpenType support missing for",
        "QFontDatabase: Cannot find font directory",
        "Note that Qt no longer ships fonts",
    };
    // The font engine indents its notice.
    const QString text = message.trimmed();
    // Each prefix is matched at the start of the trimmed text only, so the same words later in a
    // message do not match.
    for (const char *prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

void InstallQtNoticeFilter()
{
    // The returned handler is kept so that messages that pass the filter still reach it.
    PreviousHandler = qInstallMessageHandler(FilterHandler);
}

void SetQtOffscreenRun(bool Offscreen)
{
    OffscreenRun = Offscreen;
}

void SetQtPlatformFailureLine(const QString &Line)
{
    PlatformFailureLine = Line;
}

} // namespace kelvara
