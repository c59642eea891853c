#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kelvara::platform
{

namespace
{

// The Desktop Entry string escapes: \s for a leading blank, \n \t \r \\.
QString EscapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

} // namespace

QString QuoteExecArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%'; // a field code otherwise
        out += c;
    }
    out += u'"';
    return out;
}

QString DesktopEntryText(const DesktopEntry &entry)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + EscapeValue(entry.name) + u'\n';
    if (!entry.comment.isEmpty())
        text += QStringLiteral("Comment=") + EscapeValue(entry.comment) + u'\n';
    text += QStringLiteral("Exec=") + EscapeValue(QuoteExecArgument(entry.executable)) + u'\n';
    if (!entry.workingDir.isEmpty())
        text += QStringLiteral("Path=") + EscapeValue(entry.workingDir) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    return text;
}

bool WriteDesktopEntry(const QString &fileName, const DesktopEntry &entry)
{
    if (fileName.isEmpty() || entry.executable.isEmpty())
        return false;
    const QFileInfo target(fileName);
    // Written beside the entry, then put in place only where no entry of that name exists:
    // a launcher the user already has is never replaced, not even by a race.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    const QByteArray text = DesktopEntryText(entry).toUtf8();
    // Desktops launch only entries marked executable.
    if (file.write(text) != text.size() || !file.flush() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                             QFileDevice::ExeOther) ||
        ::fsync(file.handle()) != 0)
        return false;
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        file.setAutoRemove(false);
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false; // EEXIST: an entry is there
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    return ::link(from.constData(), to.constData()) == 0;
}

} // namespace kelvara::platform
