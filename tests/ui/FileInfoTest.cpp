/*
 * Tests the file-properties window (TFormFileInfo) against media that the real ffmpeg tool writes
 * into a temporary folder, and against the main form that opens it. A fixture points the settings
 * file into that folder and loads the MediaInfo library before each test. Each test analyses a
 * file with AnalyzeWithFFmpeg, hands the result to ShowRowFileInfo or UpdateList, and then checks
 * labels, the audio stream box, the details tree, the copy and save actions and the settings
 * written on close. The last tests go through TFormMain's F10 action and hook PaintPump to see the
 * window at each paint while the reports come in.
 */
#include <gtest/gtest.h>

#include "components/LinkLabel.h"
#include "engine/analysis/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/MemIniFile.h"
#include "platform/Shell.h"
#include "tests/support/Media.h"
#include "ui/FileInfo.h"
#include "ui/HeaderPanel.h"
#include "ui/Main.h"
#include "ui/MainInfoWindows.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

using namespace kelvara;

namespace
{

// Returns a freshly default-built info filled by the ffmpeg analysis, with the executable path
// taken from the global settings, so nothing from an earlier file is carried in.
TVideoFileInfo Analysed(const QString &path)
{
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(path, GetFFmpegExe(AppParams), info);
    return info;
}

// Gives an empty array when the file cannot be opened, so a save that wrote nothing fails the
// byte-order-mark check instead of reading garbage.
QByteArray ReadWhole(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Installed through platform::SetOpener, it appends every URL passed to OpenUrl to the caller's
// list and answers success without opening anything; ShowItem only answers success.
class InfoOpener : public platform::Opener
{
  public:
    // Not owned: the list must outlive the opener while it is installed.
    QStringList *Seen;
    explicit InfoOpener(QStringList *seen) : Seen(seen) {}
    bool OpenUrl(const QUrl &url) override
    {
        *Seen << url.toString();
        return true;
    }
    bool ShowItem(const QString &) override { return true; }
};

class FileInfoWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // AppParams is global and shared by every test, so its ini name is saved here and restored
        // in TearDown; otherwise later tests would read a settings file inside a folder that no
        // longer exists.
        previousIni = AppParams.IniName;
        AppParams.IniName = dir.filePath("Kelvara.ini");
        GetMediaInfoDll(AppParams); // as the program's start-up does
    }
    void TearDown() override { AppParams.IniName = previousIni; }
    QTemporaryDir dir;
    QString previousIni;
};

} // namespace

TEST_F(FileInfoWindow, ThreeAudioStreamsFillTheListAndTheReportRealTool)
{
    const QString f = dir.filePath("three.mkv");
    // Three sine sources, each mapped to its own Vorbis stream, with sample rates 44100, 48000 and
    // 22050 kept distinct so the rate label shows which stream is selected.
    ASSERT_TRUE(
        test::runFfmpeg({"-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=44100:duration=1",
                         "-f",   "lavfi", "-i",   "sine=frequency=550:sample_rate=48000:duration=1",
                         "-f",   "lavfi", "-i",   "sine=frequency=660:sample_rate=22050:duration=1",
                         "-map", "0",     "-map", "1",
                         "-map", "2",     "-c:a", "libvorbis",
                         f}));
    TFormFileInfo w;
    TVideoFileInfo info = Analysed(f);
    w.ShowRowFileInfo(info);
    EXPECT_TRUE(w.windowTitle().startsWith("File properties   ::   three.mkv   ::   "))
        << w.windowTitle().toStdString();
    ASSERT_EQ(w.cbAudioStreamNo->count(), 3);
    EXPECT_EQ(w.cbAudioStreamNo->itemText(2), "3");
    EXPECT_TRUE(w.cbAudioStreamNo->isEnabled());
    // The first stream is shown by default, and thousands are separated by a space: 44100 becomes
    // "44 100 Hz".
    EXPECT_EQ(w.lblSamplingRate->text(), "44 100 Hz");
    EXPECT_EQ(w.lblFileName->text(), "three.mkv");
    EXPECT_EQ(w.lblFileName->URL(), f);
    EXPECT_EQ(w.lblDirectory->URL(), dir.path());
    EXPECT_EQ(w.ngFFmpegModel->rowCount(), 3);
    EXPECT_TRUE(w.actSave->isEnabled());
    EXPECT_TRUE(w.actCopyToClipboard->isEnabled());

    w.cbAudioStreamNo->setCurrentIndex(1); // analyses the file again
    // Choosing index 1 switches the labels to the second stream, 48000 Hz.
    EXPECT_EQ(w.lblSamplingRate->text(), "48 000 Hz");
    EXPECT_EQ(w.cbAudioStreamNo->currentIndex(), 1);

    // The copy action puts the whole report on the clipboard: one AUDIO STREAM section per stream,
    // with CRLF line ends.
    w.actCopyToClipboard->trigger();
    const QString report = QGuiApplication::clipboard()->text();
    EXPECT_EQ(report.count("AUDIO STREAM"), 3) << report.left(400).toStdString();
    EXPECT_TRUE(report.contains("\r\nCRC32: $"));
    EXPECT_TRUE(report.endsWith("\r\n"));
    // Matches any LF not preceded by CR, so a single bare newline anywhere in the report fails the
    // test.
    EXPECT_FALSE(report.contains(QRegularExpression("[^\r]\n")));
}

TEST_F(FileInfoWindow, VideoOnlyBrokenAndNothingShownRealTool)
{
    const QString video = dir.filePath("video.mp4");
    ASSERT_TRUE(test::runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "libx264", video}));
    TFormFileInfo w;
    TVideoFileInfo info = Analysed(video);
    w.UpdateList(info, 1);
    // A video-only file leaves the stream box empty and disabled and the audio codec label blank.
    EXPECT_EQ(w.cbAudioStreamNo->count(), 0);
    EXPECT_FALSE(w.cbAudioStreamNo->isEnabled());
    EXPECT_TRUE(w.lblAudioCodec->text().isEmpty());
    EXPECT_FALSE(w.GetInfoAsText().contains("AUDIO STREAM"));

    const QString broken = dir.filePath("broken.mp3");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3000 bytes of 'x' are no media at all, yet the size label still reads "3 000 bytes" and
        // the tree holds only FORMAT and an empty STREAMS (0).
        f.write(QByteArray(3000, 'x'));
    }
    info = Analysed(broken);
    w.UpdateList(info, 1);
    EXPECT_TRUE(w.lblFileSize->text().contains("3 000 bytes"))
        << w.lblFileSize->text().toStdString();
    ASSERT_EQ(w.ngDetailsModel->rowCount(), 2);
    EXPECT_EQ(w.ngDetailsModel->item(0)->text(), "FORMAT");
    EXPECT_EQ(w.ngDetailsModel->item(1)->text(), "STREAMS (0)");
    EXPECT_FALSE(w.GetInfoAsText().contains("(FFmpeg)\r\n   1:"));

    // Nothing shown: no report, and the clipboard stays as it was.
    w.ClearAll();
    EXPECT_FALSE(w.actCopyToClipboard->isEnabled());
    EXPECT_FALSE(w.actSave->isEnabled());
    // The clipboard is set first so the test can see that copying with nothing shown leaves it
    // untouched.
    QGuiApplication::clipboard()->setText("kept");
    w.actCopyToClipboardExecute();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(w.GetInfoAsText().isEmpty());
}

TEST_F(FileInfoWindow, SaveProposesTheNameBesideTheFileAndKeepsAFailedTargetRealTool)
{
    // The folder name ends in a dot, to check that such a path is kept whole both in the proposed
    // name and when the file is found again.
    const QString folder = dir.filePath("Live.");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString song = folder + "/song.webm";
    ASSERT_TRUE(test::makeMedia(song, 0.5, {"-c:a", "libopus"}));
    TFormFileInfo w;
    TVideoFileInfo info = Analysed(song);
    w.UpdateList(info, 1);

    QString proposed;
    const QString target = dir.filePath("report.txt");
    // Replaces the save dialog: it records the name the window proposes and returns the target
    // with no user input.
    w.AskSaveFileName = [&](TFormFileInfo *, const QString &p) {
        proposed = p;
        return target;
    };
    w.actSave->trigger();
    // The proposed name is the media file's full path with "_info.txt" appended.
    EXPECT_EQ(proposed, folder + "/song.webm_info.txt");
    const QByteArray bytes = ReadWhole(target);
    // The report is written as UTF-8 with a byte-order mark; the text is decoded after skipping
    // those three bytes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(text.contains("File: " + song + "\r\n")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(" bytes (")); // the file of the "Live." folder was found again

    // A target that cannot be written: nothing is written (the message box is not opened
    // here; SaveReportTo is what the action calls).
    EXPECT_FALSE(w.SaveReportTo(dir.filePath("no/such/folder/r.txt"), "x"));
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/r.txt")));
}

TEST_F(FileInfoWindow, ActiveTabAndSizeComeFromTheSettingsAndCloseWritesThem)
{
    // The ActiveTab value is matched without regard to case ("ffprobe" and "FFPROBE" both open
    // tsFFprobe); empty or unknown values fall back to tsBasic.
    const struct {
        const char *Value;
        const char *Page;
    } cases[] = {{"ffprobe", "tsFFprobe"},
                 {"FFPROBE", "tsFFprobe"},
                 {"MediaInfo", "tsMediaInfo"},
                 {"", "tsBasic"},
                 {"xyz", "tsBasic"}};
    for (const auto &c : cases) {
        {
            // Written and flushed in an inner scope before the window is built, since the window
            // takes its tab and width from the settings when it is constructed.
            TQzpMemIniFile ini(AppParams.IniName, TIniEncoding::Utf8);
            ini.WriteString("FileInfo", "ActiveTab", c.Value);
            ini.WriteInteger("FileInfo", "Width", 700);
            ASSERT_TRUE(ini.UpdateFile());
        }
        TFormFileInfo w;
        EXPECT_EQ(w.pc->currentWidget()->objectName(), c.Page) << c.Value;
        EXPECT_EQ(w.width(), 700);
    }
    TFormFileInfo w;
    w.show();
    w.pc->setCurrentWidget(w.tsMediaInfo);
    w.resize(640, 650);
    // Esc hides the window and writes the current tab name, width and height to the settings.
    w.actEsc->trigger();
    EXPECT_FALSE(w.isVisible());
    const TQzpMemIniFile ini(AppParams.IniName, TIniEncoding::Utf8);
    EXPECT_EQ(ini.ReadString("FileInfo", "ActiveTab", ""), "MediaInfo");
    EXPECT_EQ(ini.ReadInteger("FileInfo", "Width", 0), 640);
    EXPECT_EQ(ini.ReadInteger("FileInfo", "Height", 0), 650);
}

TEST_F(FileInfoWindow, LanguageLinkClickAndDesign)
{
    TFormFileInfo w;
    EXPECT_EQ(w.lblDataStreams->text(), "  Data streams   (FFmpeg)");
    // Design sizes: 661×671 at start, no smaller than 560×620, no wider than 961.
    EXPECT_EQ(w.size(), QSize(661, 671));
    EXPECT_EQ(w.minimumSize(), QSize(560, 620));
    EXPECT_EQ(w.maximumWidth(), 961);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.lblFileSizeDesc->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(w.lblFormat->textFormat(), Qt::PlainText);

    const QString previous = AppStrings.FileInfo.lblDataStreams;
    AppStrings.FileInfo.lblDataStreams = "Daten:";
    // SetLang rebuilds the label from AppStrings, adding the padding and the "(FFmpeg)" suffix;
    // the global string is put back afterwards so other tests see the default.
    w.SetLang();
    EXPECT_EQ(w.lblDataStreams->text(), "  Daten   (FFmpeg)");
    AppStrings.FileInfo.lblDataStreams = previous;

    QStringList seen;
    // SetOpener returns the previous opener, which is reinstalled before the assertions so a
    // failing ASSERT cannot leave the recording opener in place.
    auto old = platform::SetOpener(std::make_unique<InfoOpener>(&seen));
    TVideoFileInfo info;
    info.FileName = dir.filePath("a <b>.webm");
    w.UpdateList(info, 1);
    // The label is plain text, so "<b>" in the name is shown as typed rather than read as markup.
    EXPECT_EQ(w.lblFileName->text(), "a <b>.webm");
    w.lblFileName->Click();
    platform::SetOpener(std::move(old));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(QUrl(seen[0]).toLocalFile(), dir.filePath("a <b>.webm"));
}

TEST_F(FileInfoWindow, ProbeTreeRowsPaintInTheirKindColoursRealTool)
{
    const QString mkv = test::sampleMedia(test::Sample::MkvChapters);
    ASSERT_FALSE(mkv.isEmpty());
    const bool previousDark = AppParams.DarkStyle;
    // Runs once in the light style and once in the dark one; the global DarkStyle is restored
    // after the loop.
    for (const bool dark : {false, true}) {
        AppParams.DarkStyle = dark;
        TFormFileInfo w;
        TVideoFileInfo info = Analysed(mkv);
        w.UpdateList(info, 1);
        w.pc->setCurrentWidget(w.tsFFprobe);
        w.show();
        QApplication::processEvents();
        const QModelIndex streams = w.ngDetailsModel->index(1, 0);
        ASSERT_TRUE(w.ngDetailsModel->data(streams).toString().startsWith("STREAMS ("));
        const QModelIndex audio = w.ngDetailsModel->index(0, 0, streams);
        EXPECT_EQ(w.ngDetailsModel->data(audio).toString(), "Stream 1 - audio - vorbis");
        const QImage image = w.ngDetails->viewport()->grab().toImage();
        const auto at = [&](const QModelIndex &i) {
            const QRect r = w.ngDetails->visualRect(i);
            // Samples the pixel 4 pixels in from the row's right edge at its vertical centre and
            // drops the alpha so only RGB is compared.
            return image.pixelColor(r.right() - 4, r.center().y()).rgb() & 0xFFFFFF;
        };
        EXPECT_EQ(at(audio), dark ? 0x2D4834u : 0xD5EADCu) << dark; // (45,72,52) / (213,234,220)
        // The streams root keeps the grid's own cell colour (red and blue in their places).
        const TColor cell = VisualStyleColors[spWindows][scGridCell];
        // TColor keeps red in the low byte and blue in bits 16–23, so a cell of 0x00F0E0D0 becomes
        // QColor(0xD0, 0xE0, 0xF0) before comparing.
        EXPECT_EQ(at(streams),
                  QColor(cell & 0xFF, (cell >> 8) & 0xFF, (cell >> 16) & 0xFF).rgb() & 0xFFFFFFu);
    }
    AppParams.DarkStyle = previousDark;
}

TEST_F(FileInfoWindow, F10SelectsTheFirstRowAndTheSelectionRefreshesTheWindowRealTool)
{
    const QString a = dir.filePath("a.webm");
    ASSERT_TRUE(test::makeMedia(a, 0.5, {"-c:a", "libopus"}));
    TFormMain form(dir.path(), {a});
    form.CreateSecondaryForms();
    form.InitControls();
    ASSERT_EQ(form.Rows()->RowCount(), 1);
    EXPECT_EQ(form.actShowHideFileInfo->shortcut(), QKeySequence(Qt::Key_F10));
    // Clearing the current index leaves no row selected, so the test can check that F10 selects
    // row 0 by itself.
    form.ng->setCurrentIndex(QModelIndex());
    ASSERT_EQ(form.SelectedRow(), -1);
    TFormFileInfo *w = form.FormFileInfo();
    ASSERT_TRUE(w);

    form.actShowHideFileInfo->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(form.SelectedRow(), 0);
    EXPECT_EQ(w->ShownFileName(), a);
    // The selection's refresh comes after the grid's timer and names the file in the caption.
    QTRY_VERIFY_WITH_TIMEOUT(w->windowTitle().startsWith("File properties   ::   a.webm   ::   "),
                             3000);
    // The main window's title also ends with the shown file's path.
    EXPECT_TRUE(form.windowTitle().endsWith(" - " + a)) << form.windowTitle().toStdString();

    // A second F10 hides the window again.
    form.actShowHideFileInfo->trigger();
    EXPECT_FALSE(w->isVisible());
}

// The window paints before the tools read the file, naming it, and again once the encoder's
// and the library's reports are in, before the prober's: never unpainted while they run.
TEST_F(FileInfoWindow, TheWindowPaintsAtOnceAndFillsAsTheReportsComeRealTool)
{
    const QString a = dir.filePath("a.webm");
    ASSERT_TRUE(test::makeMedia(a, 0.5, {"-c:a", "libopus"}));
    TFormMain form(dir.path(), {a});
    form.CreateSecondaryForms();
    form.InitControls();
    TFormFileInfo *w = form.FormFileInfo();
    ASSERT_TRUE(w);
    // One snapshot per paint: whether the window was visible, the name and duration labels, and
    // how many rows the prober's tree had.
    struct Seen {
        bool visible;
        QString name, duration;
        int probeRows;
    };
    std::vector<Seen> seen;
    // The window calls PaintPump at each paint; here it handles pending events other than user
    // input and records what was visible at that moment.
    w->PaintPump = [&] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        seen.push_back({w->isVisible(), w->lblFileName->text(), w->lblDuration->text(),
                        w->ngDetails->model()->rowCount()});
    };
    form.actShowHideFileInfo->trigger();
    // A fill may start again inside a paint (the grid's own reading of the row coming in), so
    // the paints are counted from the first: shown empty at once, then the reports, the
    // prober's tree last.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_EQ(seen[0].name, "a.webm");
    EXPECT_TRUE(seen[0].duration.isEmpty());
    // Some later paint already has a duration while the prober's tree is still empty, showing the
    // encoder's and library's reports land before the prober's.
    EXPECT_TRUE(std::any_of(seen.begin() + 1, seen.end(), [](const Seen &s) {
        return !s.duration.isEmpty() && s.probeRows == 0;
    }));
    EXPECT_GT(w->ngDetails->model()->rowCount(), 0);
}

// A fill that comes in during the first paint (the grid's own reading of the row) shows the
// file: the window is not emptied and the tools are not run for it again.
TEST_F(FileInfoWindow, AFillDuringTheFirstPaintIsNotRepeatedRealTool)
{
    const QString a = dir.filePath("a.webm");
    ASSERT_TRUE(test::makeMedia(a, 0.5, {"-c:a", "libopus"}));
    TFormMain form(dir.path(), {a});
    form.CreateSecondaryForms();
    form.InitControls();
    TFormFileInfo *w = form.FormFileInfo();
    ASSERT_TRUE(w);
    int paints = 0, paintsOfTheFill = 0;
    bool inFill = false;
    // On the first paint a second fill of row 0 is started from inside it; every paint made during
    // that nested fill is counted apart.
    w->PaintPump = [&] {
        ++paints;
        if (paints == 1) {
            inFill = true;
            RefreshFileInfo(form, 0);
            inFill = false;
        } else if (inFill) {
            ++paintsOfTheFill;
        }
    };
    form.actShowHideFileInfo->trigger();
    ASSERT_GT(paintsOfTheFill, 0);
    // Every paint after the first came from the nested fill, so once it returned the outer fill
    // neither emptied the window nor painted it again.
    EXPECT_EQ(paints, 1 + paintsOfTheFill);
    EXPECT_EQ(w->lblFileName->text(), "a.webm");
    EXPECT_FALSE(w->lblDuration->text().isEmpty());
    EXPECT_GT(w->ngDetails->model()->rowCount(), 0);
}
