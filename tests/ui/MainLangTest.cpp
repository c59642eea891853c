/*
 * Tests how the main window takes its texts from language files. The MainLang fixture gives each
 * test a temporary program folder with a lang subfolder. It copies shipped language files into it
 * or writes generated ones, and it writes the Kelvara.ini settings file. TearDown sets the shared
 * string table back to English and clears the language list. languageFile walks AppStringsTable
 * and writes one key per readable entry, so marker texts can reveal which control took its wording
 * from which key. The tests cover the file chosen on first start from the locale, the settings
 * file's choice, SetLang reaching every shown text, German texts fitting their controls, bound
 * labels through a language switch, and the shipped English and German files.
 */
#include "ui/MainLang.h"
#include "components/BasicPanel.h"
#include "engine/AppStrings.h"
#include "engine/FileRows.h"
#include "foundation/MemIniFile.h"
#include "ui/BoundLabelRoom.h"
#include "ui/FileGrid.h"
#include "ui/LangIniList.h"
#include "ui/Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// KELVARA_SOURCE_DIR must expand to a string literal, because it is joined with the suffix at
// compile time.
const QString kShippedLang = QStringLiteral(KELVARA_SOURCE_DIR "/app/lang");

QString sectionOf(const TAppStringsEntry &e)
{
    // An entry's Section and Key are Latin-1 char strings, so both helpers convert them with
    // fromLatin1.
    return QString::fromLatin1(e.Section);
}

QString keyOf(const TAppStringsEntry &e)
{
    return QString::fromLatin1(e.Key);
}

// A language file with every readable key set by Text (keys for which it gives nothing are left
// out).
QByteArray languageFile(const char *english,
                        const std::function<QString(const TAppStringsEntry &)> &text)
{
    // The file starts with a UTF-8 byte order mark, uses CRLF line ends, and opens with the INFO
    // section holding LangName_InEnglish.
    QByteArray file = QByteArray("\xEF\xBB\xBF[INFO]\r\nLangName_InEnglish=") + english + "\r\n";
    // This tracks the open section, so a header is written only when an entry's section differs
    // from the one before it. Entries of one section must therefore sit next to each other in the
    // table, or their header is written twice.
    QString section = QStringLiteral("INFO");
    for (const TAppStringsEntry &e : AppStringsTable()) {
        // Entries with Read false are skipped in the same way as entries for which the callback
        // gives a null QString. An empty but non-null string is still written, as an empty value.
        const QString value = e.Read ? text(e) : QString();
        if (value.isNull())
            continue;
        if (sectionOf(e) != section) {
            section = sectionOf(e);
            file += "[" + section.toUtf8() + "]\r\n";
        }
        file += keyOf(e).toUtf8() + "=" + value.toUtf8() + "\r\n";
    }
    return file;
}

QString marker(const TAppStringsEntry &e)
{
    // For example, section MAIN and key Auto give "X:MAIN.Auto", the value the marker test asserts
    // for AppStrings.Main.Auto.
    return QStringLiteral("X:%1.%2").arg(sectionOf(e), keyOf(e));
}

// The English texts of the main window's record.
QSet<QString> englishMainTexts()
{
    QSet<QString> texts;
    TAppStrings english;
    for (const TAppStringsEntry &e : AppStringsTable())
        if (sectionOf(e) == u"MAIN" && !e.Field(english).isEmpty())
            texts.insert(e.Field(english));
    return texts;
}

// Every text the window shows: actions, buttons, labels, group boxes, tool tips, headers and
// list items, each with where it was found.
QList<QPair<QString, QString>> shownTexts(TFormMain &form)
{
    QList<QPair<QString, QString>> texts;
    // Empty texts are dropped, so unset tool tips and icon texts are not reported as findings.
    const auto add = [&](const QString &where, const QString &text) {
        if (!text.isEmpty())
            texts.append({where, text});
    };
    for (QAction *a : form.findChildren<QAction *>()) {
        add("action " + a->objectName(), a->text());
        add("action hint " + a->objectName(), a->toolTip());
        add("action icon text " + a->objectName(), a->iconText());
    }
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // A widget with no object name is reported by its class name.
        const QString name =
            w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        add("hint of " + name, w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            add("label " + name, l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add("button " + name, b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            add("group box " + name, g->title());
        if (auto *cb = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < cb->count(); ++i)
                add("item of " + name, cb->itemText(i));
    }
    // The five flip panels' captions and the grid's column headers are not read through the widget
    // loop above, so they are collected here.
    for (TQZNxFlipPanel *p :
         {form.fpOutput, form.fpProfile, form.fpAudio, form.fpAdditional, form.fpTag}) {
        add("panel caption", p->Caption());
        add("panel right caption", p->RightCaption());
    }
    for (int col = 0; col < form.ng->model()->columnCount(); ++col)
        add("header", form.ng->model()->headerData(col, Qt::Horizontal).toString());
    return texts;
}

class MainLang : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("lang"));
    }
    void TearDown() override
    {
        AppStrings.SetEN(); // the table is shared by every test of this program
        // Clearing the language list makes the next test's window build it again from its own
        // folder.
        LangIniList.reset();
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        // Truncate lets a second write of the same name, such as the rewritten settings file,
        // replace the earlier content entirely.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void ship(const QString &name)
    {
        // QFile::copy does not overwrite an existing target, so each test can ship a given file
        // only once.
        ASSERT_TRUE(QFile::copy(kShippedLang + "/" + name, dir.filePath("lang/" + name)));
    }
    // A settings file; Left=0 makes it the settings of an earlier run (no first start).
    void settings(const QByteArray &main) { write("Kelvara.ini", "[MAIN]\r\n" + main); }
    QString appDir() const { return dir.path(); }
    QTemporaryDir dir;
};

TEST_F(MainLang, FirstStartTakesTheFileOfTheSystemLanguage)
{
    ship("German.ini");
    TFormMain form(appDir());
    // With no settings file in the folder, the window counts as a first start.
    ASSERT_TRUE(FirstRun);
    EXPECT_EQ(AppStrings.Main.actConvert, "Convert checked files..."); // CTest runs under C
    // This is a name for InitLang to replace, showing that it overwrites the setting when it finds
    // a file for the locale.
    AppParams.LanguageIni = "Previous.ini";
    // The locale is passed explicitly, so the result does not depend on the machine running the
    // test.
    form.InitLang(QLocale("de_DE"));
    EXPECT_EQ(AppParams.LanguageIni, "German.ini");
    EXPECT_EQ(AppStrings.Main.actConvert, "Markierte Dateien konvertieren...");
    ASSERT_TRUE(LangIniList);
    // German.ini is the only file in the lang folder, so the list has one entry, and its native
    // name comes from the file's INFO section.
    ASSERT_EQ(LangIniList->Count(), 1);
    EXPECT_EQ(LangIniList->Items(0).LangName_Native, "Deutsch");
    // The window follows once its language method runs.
    form.SetLang();
    EXPECT_EQ(form.actConvert->text(), "Markierte Dateien konvertieren...");
    // The action's icon text and the convert button share one text, which differs from the
    // action's menu text.
    EXPECT_EQ(form.actConvert->iconText(), "KONVERTIEREN");
    EXPECT_EQ(form.btnConvert->text(), "KONVERTIEREN");
    EXPECT_EQ(form.BoundLabel(form.cbOutputFormat)->text(), "Ausgabeformat:");
    EXPECT_EQ(form.cbAudioTrackNo->itemText(0), "Auto (erste Tonspur)");
}

TEST_F(MainLang, FirstStartWithoutTheFileStaysEnglish)
{
    TFormMain form(appDir());
    AppParams.LanguageIni = "Previous.ini";
    form.InitLang(QLocale("de_DE"));
    // Without German.ini in the folder, the earlier name is kept and the table stays English.
    EXPECT_EQ(AppParams.LanguageIni, "Previous.ini");
    EXPECT_EQ(AppStrings.Main.actConvert, "Convert checked files...");
}

TEST_F(MainLang, TheSettingsFileWinsOverTheSystemLanguage)
{
    ship("German.ini");
    ship("English.ini");
    settings("Left=120\r\nLanguageIni=English.ini\r\n"); // still a first start
    TFormMain form(appDir());
    ASSERT_TRUE(FirstRun);
    form.InitLang(QLocale("de_DE"));
    // InitLang loads German first; LoadSettingsFromIni then replaces it with the file the settings
    // name, which brings the texts back to English.
    EXPECT_EQ(AppStrings.Main.Play, "Abspielen");
    form.LoadSettingsFromIni();
    EXPECT_EQ(AppParams.LanguageIni, "English.ini");
    EXPECT_EQ(AppStrings.Main.Play, "Play");
}

TEST_F(MainLang, ALaterStartLoadsTheNamedFileAndAnEmptyNameKeepsEnglish)
{
    ship("German.ini");
    // Left=0 with a language name gives a later start (FirstRun is false), and the constructor
    // loads the named file without InitLang being called.
    settings("Left=0\r\nLanguageIni=German.ini\r\n");
    {
        TFormMain form(appDir());
        EXPECT_FALSE(FirstRun);
        EXPECT_EQ(form.actAddFiles->text(), "Dateien zur Liste hinzufügen...");
        EXPECT_EQ(form.cbTagSettings->currentText(), "Aus der Quelle kopieren");
        EXPECT_EQ(form.fpTag->Caption(), "Metadaten - Aus der Quelle kopieren");
        EXPECT_EQ(form.cbProfileNew->itemText(0), "Einstellungen der letzten Sitzung");
    }
    // The table is shared, so it is set back to English by hand; an empty name loads nothing, and
    // the German texts would otherwise remain.
    AppStrings.SetEN();
    settings("Left=0\r\nLanguageIni=\r\n");
    TFormMain form(appDir());
    EXPECT_EQ(AppParams.LanguageIni, "");
    EXPECT_EQ(form.actAddFiles->text(), "Add files to list...");
    EXPECT_EQ(form.cbTagSettings->currentText(), "Copy from source");
}

TEST_F(MainLang, EveryTextOfTheWindowFollowsTheLanguage)
{
    // Marker.ini sets every readable key to its section.key marker, so any English text still on
    // screen points to a control SetLang missed.
    write("lang/Marker.ini", languageFile("Marker", marker));
    settings("Left=0\r\nLanguageIni=Marker.ini\r\n");
    TFormMain form(appDir());
    ASSERT_EQ(AppStrings.Main.Auto, "X:MAIN.Auto");

    // A control that SetLang missed is empty (nothing else words it) or still English.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Widgets other than labels, check boxes and group boxes keep "-" and pass; only those
        // three kinds must carry some text.
        QString text = QStringLiteral("-");
        if (auto *l = qobject_cast<QLabel *>(w)) {
            text = l->text();
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            text = c->text();
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            text = g->title();
        }
        EXPECT_FALSE(text.isEmpty()) << "an empty " << w->metaObject()->className();
    }
    const QSet<QString> english = englishMainTexts();
    // A shown text equal to an English MAIN text means that control was not reworded.
    for (const auto &[where, text] : shownTexts(form))
        EXPECT_FALSE(english.contains(text)) << where.toStdString() << ": " << text.toStdString();

    // Every action of the window carries its design name.
    for (const TMainActionRow &row : MainActionRows())
        if (QAction *a = row.Action(form)) {
            EXPECT_EQ(a->objectName(), row.Name);
        }
    QAction *addFiles = form.findChild<QAction *>("actAddFiles");
    ASSERT_NE(addFiles, nullptr);
    EXPECT_EQ(addFiles->text(), "X:MAIN.actAddFiles");
    EXPECT_EQ(addFiles->toolTip(), "X:MAIN.actAddFiles");
    // The action's icon text comes from the btnAdd key, not from actAddFiles.
    EXPECT_EQ(addFiles->iconText(), "X:MAIN.btnAdd");
    // The browse button keeps a fixed "..." caption, while its tool tip comes from the action's
    // key.
    EXPECT_EQ(form.btnBrowseOutDir->text(), "...");
    EXPECT_EQ(form.btnBrowseOutDir->toolTip(), "X:MAIN.actBrowseOutDir");
    EXPECT_EQ(form.chKeepDates->toolTip(), "X:MAIN.KeepFileDates");
    EXPECT_EQ(form.gbTimeRange->title(), "X:MAIN.gbTimeRange");
    // The unit suffix is appended to the translated column name; it is not part of the language
    // text.
    EXPECT_EQ(form.ng->model()->headerData(colAudioBitrate, Qt::Horizontal).toString(),
              "X:MAIN.colAudioBitrate [kbit/s]");

    // Language B lacks the bit-rate column's text; a chosen number survives the switch and the
    // old word for Auto gives way to B's.
    write("lang/B.ini", languageFile("B", [](const TAppStringsEntry &e) {
              // Language B gives a null QString for colAudioBitrate, so that key is left out of
              // B.ini, and every other key reads "B:" followed by its key.
              return QString::fromLatin1(e.Key) == u"colAudioBitrate"
                         ? QString()
                         : QStringLiteral("B:%1").arg(QString::fromLatin1(e.Key));
          }));
    // The chosen bit rate of 192 must survive SetLang refilling the list, while the Auto entries
    // at index 0 take B's word.
    form.cbAudioBitrate->setCurrentIndex(form.cbAudioBitrate->findText("192"));
    ASSERT_EQ(form.cbAudioSampling->currentIndex(), 0);
    form.cbTagSettings->setCurrentIndex(1);
    // The table is reset to English before B is loaded, so the key missing from B falls back to
    // English, as the header check expects.
    AppStrings.SetEN();
    ASSERT_TRUE(LoadLangFile(AppStrings, AppParams.LangDir, "B.ini"));
    form.SetLang();
    EXPECT_EQ(form.ng->model()->headerData(colAudioBitrate, Qt::Horizontal).toString(),
              "Audio bitrate [kbit/s]");
    EXPECT_EQ(form.cbAudioBitrate->currentText(), "192");
    EXPECT_EQ(form.cbAudioSampling->currentText(), "B:Auto");
    EXPECT_EQ(form.cbAudioChannels->currentText(), "B:Auto");
    EXPECT_EQ(form.cbTagSettings->currentIndex(), 1);
    // The caption joins the panel's text and the text of the chosen tag mode (index 1) with " - ".
    EXPECT_EQ(form.fpTag->Caption(), "B:cpTag - B:Tag_Add");
    EXPECT_EQ(form.cbProfileNew->itemText(1), "B:cbProfile_DefaultSettings");
    // The output panel's right caption shows the folder mode's text in the new language.
    EXPECT_EQ(form.fpOutput->RightCaption(), "B:OutDirMode_TheSame");
}

// Rows as the grid shows them after adding, one with a long name.
QVector<TFileRow> sampleRows()
{
    // The rows are alike except for their names; one long name gives the grid wide content while
    // the German window is laid out.
    QVector<TFileRow> rows;
    const QStringList names{
        "/home/anna/Videos/Konzert.webm",
        "/home/anna/Videos/Mitschnitte/Ein sehr langer Dateiname eines Konzertmitschnitts aus "
        "dem Sommer mit Zugabe und Interview.mp4",
        "/home/anna/Musik/Hörbuch Kapitel 1.m4a"};
    for (const QString &name : names) {
        TFileRow r;
        r.FullFileName = name;
        r.FileName = QFileInfo(name).fileName();
        r.Directory = QFileInfo(name).path();
        r.Size = 12345678;
        r.DurationMs = 215000;
        r.Audio = "AAC, 128 kbit/s";
        r.AudioCodec = "AAC";
        r.AudioBitrate = 128;
        r.AudioChannels = 2;
        r.AudioSampling = 44100;
        rows << r;
    }
    return rows;
}

TEST_F(MainLang, TheGermanWindowShowsEveryTextWhole)
{
    ship("German.ini");
    // The settings fix the window at 1024 by 722, so the widths are checked at a known size.
    settings("Left=0\r\nTop=0\r\nWidth=1024\r\nHeight=722\r\nLanguageIni=German.ini\r\n");
    TFormMain form(appDir());
    form.Grid()->Model().AppendRows(sampleRows());
    form.cbTagSettings->setCurrentIndex(1); // shows the Metadata panel's fields
    for (TQZNxFlipPanel *p :
         {form.fpOutput, form.fpProfile, form.fpAudio, form.fpAdditional, form.fpTag})
        p->SetExpanded(true);
    form.show();
    // Pending layout events are processed before any widths are read.
    QCoreApplication::processEvents();
    const QImage shot = form.grab().toImage();
    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(out)).filePath("main-german.png"));

    // Every label and check box gets the width its text needs.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Only visible labels and check boxes are measured; hidden ones are not laid out.
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w)))
            continue;
        // A width below the size hint means the control's text is cut off.
        EXPECT_GE(w->width(), w->sizeHint().width())
            << w->metaObject()->className() << " "
            << (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text()
                                          : qobject_cast<QCheckBox *>(w)->text())
                   .toStdString();
    }
}

// The settings lists' captions are their bound labels: worded by the language, left of their
// list, and in room the layout keeps free, also after the language changes their widths.
TEST_F(MainLang, TheSettingsListsCarryTheirLabelsThroughALanguageSwitch)
{
    ship("German.ini");
    settings("Left=0\r\nTop=0\r\nWidth=1024\r\nHeight=722\r\nLanguageIni=German.ini\r\n");
    TFormMain form(appDir());
    for (TQZNxFlipPanel *p : {form.fpOutput, form.fpAudio, form.fpAdditional})
        p->SetExpanded(true);
    form.show();
    using S = TMainModuleStrings;
    // Each list is paired with the TMainModuleStrings member that holds its label's text. The
    // member is read through a pointer to member, so the expected text follows whichever language
    // is loaded.
    const std::pair<TQzpComboBox *, QString S::*> lists[] = {
        {form.cbOutDirMode, &S::OutputDir},
        {form.cbOutputExists, &S::lblIfOutputExists},
        {form.cbOutputFormat, &S::lblOutputFormat},
        {form.cbBitrateMode, &S::lblBitrateMode},
        {form.cbAudioBitrate, &S::lblAudioBitrate},
        {form.cbPresets, &S::lblLamePreset},
        {form.cbAudioSampling, &S::lblAudioSampling},
        {form.cbAudioChannels, &S::lblAudioChannels},
        {form.cbAudioStereoMode, &S::lblAudioStereoMode},
        {form.cbAudioAlgoQuality, &S::lblAudioAlgoQuality},
        {form.cbAudioTrackNo, &S::gbAudioTrackNo},
        {form.cbAfterConversion, &S::lblAfterConversion},
    };
    // check is run once per language. It saves screenshots only when KELVARA_SHOT_DIR is set, then
    // tests every list's label for its text, parent, visibility, width, place and overlap.
    const auto check = [&](const char *language) {
        QCoreApplication::processEvents();
        if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty()) {
            const QDir dir(QString::fromLocal8Bit(out));
            form.pnNav->grab().save(dir.filePath(QStringLiteral("column-%1.png").arg(language)));
            form.fpAdditional->grab().save(
                dir.filePath(QStringLiteral("additional-%1.png").arg(language)));
        }
        for (const auto &[cb, field] : lists) {
            SCOPED_TRACE(std::string(language) + " " + (AppStrings.Main.*field).toStdString());
            const QLabel *label = cb->BoundLabel();
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), AppStrings.Main.*field);
            EXPECT_EQ(label->parentWidget(), cb->parentWidget());
            EXPECT_TRUE(label->isVisible());
            EXPECT_GE(label->width(), label->sizeHint().width());
            // The label ends exactly BoundLabelSpacing pixels to the left of its list, and right()
            // is inclusive, hence the +1. For example, a label whose right edge is at 99 with a
            // spacing of 4 puts the list at x 104.
            EXPECT_EQ(label->geometry().right() + 1 + cb->BoundLabelSpacing(), cb->x());
            EXPECT_GE(label->x(), 0);
            // Every other visible direct child of the same parent must not meet the label;
            // TBoundLabelRoom widgets are left out of this check.
            for (const QWidget *other :
                 cb->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (other != label && other->isVisible() &&
                    !qobject_cast<const TBoundLabelRoom *>(other)) {
                    EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                        << other->metaObject()->className() << " "
                        << other->objectName().toStdString();
                }
        }
    };
    check("German");
    // Switching back to English changes the labels' widths, so SetLang must place them again, and
    // the second check confirms it.
    AppStrings.SetEN();
    form.SetLang();
    EXPECT_EQ(form.cbOutputFormat->BoundLabel()->text(), "Output format:");
    check("English");
}

TEST(MainLangFiles, EnglishIsBuiltInAndGermanIsComplete)
{
    TAppStrings strings;
    ASSERT_TRUE(strings.LoadFromFile(kShippedLang + "/English.ini"));
    TAppStrings english;
    // English.ini loaded into a fresh table must give every field the built-in English value.
    for (const TAppStringsEntry &e : AppStringsTable())
        EXPECT_EQ(e.Field(strings), e.Field(english)) << e.Key;
    EXPECT_EQ(strings.LanguageName, "English");

    const QString german = kShippedLang + "/German.ini";
    QFile raw(german);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.read(3) == "\xEF\xBB\xBF"); // UTF-8 with its mark
    const TQzpMemIniFile ini(german);
    ASSERT_FALSE(ini.LoadFailed());
    EXPECT_EQ(ini.ReadString("INFO", "LangName_InEnglish", ""), "German");
    EXPECT_EQ(ini.ReadString("INFO", "LangName_Native", ""), "Deutsch");
    for (const TAppStringsEntry &e : AppStringsTable()) {
        if (!e.Read)
            continue;
        ASSERT_TRUE(ini.ValueExists(sectionOf(e), keyOf(e))) << e.Section << "." << e.Key;
        const QString text = ini.ReadString(sectionOf(e), keyOf(e), QString());
        const QString englishText = QString::fromUtf8(e.English);
        // Both texts must hold the same number of %s placeholders, so formatting with the same
        // arguments fills each one.
        EXPECT_EQ(text.count("%s"), englishText.count("%s")) << e.Key;
        // German must have text only where English has some; keys that are empty in English may
        // stay empty.
        if (!englishText.isEmpty()) {
            EXPECT_FALSE(text.isEmpty()) << e.Key;
        }
    }
    EXPECT_TRUE(strings.LoadFromFile(german));
    EXPECT_EQ(strings.LanguageName, "German");

    // Both sit beside the built program.
    const QDir beside = QFileInfo(QStringLiteral(KELVARA_BINARY)).dir();
    EXPECT_TRUE(QFileInfo(beside.filePath("lang/English.ini")).isFile());
    EXPECT_TRUE(QFileInfo(beside.filePath("lang/German.ini")).isFile());
}

} // namespace
