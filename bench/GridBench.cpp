// The file grid's speed: adding 10,000 files in 100 folders with analysis None (target under
// 1 s) and Quick (milliseconds per file, on real one-second media), the model's memory per
// row, and sorting 50,000 rows by name and by size (target under 200 ms each).
#include "engine/adding/AddFiles.h"
#include "engine/CloseGuard.h"
#include "ui/FileGrid.h"
#include "ui/FileIcons.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace kelvara;

namespace
{

// 100 folders of 100 small files each, made once.
const QString &TreeDir()
{
    // The static folder lives until the program ends, so every benchmark that calls this sees the
    // same tree, and the made flag builds it only once.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        // The flag is set before the loop, so a tree left incomplete by a failed write is never
        // rebuilt; later calls just return the path.
        made = true;
        for (int d = 0; d < 100; ++d) {
            // Folder and file numbers are zero padded to three digits, so d = 7 gives "folder 007"
            // and names sort in number order.
            const QString sub =
                dir.path() + QStringLiteral("/folder %1").arg(d, 3, 10, QLatin1Char('0'));
            QDir().mkpath(sub);
            for (int f = 0; f < 100; ++f) {
                QFile file(sub + QStringLiteral("/clip %1.webm").arg(f, 3, 10, QLatin1Char('0')));
                if (file.open(QIODevice::WriteOnly))
                    file.write("x");
            }
        }
    }
    static const QString path = dir.path();
    return path;
}

// A few real one-second media files for the analysis, made with the system's encoder.
const QString &MediaDir(int count)
{
    // Only the first call uses count; later calls return the same folder whatever count they pass.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        // Without ffmpeg the folder stays empty, the Quick benchmark then adds zero rows, and
        // std::max(rows, 1) keeps its ms/file finite.
        for (int i = 0; i < count && !ffmpeg.isEmpty(); ++i)
            QProcess::execute(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                       "-i", "sine=frequency=440:duration=1", "-metadata",
                                       QStringLiteral("title=Clip %1").arg(i), "-c:a", "libopus",
                                       dir.path() + QStringLiteral("/m%1.webm").arg(i)});
    }
    static const QString path = dir.path();
    return path;
}

void AddTree(benchmark::State &state, bool withGrid)
{
    const QString root = TreeDir();
    // These are global settings, set before the timed loop, and they stay set for the benchmarks
    // that run after this one.
    AppParams.FileAnalysis = faNone;
    AppParams.AcceptAllMediaFiles = false;
    TImageList images;
    TFileIcons icons(images);
    int rows = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        // The global Closing flag is cleared at the start of every pass, before the timer starts.
        Closing = false;
        QElapsedTimer t;
        t.start();
        // With withGrid the files go through a whole TFileGrid and its adder, otherwise through a
        // bare model and its own adder; both use the same icon lookup.
        if (withGrid) {
            TFileGrid grid;
            grid.Adder().Tools().FileIconIndex = [&](const QString &f) {
                return icons.GetFileIconIndex(f);
            };
            grid.Adder().AddFolder(root);
            rows = grid.Model().RowCount();
        } else {
            TFileGridModel model;
            TFileAdder adder(model);
            adder.Tools().FileIconIndex = [&](const QString &f) {
                return icons.GetFileIconIndex(f);
            };
            adder.AddFolder(root);
            rows = model.RowCount();
        }
        // Only the adding is summed; the tree is already built by TreeDir before the loop.
        ns += t.nsecsElapsed();
    }
    state.counters["rows"] = rows;
    // For example, 3 passes taking 1.5e9 ns in all over 10,000 rows give 1500 ms, then 500 ms per
    // pass, then 0.05 ms per file.
    state.counters["ms/file"] = double(ns) / 1e6 / double(state.iterations()) / std::max(rows, 1);
}

void BM_Add10000Files_AnalysisNone_Model(benchmark::State &state)
{
    AddTree(state, false);
}
BENCHMARK(BM_Add10000Files_AnalysisNone_Model)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Add10000Files_AnalysisNone_Grid(benchmark::State &state)
{
    AddTree(state, true);
}
BENCHMARK(BM_Add10000Files_AnalysisNone_Grid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddFiles_AnalysisQuick(benchmark::State &state)
{
    const int count = 20;
    const QString dir = MediaDir(count);
    // Quick is set only for this benchmark and put back to None after its loop.
    AppParams.FileAnalysis = faQuick;
    int rows = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        Closing = false;
        QElapsedTimer t;
        t.start();
        TFileGridModel model;
        TFileAdder adder(model);
        adder.AddFolder(dir);
        rows = model.RowCount();
        ns += t.nsecsElapsed();
    }
    AppParams.FileAnalysis = faNone;
    state.counters["rows"] = rows;
    state.counters["ms/file"] = double(ns) / 1e6 / double(state.iterations()) / std::max(rows, 1);
}
BENCHMARK(BM_AddFiles_AnalysisQuick)->Unit(benchmark::kMillisecond)->Iterations(3);

// A row as adding makes it, with texts of a typical length.
TFileRow TypicalRow(int i)
{
    TFileRow r;
    r.Directory = QStringLiteral("/home/user/Videos/Concerts/folder %1")
                      .arg(i / 100, 3, 10, QLatin1Char('0'));
    r.FileName = QStringLiteral("clip %1 - a typical title of a video.webm").arg(i);
    r.FullFileName = r.Directory + u'/' + r.FileName;
    // Sizes come from the global generator, below 1 GiB, so they differ from run to run while the
    // texts stay fixed.
    r.Size = QRandomGenerator::global()->bounded(1 << 30);
    r.DurationMs = 215000;
    r.Audio = QStringLiteral("Opus, 160 kbit/s, Channels: 2");
    r.AudioCodec = QStringLiteral("Opus");
    r.AudioCodecID = QStringLiteral("A_OPUS");
    r.Video = QStringLiteral("VP9, 1 280 x 720");
    r.Status = QStringLiteral("Ready");
    r.AudioBitrate = 160;
    r.AudioChannels = 2;
    r.AudioSampling = 48000;
    return r;
}

void BM_ModelMemoryPerRow(benchmark::State &state)
{
    const int n = 10000;
    double perRow = 0;
    for (auto _ : state) {
        // uordblks is the number of bytes malloc has handed out; the rows vector is gone before
        // after is read, so only what the model still holds is counted.
        const auto before = mallinfo2().uordblks;
        {
            TFileGridModel model;
            {
                // The texts are shared with these rows until they go, so all is counted.
                QVector<TFileRow> rows;
                rows.reserve(n);
                for (int i = 0; i < n; ++i)
                    rows.append(TypicalRow(i));
                model.AppendRows(rows);
            }
            const auto after = mallinfo2().uordblks;
            // For example, a rise of 5,000,000 bytes over 10,000 rows gives 500 bytes per row.
            perRow = double(after - before) / n;
            benchmark::DoNotOptimize(model.RowCount());
        }
    }
    state.counters["bytes/row"] = perRow;
    state.counters["sizeof(TFileRow)"] = double(sizeof(TFileRow));
}
BENCHMARK(BM_ModelMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

TFileGridModel &SortModel()
{
    // The model is filled once, on first use, and both sort benchmarks share its 50,000 rows.
    static TFileGridModel model;
    if (model.RowCount() == 0) {
        QVector<TFileRow> rows;
        // The fixed seed gives the same names on every run; each is 8 zero-padded hex digits, so
        // 0x1a2b gives "00001a2b clip.webm".
        QRandomGenerator gen(42);
        for (int i = 0; i < 50000; ++i) {
            TFileRow r = TypicalRow(i);
            r.FileName =
                QStringLiteral("%1 clip.webm").arg(gen.generate(), 8, 16, QLatin1Char('0'));
            rows.append(r);
        }
        model.AppendRows(rows);
    }
    return model;
}

void SortBy(benchmark::State &state, int col)
{
    TFileGridModel &model = SortModel();
    // The order flips on every pass, so each sort reorders the rows instead of working on a list
    // it has just sorted.
    bool ascending = true;
    for (auto _ : state) {
        model.SortByColumn(col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    state.counters["rows"] = model.RowCount();
}

void BM_Sort50000Rows_ByName(benchmark::State &state)
{
    SortBy(state, colFileName);
}
BENCHMARK(BM_Sort50000Rows_ByName)->Unit(benchmark::kMillisecond);

void BM_Sort50000Rows_BySize(benchmark::State &state)
{
    SortBy(state, colSize);
}
BENCHMARK(BM_Sort50000Rows_BySize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the benchmarks run without a display unless a platform is
    // already chosen; QApplication exists before any grid is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
