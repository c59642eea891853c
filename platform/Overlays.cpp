#include "platform/Overlays.h"

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace kelvara::platform
{

namespace
{

// The mount table's octal escapes (\040 for a blank, \072 for a colon in a layer's name)
// undone.
QByteArray Unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    const auto octal = [&](qsizetype at) {
        return at < field.size() && field[at] >= '0' && field[at] <= '7';
    };
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A layer list split at separator, where a backslash keeps the character after it in the part:
// the mount table shows the layers as they were given, a comma or colon in a name escaped so.
QList<QByteArray> SplitAt(const QByteArray &text, char separator)
{
    QList<QByteArray> parts;
    QByteArray part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            part += text[++i];
        } else if (text[i] == separator) {
            parts << part;
            part.clear();
        } else {
            part += text[i];
        }
    }
    parts << part;
    return parts;
}

// One layer's name, its backslash escapes undone.
QByteArray Unquoted(const QByteArray &text)
{
    return SplitAt(text, '\0').value(0);
}

struct TOverlayMount {
    QString MountPoint;
    QStringList Layers; // the upper layer (where there is one) first, then the lower ones
    bool HasUpper = false;
};

// The overlay mounted at the longest mount point that holds path (the last such, as the one
// on top), from this process's mount table.
bool FindOverlay(const QString &path, TOverlayMount &found)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    bool any = false;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const qsizetype dash = line.indexOf(" - ");
        if (dash < 0)
            continue;
        const QList<QByteArray> head = line.left(dash).split(' ');
        const QList<QByteArray> tail = line.mid(dash + 3).split(' ');
        if (head.size() < 5 || tail.size() < 3 || tail[0] != "overlay")
            continue;
        const QString point = QFile::decodeName(Unescaped(head[4]));
        const bool holds =
            path == point || point == QLatin1String("/") || path.startsWith(point + u'/');
        if (!holds || (any && point.size() < found.MountPoint.size()))
            continue;
        TOverlayMount mount;
        mount.MountPoint = point;
        QString upper;
        QStringList lower;
        // Between the options a comma stands bare; one inside a value comes as an octal escape.
        for (const QByteArray &option : tail[2].split(',')) {
            const QByteArray value = Unescaped(option.mid(option.indexOf('=') + 1));
            if (option.startsWith("upperdir="))
                upper = QFile::decodeName(Unquoted(value));
            else if (option.startsWith("lowerdir+="))
                lower << QFile::decodeName(Unquoted(value));
            else if (option.startsWith("lowerdir="))
                for (const QByteArray &layer : SplitAt(value, ':'))
                    lower << QFile::decodeName(layer);
        }
        if (!upper.isEmpty())
            mount.Layers << upper;
        mount.HasUpper = !upper.isEmpty();
        mount.Layers << lower;
        found = mount;
        any = true;
    }
    return any;
}

bool IsEntry(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString OverlayLayerPath(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonicalFolder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return {};
    struct statfs fs {
    };
    if (::statfs(QFile::encodeName(canonicalFolder).constData(), &fs) != 0 ||
        static_cast<unsigned long>(fs.f_type) != OverlayMagic)
        return {};
    const QString full = canonicalFolder == QLatin1String("/")
                             ? u'/' + fi.fileName()
                             : canonicalFolder + u'/' + fi.fileName();
    TOverlayMount mount;
    if (!FindOverlay(full, mount))
        return {};
    const QString relative = mount.MountPoint == QLatin1String("/")
                                 ? full.mid(1)
                                 : full.mid(mount.MountPoint.size() + 1);
    for (const QString &layer : mount.Layers)
        if (!QFileInfo(layer).isDir())
            return {}; // a layer this process cannot see: nothing can be told by name
    if (IsEntry(full)) {
        for (const QString &layer : mount.Layers)
            if (const QString there = QDir(layer).filePath(relative); IsEntry(there))
                return there;
        return {};
    }
    return mount.HasUpper ? QDir(mount.Layers.front()).filePath(relative) : QString();
}

} // namespace kelvara::platform
