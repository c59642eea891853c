/*
 * Tests how a language .ini file is mapped to a QLocale and how Qt's own texts follow that locale.
 * LangFileLocale reads the Locale key of the [INFO] section, and when that key is missing or
 * unknown it falls back to a table keyed by the file name, even for a file that does not exist.
 * ApplyQtTranslation returns true for German and false for the C locale, which brings back Qt's
 * English texts. A TFormMain opened on a folder whose Kelvara.ini names German.ini makes Qt's
 * buttons German until FreeSharedObjects is called. The German checks are skipped when Qt has no
 * qtbase_de.qm.
 */
#include "ui/QtTranslation.h"

#include "engine/AppStrings.h"
#include "tests/support/Files.h"
#include "ui/LangIniList.h"
#include "ui/Main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara;

using test::writeFile;

namespace
{

// The text Qt's message boxes put on their Cancel button.
QString cancelText()
{
    // The lookup goes through every installed translator, so the returned text shows which Qt
    // translation is active.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

bool germanQtTranslationInstalled()
{
    // Without this file in Qt's translations folder, "Cancel" could never become "Abbrechen", so
    // the test would fail for reasons outside the code.
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm");
}

} // namespace

TEST(QtTranslation, ALanguageFileNamesItsLocaleOrTheFirstStartTableDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case writes File with an [INFO] section followed by Info. The Locale key wins when it
    // is known; " fr " with spaces still gives French, so the value is trimmed; "zz" is ignored
    // and the name decides. A name absent from the table, or English.ini, gives QLocale::C.
    const struct {
        const char *File;
        const char *Info;
        QLocale::Language Expected;
    } cases[] = {
        {"Deutsch.ini", "Locale=de\n", QLocale::German},
        {"German.ini", "", QLocale::German},            // the table knows the name
        {"French.ini", "Locale=zz\n", QLocale::French}, // an unknown locale: the name decides
        {"Mine.ini", "Locale= fr \n", QLocale::French},
        {"Mine2.ini", "", QLocale::C},
        {"English.ini", "", QLocale::C},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.File);
        writeFile(path, QByteArray("[INFO]\nLangName_InEnglish=X\n") + c.Info);
        EXPECT_EQ(LangFileLocale(path).language(), c.Expected) << c.File;
    }
    // The German.ini shipped in the source tree must resolve to German as well.
    EXPECT_EQ(LangFileLocale(QStringLiteral(KELVARA_SOURCE_DIR "/app/lang/German.ini")).language(),
              QLocale::German);
    EXPECT_EQ(LangFileLocale(dir.filePath("Italian.ini")).language(), QLocale::Italian); // no file
}

TEST(QtTranslation, QtsOwnTextsFollowTheLanguageFile)
{
    if (!germanQtTranslationInstalled())
        GTEST_SKIP() << "Qt's German translation is not installed";
    EXPECT_TRUE(ApplyQtTranslation(QLocale(QLocale::German)));
    EXPECT_EQ(cancelText(), "Abbrechen");
    EXPECT_TRUE(ApplyQtTranslation(QLocale(QLocale::German))); // replaced, not stacked
    // After the second German call, switching to C restores "Cancel", so no German translator is
    // left behind.
    EXPECT_FALSE(ApplyQtTranslation(QLocale::c()));
    EXPECT_EQ(cancelText(), "Cancel");

    // The program starts in German: Qt's buttons speak German until the window is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("lang"));
    ASSERT_TRUE(
        QFile::copy(KELVARA_SOURCE_DIR "/app/lang/German.ini", dir.filePath("lang/German.ini")));
    // The form reads its settings from dir.path(), and LanguageIni names the German.ini copied
    // into the lang folder beside it.
    writeFile(dir.filePath("Kelvara.ini"), "[MAIN]\nLeft=0\nLanguageIni=German.ini\n");
    {
        TFormMain form(dir.path());
        EXPECT_EQ(cancelText(), "Abbrechen");
        // FreeSharedObjects alone, before the form is destroyed at the closing brace, already
        // gives Qt its English texts back.
        form.FreeSharedObjects();
        EXPECT_EQ(cancelText(), "Cancel");
    }
    // Returns the program's own strings to English so that later tests do not inherit the German
    // loaded by the form.
    AppStrings.SetEN();
}
