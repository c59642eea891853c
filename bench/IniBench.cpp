// Reading big INI files: one of 40,000 sections and one of 10 MB of keys. Each read must be
// linear in the file's size; the figures are printed beside the file sizes. Then the main
// window's start-up (creation and secondary windows) with a small settings file and with one
// that also holds 40,000 sections, with the times the file was parsed; and the whole program
// started on each settings file (an unattended run without files, from process start to its
// end), the start-up a user waits for.
#include "engine/settings/SharedIni.h"
#include "engine/Types.h"
#include "foundation/MemIniFile.h"
#include "ui/Main.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    // Opened and one section read, as a reader of one setting does; then every section.
    const auto start = Clock::now();
    TQzpMemIniFile ini(path, TIniEncoding::Utf8);
    const QStringList sections = ini.Ini().ReadSections();
    QStringList keys;
    if (!sections.isEmpty())
        ini.ReadSection(sections.back(), keys);
    const double opened = seconds(start);
    const auto whole = Clock::now();
    const qsizetype written = ini.Ini().Text().size();
    const double all = seconds(whole);
    std::printf("%-24s %10.1f KB  %5lld sections  opened and a section read in %.3f s, every "
                "section in %.3f s more (%lld characters)\n",
                what, bytes.size() / 1024.0, static_cast<long long>(sections.size()), opened, all,
                static_cast<long long>(written));
}

// The best of five start-ups of the main window in its own folder with this settings file.
double startUp(const QString &appDir, const QByteArray &settings, int &parses)
{
    QDir().mkpath(appDir);
    const QString iniName = appDir + "/Kelvara.ini";
    QFile f(iniName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(settings) != settings.size())
        return -1;
    f.close();
    std::vector<double> times;
    const int before = kelvara::SharedIniParseCount(iniName);
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        {
            TFormMain form(appDir);
            form.CreateSecondaryForms();
        }
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    parses = (kelvara::SharedIniParseCount(iniName) - before) / 5;
    return *std::min_element(times.begin(), times.end());
}

// The best of five runs of the program, copied beside this settings file, that starts, finds
// nothing to convert and ends.
double programStart(const QString &appDir, const QByteArray &settings)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../app/kelvara";
    QDir().mkpath(appDir);
    QFile::remove(appDir + "/kelvara");
    QFile f(appDir + "/Kelvara.ini");
    if (!QFile::copy(program, appDir + "/kelvara") || !f.open(QIODevice::WriteOnly) ||
        f.write(settings) != settings.size())
        return -1;
    f.close();
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto start = std::chrono::steady_clock::now();
        p.start(appDir + "/kelvara", {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2"});
        if (!p.waitForFinished(60000))
            return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                            start).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    measure("40,000 sections", dir.filePath("sections.ini"), manySections(40000));
    measure("10 MB of keys", dir.filePath("keys.ini"), manyKeys(10 * 1024 * 1024));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray small = "[MAIN]\r\nLeft=0\r\nFileAnalysis=Full\r\n[PROGRESS]\r\nWidth=500\r\n";
    int smallParses = 0, bigParses = 0;
    const double smallStart = startUp(dir.filePath("small"), small, smallParses);
    const double bigStart = startUp(dir.filePath("big"), small + manySections(40000), bigParses);
    std::printf("start-up, small settings file:   %.3f s (parsed %d time(s) per start)\n", smallStart,
                smallParses);
    std::printf("start-up, 40,000 sections:       %.3f s (parsed %d time(s) per start)\n", bigStart,
                bigParses);
    std::printf("window creation ratio:           %.2fx\n", bigStart / smallStart);
    const double smallProgram = programStart(dir.filePath("p-small"), small);
    const double bigProgram = programStart(dir.filePath("p-big"), small + manySections(40000));
    std::printf("program start, small settings:   %.3f s\n", smallProgram);
    std::printf("program start, 40,000 sections:  %.3f s\n", bigProgram);
    std::printf("ratio:                           %.2fx (target: within 2x)\n",
                bigProgram / smallProgram);
    return 0;
}
