// Folder search speed: SearchFiles beside `find DIR -type f` on the same generated tree of
// 100,000 files in 1,000 folders. Prints files per second of both and their ratio.

#include "foundation/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int TopFolders = 10;
constexpr int SubFoldersEach = 99;  // 10 + 10 * 99 = 1,000 folders
constexpr int FilesPerFolder = 100; // 100,000 files
constexpr int Rounds = 10;

using Clock = std::chrono::steady_clock;

void MakeFiles(const QByteArray &folder)
{
    for (int f = 0; f < FilesPerFolder; ++f) {
        const QByteArray name = folder + "/track " + QByteArray::number(f) + ".webm";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

long long BuildTree(const QString &root)
{
    long long folders = 0;
    for (int t = 0; t < TopFolders; ++t) {
        const QString top = QStringLiteral("%1/Album %2").arg(root).arg(t);
        QDir().mkpath(top);
        MakeFiles(QFile::encodeName(top));
        ++folders;
        for (int s = 0; s < SubFoldersEach; ++s) {
            const QString sub = QStringLiteral("%1/disc %2").arg(top).arg(s);
            QDir().mkpath(sub);
            MakeFiles(QFile::encodeName(sub));
            ++folders;
        }
    }
    return folders;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// What the program does when a folder is added: "*.*", depth 20, links followed, OnEnum
// counting its calls.
double TimeSearch(const QString &root, long long &files)
{
    long long enumCalls = 0;
    QStringList results;
    const auto start = Clock::now();
    kelvara::SearchFiles(QStringLiteral("*.*"), root, results, 20, true, true, {}, {},
                         [&](int) { return ++enumCalls >= 0; });
    const double s = Seconds(Clock::now() - start);
    files = results.size();
    return s;
}

// find prints every path; reading them through a pipe keeps the work comparable.
double TimeFind(const QString &root, long long &files)
{
    const QByteArray command = "find '" + QFile::encodeName(root) + "' -type f";
    const auto start = Clock::now();
    FILE *pipe = ::popen(command.constData(), "r");
    files = 0;
    if (!pipe)
        return -1;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        files += std::count(buffer, buffer + n, '\n');
    ::pclose(pipe);
    return Seconds(Clock::now() - start);
}

} // namespace

int main()
{
    QTemporaryDir tmp; // a path of our own, no single quote in it
    if (!tmp.isValid() || tmp.path().contains(u'\''))
        return 1;
    const QString root = tmp.filePath("tree");
    std::printf("building the tree...\n");
    const long long folders = BuildTree(root);

    long long searchFiles = 0, findFiles = 0;
    TimeSearch(root, searchFiles); // warm the caches for both
    TimeFind(root, findFiles);
    double bestSearch = 1e9, bestFind = 1e9;
    for (int r = 0; r < Rounds; ++r) {
        bestSearch = std::min(bestSearch, TimeSearch(root, searchFiles));
        bestFind = std::min(bestFind, TimeFind(root, findFiles));
    }
    std::printf("tree: %lld folders, %lld files (find saw %lld)\n", folders, searchFiles,
                findFiles);
    std::printf("SearchFiles:       %8.3f s  %12.0f files/s\n", bestSearch,
                searchFiles / bestSearch);
    std::printf("find DIR -type f:  %8.3f s  %12.0f files/s\n", bestFind, findFiles / bestFind);
    std::printf("ratio SearchFiles time / find time: %.2f (target: at most 2.00)\n",
                bestSearch / bestFind);
    return searchFiles == findFiles ? 0 : 2;
}
