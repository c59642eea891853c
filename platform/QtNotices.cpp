#include "platform/QtNotices.h"

#include <QtGlobal>

namespace kelvara
{

namespace
{
QtMessageHandler PreviousHandler = nullptr;

void FilterHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && IsQtSessionNotice(message))
        return;
    if (PreviousHandler)
        PreviousHandler(type, context, message);
}
} // namespace

bool IsQtSessionNotice(const QString &message)
{
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void InstallQtNoticeFilter()
{
    PreviousHandler = qInstallMessageHandler(FilterHandler);
}

} // namespace kelvara
