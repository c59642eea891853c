#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <iterator>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kelvara::platform
{

namespace
{

std::array<std::optional<QString>, 5> &Overrides()
{
    static std::array<std::optional<QString>, 5> overrides;
    return overrides;
}

QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The XDG user folders by KnownFolder (Home has none): their key in user-dirs.dirs and their
// usual name in the home.
struct TUserFolder {
    const char *Key, *Name;
};
constexpr TUserFolder UserFolders[] = {
    {"DESKTOP", "Desktop"}, {"MUSIC", "Music"}, {"DOCUMENTS", "Documents"}, {"VIDEOS", "Videos"}};
static_assert(std::size(UserFolders) == static_cast<std::size_t>(KnownFolder::Home));

// The user's folder XDG_<key>_DIR as user-dirs.dirs sets it ("$HOME/..." or an absolute path;
// the last line for the key counts), empty when it sets none.
QString XdgUserFolder(QLatin1String key, const QString &home)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config) || IsFileSystemRoot(config)) {
        if (home.isEmpty())
            return {};
        config = home + QStringLiteral("/.config");
    }
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = QStringLiteral("XDG_") + key + QStringLiteral("_DIR=");
    QString found;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        QString value = QString::fromUtf8(raw).trimmed();
        if (!value.startsWith(prefix))
            continue;
        value = value.mid(prefix.size());
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (value == QLatin1String("$HOME") || value.startsWith(QLatin1String("$HOME/"))) {
            if (!home.isEmpty())
                found = home + value.mid(5);
        } else if (value.startsWith(u'/')) {
            found = value;
        }
    }
    return WithoutTrailingSlash(found);
}

} // namespace

QString KnownFolderPath(KnownFolder folder)
{
    if (const auto &o = Overrides()[static_cast<int>(folder)])
        return *o;
    // Every folder from the one home the settings folder comes from as well: with HOME unset
    // the desktop's own lookup would give "//Music", and a run would write at the root.
    const QString home = WithoutTrailingSlash(HomeFolderPath());
    if (folder == KnownFolder::Home)
        return home;
    const TUserFolder &user = UserFolders[static_cast<int>(folder)];
    if (const QString set = XdgUserFolder(QLatin1String(user.Key), home); !set.isEmpty())
        return set;
    if (home.isEmpty())
        return {};
    return (home.endsWith(u'/') ? home : home + u'/') + QLatin1String(user.Name);
}

void SetKnownFolderOverride(KnownFolder folder, std::optional<QString> path)
{
    Overrides()[static_cast<int>(folder)] = std::move(path);
}

bool IsFileSystemRoot(const QString &path)
{
    return QDir::cleanPath(path) == QLatin1String("/");
}

QString HomeFolderPath()
{
    // A home of "/" is none of the user's own (a service's, a container's): the known folders
    // and the settings folder would be made at the root of the file system.
    if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty())
        return IsFileSystemRoot(home) ? QString() : home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    const QString home = QFile::decodeName(found->pw_dir);
    return IsFileSystemRoot(home) ? QString() : home;
}

QString TempFolderPath()
{
    return WithoutTrailingSlash(QDir::tempPath());
}

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, static_cast<int>(n))) : QString();
}

QString ExecutableFolderPath()
{
    if (QCoreApplication::instance())
        return WithoutTrailingSlash(QCoreApplication::applicationDirPath());
    const QString exe = ExecutablePath();
    const int slash = exe.lastIndexOf(u'/');
    return slash > 0 ? exe.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
}

} // namespace kelvara::platform
