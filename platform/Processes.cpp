/*
 * Looks up processes through /proc. FindChildProcessesByExe walks /proc's numeric entries and
 * keeps those whose parent, read from the stat file, is this process. It then compares each one's
 * exe link with the wanted path, with both sides made canonical by Canonical. ProcessExePath and
 * ProcessParentId give empty or -1 on any read failure, so a process that ends during the scan is
 * simply skipped.
 */
#include "platform/Processes.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

namespace kelvara::platform
{

namespace
{

// canonicalFilePath is empty for a path that no longer exists, such as a deleted executable. The
// fallback is then the absolute path, with links left unresolved.
QString Canonical(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

QString ProcessExePath(pid_t pid)
{
    if (pid <= 0)
        return {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = readlink(link.constData(), buffer.data(), buffer.size());
    // readlink does not add a terminator and cuts long paths silently, so a result that fills the
    // whole buffer may be cut and is treated as unreadable.
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(static_cast<int>(n));
    static const QByteArray deleted = " (deleted)";
    if (buffer.endsWith(deleted))
        buffer.chop(deleted.size());
    return QFile::decodeName(buffer);
}

pid_t ProcessParentId(pid_t pid)
{
    if (pid <= 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks and ")": the fields start after the last ")".
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    // For "42 (my tool) S 7 …", the text after the last ")" simplifies to "S 7 …": fields[0] is
    // the state and fields[1] is the parent id, 7.
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const int ppid = fields[1].toInt(&ok);
    return ok ? ppid : -1;
}

std::vector<pid_t> FindChildProcessesByExe(const QString &exePath)
{
    std::vector<pid_t> found;
    if (exePath.isEmpty())
        return found;
    const QString wanted = Canonical(exePath);
    const pid_t self = getpid();
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    while (const dirent *e = readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Skips "self" and other names that are not wholly digits: end must reach the name's
        // terminator.
        if (pid <= 0 || !end || *end != 0)
            continue;
        if (ProcessParentId(static_cast<pid_t>(pid)) != self)
            continue;
        const QString exe = ProcessExePath(static_cast<pid_t>(pid));
        if (!exe.isEmpty() && Canonical(exe) == wanted)
            found.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return found;
}

bool KillProcess(pid_t pid)
{
    // The pid > 0 check keeps kill away from 0 (this process group) and -1 (every process it may
    // signal).
    return pid > 0 && kill(pid, SIGKILL) == 0;
}

} // namespace kelvara::platform
