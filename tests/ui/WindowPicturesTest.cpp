// The progress window in the middle of a run, the options window and the settings column as a
// user sees them, in the light styles, Auric Mod and Carbon, in English and German: every
// caption shows whole where the window has room, a long file name ends in an ellipsis. With
// KELVARA_RENDER_DIR set, each is saved there as a picture to look at.
#include "components/BasicPanel.h"
#include "components/Labels.h"
#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "tests/support/Media.h"
#include "ui/FileGrid.h"
#include "ui/FileGridColumns.h"
#include "ui/FileInfo.h"
#include "ui/LangIniList.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/Progress.h"
#include "ui/StyleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// The six styles the first picture test runs through, in each language.
const char *const Styles[] = {"Luna Mod",         "Silver",    "Slate Classico Mod",
                              "Iceberg Classico", "Auric Mod", "Carbon"};

void SavePicture(QWidget &w, const QString &name)
{
    // Pending events are handled first, so layout changes and show events have taken effect before
    // the grab.
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        w.grab().save(qEnvironmentVariable("KELVARA_RENDER_DIR") + u'/' + name + ".png");
}

// The visible labels, check boxes and buttons of a window narrower than their caption; a label
// that ends a long text in an ellipsis counts whole.
QStringList CutCaptions(QWidget &window)
{
    QStringList cut;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        // Hidden widgets are skipped, and so are widgets that belong to another top-level window
        // such as a popup, so only this window's visible captions are checked.
        if (!w->isVisibleTo(&window) || w->window() != &window)
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const auto *own = qobject_cast<TQzpLabel *>(w);
            // Word-wrapped labels are skipped because they break their text over lines instead of
            // cutting it.
            if (label->wordWrap() || (own && own->EllipsisPosition() != epNone))
                continue;
            text = label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
        }
        // A caption is cut when the widget is narrower than its size hint. It is reported as name,
        // text, width and hint, for example btnAbort "&Abort" 70 < 84.
        if (!text.isEmpty() && w->width() < w->sizeHint().width())
            cut << QStringLiteral("%1 \"%2\" %3 < %4")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(w->sizeHint().width());
    }
    return cut;
}

} // namespace

// Prepares a settings folder holding every style file and the German language file from the source
// tree, and a media folder with three generated files whose long-named file comes first.
class WindowPictures : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QDir styles(QStringLiteral(KELVARA_SOURCE_DIR "/app/styles"));
        QDir(dir.path()).mkpath("styles");
        QDir(dir.path()).mkpath("lang");
        for (const QString &name : styles.entryList({"*.vsf"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(styles.filePath(name), dir.filePath("styles/" + name)));
        ASSERT_TRUE(QFile::copy(KELVARA_SOURCE_DIR "/app/lang/German.ini",
                                dir.filePath("lang/German.ini")));
        QDir(media.path()).mkpath("Aufnahmen");
        longName = media.filePath("Aufnahmen/Konzert im Stadtpark - Sommerabend mit Orchester, "
                                  "Chor und Solisten (vollständige Aufnahme, Teil 1).webm");
        // The long-named file is 2 seconds of Opus audio; the two short-named ones are 1 second of
        // AAC each.
        ASSERT_TRUE(test::makeMedia(longName, 2, {"-c:a", "libopus"}));
        for (const char *name : {"Aufnahmen/Interview.flv", "Aufnahmen/Probe.mp4"}) {
            files << media.filePath(name);
            ASSERT_TRUE(test::makeMedia(files.last(), 1, {"-c:a", "aac"}));
        }
        // Prepending puts the long name in row 0, where the status checks and the progress window
        // expect it.
        files.prepend(longName);
    }
    void TearDown() override
    {
        // Batch, ToolOutput, the strings, the language list and the style manager are all global,
        // so each is reset to keep one test's style or language out of the next.
        Batch = TBatchState();
        ToolOutput.clear();
        AppStrings.SetEN();
        LangIniList.reset();
        TStyleManager::Instance().Reset();
    }
    std::unique_ptr<TFormMain> Start(const QString &style, const QString &language)
    {
        // The style manager is reset before the ini file is written, so the new form loads the
        // style named there instead of keeping the last one.
        TStyleManager::Instance().Reset();
        QFile ini(dir.filePath("Kelvara.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate and a complete MAIN section give each start the same window position and size
        // (0, 0, 1024 by 722), changing only style and language.
        ini.write(QStringLiteral("[MAIN]\r\nLeft=0\r\nTop=0\r\nWidth=1024\r\nHeight=722\r\n"
                                 "StyleName=%1\r\nLanguageIni=%2\r\n")
                      .arg(style, language)
                      .toUtf8());
        ini.close();
        auto form = std::make_unique<TFormMain>(dir.path(), files);
        // The secondary forms are created before the window is shown, so the progress, options and
        // file information windows exist for the checks.
        form->CreateSecondaryForms();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        return form;
    }
    QTemporaryDir dir, media;
    QString longName;
    QStringList files;
};

TEST_F(WindowPictures, RealTool_ProgressOptionsAndSettingsInTheLightStylesAuricAndCarbon)
{
    for (const char *language : {"English.ini", "German.ini"})
        for (const char *style : Styles) {
            // The tag is the style with its blanks removed plus the language file's base name:
            // "Luna Mod" and "German.ini" give "LunaMod-German".
            const QString tag = QStringLiteral("%1-%2").arg(QString::fromLatin1(style).remove(u' '),
                                                            QFileInfo(language).baseName());
            SCOPED_TRACE(tag.toStdString());
            auto form = Start(QLatin1String(style), QLatin1String(language));
            // One row for each of the three media files.
            ASSERT_EQ(form->Rows()->RowCount(), 3);
            form->Grid()->Model().SetStatus(0, AppStrings.Main.OK_Renamed);
            form->Grid()->Model().SetStatus(1, AppStrings.Main.Skipped);
            form->Grid()->Model().SetStatus(2, AppStrings.Main.OK_Overwritten);
            for (TQZNxFlipPanel *p : {form->fpOutput, form->fpAudio, form->fpAdditional})
                p->SetExpanded(true);
            SavePicture(*form, "main-" + tag);
            SavePicture(*form->pnNav, "column-" + tag);
            // The view scrolls to the status column so that column appears in the picture.
            form->ng->scrollTo(form->ng->model()->index(0, colStatus));
            SavePicture(*form->Grid(), "grid-status-" + tag);

            // The second of three files, a third of the way through.
            TFormProgress &progress = *form->FormProgress();
            Batch.ConversionRunning = true;
            Batch.ConvertFileNo = 2;
            Batch.ConvertFileCount = 3;
            Batch.CurrentDurationSec = 600;
            progress.SetAbortText(AppStrings.Main.Abort);
            progress.SetInputFile(longName);
            progress.SetOutputFile(QFileInfo(longName).path() + "/" +
                                   QFileInfo(longName).completeBaseName() + ".mp3");
            progress.ShowView();
            ToolOutput = {"size=    4608kB time=00:03:20.00 bitrate= 188.7kbits/s speed=41.3x"};
            // The time 00:03:20 is 200 of the 600 seconds, so the file bar stands at 33 percent.
            progress.conev(0, ToolOutput.last());
            EXPECT_EQ(progress.pbFile->Position(), 33);
            SavePicture(progress, "progress-" + tag);
            const QStringList progressCut = CutCaptions(progress);
            EXPECT_TRUE(progressCut.isEmpty()) << progressCut.join('\n').toStdString();
            // The label's text keeps the full name; only its drawing shortens it with an ellipsis.
            EXPECT_TRUE(progress.lblInputFile->text() == longName);
            progress.HideView();
            // The batch is cleared before the options window opens, so that window is shown with
            // no conversion running.
            Batch = TBatchState();

            TFormOptions &options = *form->FormOptions();
            options.show();
            SavePicture(options, "options-" + tag);
            const QStringList optionsCut = CutCaptions(options);
            EXPECT_TRUE(optionsCut.isEmpty()) << optionsCut.join('\n').toStdString();
            options.hide();
            // Back to English for the next pass; Start reloads the language named in its ini file
            // anyway.
            AppStrings.SetEN();
        }
}

// In all ten styles and both languages: the grid and the comment box show their focus, the
// progress window at a file's start speaks of that file only with its Abort key and focus, and
// the file information window stands painted while its reports are read.
TEST_F(WindowPictures, RealTool_FocusKeysAndFileStartsInEveryStyle)
{
    const char *const all[] = {"Windows",          "Luna Mod",  "Silver", "Slate Classico Mod",
                               "Iceberg Classico", "Auric Mod", "Carbon", "Charcoal Dark Slate Mod",
                               "Cobalt XEMedia",   "TabletDark"};
    // The focus ring is a visible direct child named FocusRing of the focused widget.
    const auto ringShown = [](QWidget *w) {
        QWidget *ring = w->findChild<QWidget *>("FocusRing", Qt::FindDirectChildrenOnly);
        return ring && ring->isVisible();
    };
    for (const char *language : {"English.ini", "German.ini"})
        for (const char *style : all) {
            const QString tag = QStringLiteral("%1-%2").arg(QString::fromLatin1(style).remove(u' '),
                                                            QFileInfo(language).baseName());
            SCOPED_TRACE(tag.toStdString());
            auto form = Start(QLatin1String(style), QLatin1String(language));
            // Tab focus only takes effect in the active window, so the main window is activated
            // first.
            QApplication::setActiveWindow(form.get());
            form->ng->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_TRUE(ringShown(form->ng));
            SavePicture(*form, "focus-grid-" + tag);
            form->fpTag->SetExpanded(true);
            form->cbTagSettings->setCurrentIndex(1); // the fields take input
            QApplication::processEvents();
            form->meTagComment->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_TRUE(ringShown(form->meTagComment));
            // Focus moving to the comment box hides the grid's ring, so the two rings are never
            // shown at once.
            EXPECT_FALSE(ringShown(form->ng));
            SavePicture(*form->fpTag, "focus-comment-" + tag);

            TFormProgress &progress = *form->FormProgress();
            Batch.ConversionRunning = true;
            Batch.ConvertFileNo = 1;
            Batch.ConvertFileCount = 3;
            Batch.CurrentDurationSec = 600;
            progress.SetAbortText(AppStrings.Main.Abort);
            progress.ShowView();
            // The time 00:10:00 is the full 600 seconds, so the bar is full before the next file
            // starts. ShowFileStart must then bring it back to 0 and clear the time.
            ToolOutput = {"size=    4608kB time=00:10:00.00 bitrate= 188.7kbits/s speed=41.3x"};
            progress.conev(0, ToolOutput.last());
            // The next file begins as the batch begins one.
            Batch.ConvertFileNo = 2;
            progress.SetInputFile(longName);
            progress.SetOutputFile(QString());
            progress.SetStatus(AppStrings.Main.PleaseWait);
            ShowFileStart(progress, Batch, AppStrings.Progress);
            QApplication::setActiveWindow(&progress);
            QApplication::processEvents();
            EXPECT_EQ(progress.pbFile->Position(), 0);
            EXPECT_TRUE(progress.lblTime->text().isEmpty());
            // The title counts files from ConvertFileNo and ConvertFileCount, so it reads (2 / 3)
            // here.
            EXPECT_TRUE(progress.windowTitle().contains("(2 / 3)"));
            EXPECT_TRUE(progress.btnAbort->hasFocus());
            EXPECT_TRUE(progress.btnAbort->text().contains(u'&'));
            SavePicture(progress, "progress-start-" + tag);
            progress.HideView();
            Batch = TBatchState();
            ToolOutput.clear();

            TFormFileInfo &info = *form->FormFileInfo();
            info.show();
            // ShowPending is what is shown while the reports are still being read; the picture is
            // taken in that state.
            info.ShowPending(longName);
            SavePicture(info, "fileinfo-pending-" + tag);
            info.hide();
            AppStrings.SetEN();
        }
}
