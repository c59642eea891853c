// Every caption of the main window shows whole, in English and German, at the designed size and
// at the smallest one; and the keyboard rules of the settings' own fields.
#include "components/BasicPanel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "platform/Shell.h"
#include "ui/FileGrid.h"
#include "ui/FileGridHeader.h"
#include "ui/LangIniList.h"
#include "ui/Main.h"
#include "ui/SeparatorLines.h"
#include "ui/TagLibraryPicture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

const QString kFitLangDir = QStringLiteral(KELVARA_SOURCE_DIR "/app/lang");

QList<TFileRow> fitSampleRows()
{
    QList<TFileRow> rows;
    for (const QString &name : {QStringLiteral("/home/anna/Videos/Konzert.webm"),
                                QStringLiteral("/home/anna/Musik/Hörbuch Kapitel 1.m4a")}) {
        TFileRow r;
        r.FullFileName = name;
        r.FileName = QFileInfo(name).fileName();
        r.Directory = QFileInfo(name).path();
        r.Size = 1234567890;
        r.DurationMs = 36000000 - 1000; // 09:59:59, the widest footer sum of a day
        r.Audio = "AAC, 128 kbit/s";
        r.AudioCodec = "AAC";
        r.AudioBitrate = 128;
        r.AudioChannels = 2;
        r.AudioSampling = 44100;
        rows << r;
    }
    return rows;
}

QString nameOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
}

// The visible controls whose caption does not show whole, each with its caption.
QStringList cutCaptions(TFormMain &form)
{
    QStringList cut;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&form) || w->window() != &form || w->width() <= 1)
            continue;
        // Shown inside a scroll box: the column scrolls, so its captions count whole.
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->text().isEmpty()) {
            const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                            : l->width() >= l->sizeHint().width();
            if (!fits)
                cut << nameOf(w) + " \"" + l->text() + "\"";
        } else if (auto *png = qobject_cast<TQzpPngButton *>(w)) {
            // Its hint is a button's usual width; the caption is drawn centred, unclipped.
            const QString caption = png->Appearance().ShowCaption() ? png->text() : QString();
            if (png->fontMetrics().horizontalAdvance(caption) + 4 > png->width())
                cut << nameOf(w) + " \"" + caption + "\"";
        } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            if (b->width() < b->sizeHint().width())
                cut << nameOf(w) + " \"" + b->text() + "\" " + QString::number(b->width()) + " < " +
                           QString::number(b->sizeHint().width());
        } else if (auto *cb = qobject_cast<QComboBox *>(w); cb && !cb->isEditable()) {
            // A fixed list's chosen entry.
            QStyleOptionComboBox o;
            o.initFrom(cb);
            const QRect edit = cb->style()->subControlRect(QStyle::CC_ComboBox, &o,
                                                           QStyle::SC_ComboBoxEditField, cb);
            const int text = cb->fontMetrics().horizontalAdvance(cb->currentText());
            if (text > edit.width())
                cut << nameOf(w) + " \"" + cb->currentText() + "\"";
        }
    }
    for (QToolBar *bar : form.findChildren<QToolBar *>()) {
        if (!bar->isVisibleTo(&form))
            continue;
        for (QToolButton *ext : bar->findChildren<QToolButton *>("qt_toolbar_ext_button"))
            if (ext->isVisibleTo(&form))
                cut << "overflow of " + bar->objectName();
    }
    // The grid's captions: whole within the section's label room (left of the sort mark where
    // it stands), or cut at their end with an ellipsis.
    const auto *header = qobject_cast<const TGridHeader *>(form.ng->horizontalHeader());
    if (!header)
        return cut << "the grid has no header of its own";
    for (int col = 0; col < GridColumnCount; ++col) {
        const QString caption =
            header->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        if (caption.isEmpty() || header->isSectionHidden(col))
            continue;
        QStyleOptionHeader o;
        o.initFrom(header);
        o.rect = QRect(0, 0, header->sectionSize(col), header->height());
        QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &o, header);
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == col)
            room.setRight(std::min(room.right(), o.rect.width() - TGridHeader::SortMarkRoom - 1));
        const QString drawn = header->ElidedCaption(col, header->sectionSize(col));
        const bool whole = drawn == caption;
        if ((!whole && !drawn.endsWith(QChar(0x2026))) ||
            header->fontMetrics().horizontalAdvance(drawn) > room.width())
            cut << "header \"" + caption + "\" drawn \"" + drawn + "\" in " +
                       QString::number(room.width());
    }
    // The footer's sums, drawn bold within their column.
    const TFileGrid &grid = *form.Grid();
    QFont bold = form.ng->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (int col = 0; col < GridColumnCount; ++col) {
        const QString text = grid.FooterText(col);
        if (!text.isEmpty() && !header->isSectionHidden(col) &&
            fm.horizontalAdvance(text) + 4 > header->sectionSize(col))
            cut << "footer \"" + text + "\"";
    }
    return cut;
}

class MainFit : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("lang"));
        ASSERT_TRUE(QFile::copy(kFitLangDir + "/German.ini", dir.filePath("lang/German.ini")));
    }
    void TearDown() override
    {
        AppStrings.SetEN(); // the table is shared by every test of this program
        LangIniList.reset();
    }
    // A settings file of an earlier run with the language and the window's size.
    void settings(const QString &language, QSize size)
    {
        QFile f(dir.filePath("Kelvara.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[MAIN]\r\nLeft=0\r\nTop=0\r\nWidth=%1\r\nHeight=%2\r\n"
                               "LanguageIni=%3\r\n")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(language)
                    .toUtf8());
    }
    QTemporaryDir dir;
};

void shoot(QWidget &w, const QString &name)
{
    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(out)).filePath(name + ".png"));
}

} // namespace

TEST_F(MainFit, EveryCaptionShowsWholeInEnglishAndGermanAtTheDesignedAndTheSmallestSize)
{
    // The smallest size is 600 x 340, wider where a language's toolbar captions need it.
    const struct {
        const char *Language;
        bool Smallest;
    } cases[] = {
        {"English.ini", false},
        {"German.ini", false},
        {"English.ini", true},
        {"German.ini", true},
    };
    for (const auto &c : cases) {
        const QString tag = QStringLiteral("%1-%2")
                                .arg(QFileInfo(c.Language).baseName())
                                .arg(c.Smallest ? "smallest" : "designed");
        SCOPED_TRACE(tag.toStdString());
        settings(c.Language, {1024, 722});
        TFormMain form(dir.path());
        form.Grid()->Model().AppendRows(fitSampleRows());
        form.Grid()->CalcFooter();
        form.show();
        EXPECT_EQ(form.minimumHeight(), 340);
        EXPECT_GE(form.minimumWidth(), 600);
        if (c.Smallest)
            form.resize(form.minimumSize());
        QCoreApplication::processEvents();
        ASSERT_EQ(form.size(), c.Smallest ? form.minimumSize() : QSize(1024, 722));
        // Both states of the Metadata panel and every settings panel open.
        for (int tags : {0, 1}) {
            form.cbTagSettings->setCurrentIndex(tags);
            for (TQZNxFlipPanel *p :
                 {form.fpOutput, form.fpProfile, form.fpAudio, form.fpAdditional, form.fpTag})
                p->SetExpanded(true);
            QCoreApplication::processEvents();
            shoot(form, QStringLiteral("fit-%1-tags%2").arg(tag).arg(tags));
            shoot(*form.pnNav, QStringLiteral("fit-%1-column").arg(tag));
            const QStringList cut = cutCaptions(form);
            EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
        }
        // The designed start: Additional settings and Metadata closed.
        form.fpAdditional->SetExpanded(false);
        form.fpTag->SetExpanded(false);
        QCoreApplication::processEvents();
        const QStringList cut = cutCaptions(form);
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
        form.close();
    }
}

TEST_F(MainFit, TabInTheCommentMovesOnAndNoTabReachesTheText)
{
    settings("English.ini", {1024, 722});
    TFormMain form(dir.path());
    form.cbTagSettings->setCurrentIndex(1); // custom metadata: the memo takes input
    form.fpTag->SetExpanded(true);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.meTagComment->setFocus();
    QTest::keyClicks(form.meTagComment, "a");
    QTest::keyClick(form.meTagComment, Qt::Key_Tab);
    EXPECT_EQ(form.meTagComment->toPlainText(), "a");
    EXPECT_FALSE(form.meTagComment->hasFocus());
    form.meTagComment->setFocus();
    QTest::keyClick(form.meTagComment, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form.meTagComment->toPlainText(), "a");
    EXPECT_FALSE(form.meTagComment->hasFocus());
}

// At the smallest size the open Metadata panel does not fit the window: it scrolls, so each of
// its fields can be brought into view.
TEST_F(MainFit, EveryMetadataFieldScrollsIntoViewAtTheSmallestSize)
{
    for (const char *language : {"English.ini", "German.ini"}) {
        SCOPED_TRACE(language);
        settings(language, {1024, 722});
        TFormMain form(dir.path());
        form.Grid()->Model().AppendRows(fitSampleRows());
        form.fpTag->SetExpanded(true);
        form.cbTagSettings->setCurrentIndex(1); // custom metadata: every field shows
        form.show();
        form.resize(form.minimumSize());
        QCoreApplication::processEvents();
        ASSERT_EQ(form.size(), form.minimumSize());
        auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("sbTag"));
        ASSERT_TRUE(scroll);
        shoot(form, QStringLiteral("metadata-%1-smallest").arg(QFileInfo(language).baseName()));
        for (QWidget *field : std::initializer_list<QWidget *>{
                 form.cbTagSettings, form.btnTagCopy, form.btnTagPaste, form.btnTagClear,
                 form.edTagArtist, form.edTagAlbum, form.edTagTitle, form.btnTagFileName,
                 form.cbTagYear, form.cbTagGenres, form.edTagTrackNo, form.edTagTrackNo2,
                 form.chTagAutoNumbering, form.meTagComment, form.chTagAddEncoderInfo,
                 form.cbMP3TagsToWrite}) {
            SCOPED_TRACE(nameOf(field).toStdString());
            // The field's middle, with as much round it as the view holds (a text field alone
            // would show only its cursor).
            const QRect in(field->mapTo(scroll->widget(), QPoint(0, 0)), field->size());
            const QSize view = scroll->viewport()->size();
            scroll->ensureVisible(in.center().x(), in.center().y(),
                                  std::min(in.width() / 2 + 1, view.width() / 2 - 1),
                                  std::min(in.height() / 2 + 1, view.height() / 2 - 1));
            QCoreApplication::processEvents();
            // What shows of the field inside each of its parents and the window.
            const QRect whole(field->mapTo(&form, QPoint(0, 0)), field->size());
            QRect shown = whole & form.rect();
            for (QWidget *p = field->parentWidget(); p && p != &form; p = p->parentWidget())
                shown &= QRect(p->mapTo(&form, QPoint(0, 0)), p->size());
            // Whole, or as wide as the view where the field is wider than the narrow panel.
            EXPECT_EQ(shown.height(), whole.height());
            EXPECT_EQ(shown.width(), std::min(whole.width(), scroll->viewport()->width()));
        }
        form.close();
    }
}

// "Copy from source" takes no typing: every field and its caption look it. The "/" keeps
// between the two numbers however wide the window; the time fields are as high as the others.
TEST_F(MainFit, MetadataFieldsLookWhatTheyTakeAndKeepTheirPlaces)
{
    settings("English.ini", {1024, 722});
    TFormMain form(dir.path());
    form.fpTag->SetExpanded(true);
    form.fpAdditional->SetExpanded(true);
    form.show();
    for (int tags : {0, 1}) {
        form.cbTagSettings->setCurrentIndex(tags);
        QCoreApplication::processEvents();
        const bool editable = tags == 1;
        for (QWidget *field : std::initializer_list<QWidget *>{
                 form.edTagArtist, form.edTagAlbum, form.edTagTitle, form.meTagComment}) {
            SCOPED_TRACE(nameOf(field).toStdString() + (editable ? " custom" : " copied"));
            EXPECT_EQ(field->isEnabled(), editable);
            if (QLabel *label = form.BoundLabel(field)) {
                EXPECT_EQ(label->isEnabled(), editable);
            }
            const QImage shot = field->grab().toImage();
            const QColor inside = shot.pixelColor(shot.width() / 2, shot.height() / 2);
            EXPECT_EQ(inside == Qt::white, editable) << inside.name().toStdString();
        }
        EXPECT_EQ(form.BoundLabel(form.edTagTrackNo)->isEnabled(), form.edTagTrackNo->isEnabled());
    }
    for (int width : {1024, 1400}) {
        form.resize(width, 722);
        QCoreApplication::processEvents();
        const QRect no = form.edTagTrackNo->geometry(), slash = form.lblTagTrackSep->geometry(),
                    count = form.edTagTrackNo2->geometry();
        EXPECT_EQ(slash.left() - no.right(), count.left() - slash.right()) << width;
        EXPECT_LE(count.left() - no.right(), 40) << width;
    }
    for (QSpinBox *sp : {form.spedTimeStartH, form.spedTimeEndMs})
        EXPECT_GE(sp->height(), sp->minimumSizeHint().height());
    EXPECT_GE(form.spedTimeStartH->height(), form.cbAfterConversion->height() - 2);
}

namespace
{

class FitOpener : public platform::Opener
{
  public:
    explicit FitOpener(QStringList &urls, bool opens = true) : FUrls(urls), FOpens(opens) {}
    bool OpenUrl(const QUrl &url) override
    {
        FUrls << url.toString();
        return FOpens;
    }
    bool ShowItem(const QString &) override { return true; }

  private:
    QStringList &FUrls;
    bool FOpens; // false: the desktop has no program for it
};

} // namespace

TEST_F(MainFit, TheTagLibraryPictureNamesItsLibraryAndOpensItsPage)
{
    settings("English.ini", {1024, 722});
    TFormMain form(dir.path());
    form.fpTag->SetExpanded(true);
    form.show();
    const QString address = WebAddresses().TagLibrary;
    ASSERT_TRUE(address.startsWith("https://"));
    EXPECT_TRUE(form.imgTagLibrary->isVisible());
    EXPECT_TRUE(form.imgTagLibrary->toolTip().startsWith("TagLib "));
    EXPECT_TRUE(form.imgTagLibrary->toolTip().endsWith(" - " + address));
    QStringList urls;
    auto previous = platform::SetOpener(std::make_unique<FitOpener>(urls));
    QTest::mouseClick(form.imgTagLibrary, Qt::RightButton);
    QTest::mouseClick(form.imgTagLibrary, Qt::LeftButton);
    platform::SetOpener(std::move(previous));
    EXPECT_EQ(urls, QStringList{address});
}

TEST_F(MainFit, TheSeparatorLinesShowUnderTheWindowsLookOnly)
{
    settings("English.ini", {1024, 722});
    TFormMain form(dir.path());
    form.show();
    const std::initializer_list<TSeparatorLine *> lines = {
        form.shLine_Output, form.shLine_Profile, form.shLine_Audio, form.shLine_Additional,
        form.shLine_Metadata};
    for (TSeparatorLine *line : lines) {
        EXPECT_EQ(line->height(), 1);
        EXPECT_FALSE(line->isHidden()) << line->objectName().toStdString();
        EXPECT_EQ(line->Color(), form.fpAudio->HeaderColor());
    }
    const QString saved = AppParams.StyleName;
    AppParams.StyleName = "Carbon";
    form.SetStyleColors(AppParams.StyleName);
    for (TSeparatorLine *line : lines)
        EXPECT_TRUE(line->isHidden()) << line->objectName().toStdString();
    AppParams.StyleName = saved;
    form.SetStyleColors(AppParams.StyleName);
    EXPECT_FALSE(form.shLine_Output->isHidden());
}

// The Info button opens the shipped text about the bit rates, and says so when it is missing.
TEST_F(MainFit, TheBitrateInfoOpensTheShippedTextOrSaysItIsMissing)
{
    const QString shipped = QStringLiteral(KELVARA_SOURCE_DIR "/app/data/audio_bitrates.txt");
    QFile text(shipped);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString words = QString::fromUtf8(text.readAll());
    for (const char *topic : {"CBR", "ABR", "VBR", "320", "-V 2", "WAV", "extract"})
        EXPECT_TRUE(words.contains(QLatin1String(topic), Qt::CaseInsensitive)) << topic;
    // Copied beside the built program, where a portable copy looks for it.
    EXPECT_TRUE(
        QFileInfo(QFileInfo(QStringLiteral(KELVARA_BINARY)).path() + "/data/audio_bitrates.txt")
            .isFile());

    settings("English.ini", {1024, 722});
    TFormMain form(dir.path());
    QStringList warnings, urls;
    form.Commands().Warn = [&](const QString &t, const QString &caption) {
        warnings << caption + "|" + t;
    };
    auto previous = platform::SetOpener(std::make_unique<FitOpener>(urls));
    const QString file = dir.filePath("data/audio_bitrates.txt");
    ASSERT_EQ(AppParams.AudioBitratesFile, file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder of that name is not the file
    form.sbtnAudioBitrateInfo->OnClick(form.sbtnAudioBitrateInfo);
    EXPECT_TRUE(urls.isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(AppStrings.Main.Warning + "|"));
    EXPECT_TRUE(warnings[0].contains(file));
    ASSERT_TRUE(QDir().rmdir(file));
    ASSERT_TRUE(QFile::copy(shipped, file));
    form.sbtnAudioBitrateInfo->OnClick(form.sbtnAudioBitrateInfo);
    EXPECT_EQ(urls, QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_EQ(warnings.size(), 1);

    // No program for the file: the button says so rather than doing nothing.
    platform::SetOpener(std::make_unique<FitOpener>(urls, false));
    form.sbtnAudioBitrateInfo->OnClick(form.sbtnAudioBitrateInfo);
    platform::SetOpener(std::move(previous));
    EXPECT_EQ(urls.size(), 2);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[1],
              AppStrings.Main.Warning + "|" + FormatLangStr(AppStrings.Main.FileNotOpened, file));
}
