#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <array>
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

} // namespace

QString KnownFolderPath(KnownFolder folder)
{
    if (const auto &o = Overrides()[static_cast<int>(folder)])
        return *o;
    QStandardPaths::StandardLocation location = QStandardPaths::DesktopLocation;
    switch (folder) {
    case KnownFolder::Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case KnownFolder::Music:
        location = QStandardPaths::MusicLocation;
        break;
    case KnownFolder::Documents:
        location = QStandardPaths::DocumentsLocation;
        break;
    case KnownFolder::Videos:
        location = QStandardPaths::MoviesLocation;
        break;
    case KnownFolder::Home:
        location = QStandardPaths::HomeLocation;
        break;
    }
    return WithoutTrailingSlash(QStandardPaths::writableLocation(location));
}

void SetKnownFolderOverride(KnownFolder folder, std::optional<QString> path)
{
    Overrides()[static_cast<int>(folder)] = std::move(path);
}

QString HomeFolderPath()
{
    if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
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
