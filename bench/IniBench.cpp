// Reading big INI files: one of 40,000 sections and one of 10 MB of keys. Each read must be
// linear in the file's size; the figures are printed beside the file sizes.
#include "foundation/MemIniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace kelvara;

namespace
{

QByteArray manySections(int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b += "[Section_" + QByteArray::number(i) + "]\r\nActive=1\r\nValue=[/music/folder " +
             QByteArray::number(i) + "]\r\n";
    return b;
}

QByteArray manyKeys(qsizetype bytes)
{
    QByteArray b = "[MAIN]\r\n";
    for (int i = 0; b.size() < bytes; ++i)
        b +=
            "Key_" + QByteArray::number(i) + "=some value of key " + QByteArray::number(i) + "\r\n";
    return b;
}

void measure(const char *what, const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return;
    f.close();
    const auto start = std::chrono::steady_clock::now();
    TQzpMemIniFile ini(path, TIniEncoding::Utf8);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-24s %10.1f KB  %5lld sections  read in %.3f s\n", what, bytes.size() / 1024.0,
                static_cast<long long>(ini.Ini().ReadSections().size()), s);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    measure("40,000 sections", dir.filePath("sections.ini"), manySections(40000));
    measure("10 MB of keys", dir.filePath("keys.ini"), manyKeys(10 * 1024 * 1024));
    return 0;
}
