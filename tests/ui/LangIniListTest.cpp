/*
 * Tests choosing a language file from a locale, scanning a folder into TLangIniList with names
 * read from the INFO section in several encodings, and lookups by native name and short file name.
 * It also covers replacing the global list, and LoadLangFile refusing anything but a named regular
 * file. Files are written into temporary folders with writeFile and info.
 */
#include "ui/LangIniList.h"

#include "engine/AppStrings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kelvara;

namespace
{

// Truncates, so writing a file again replaces its content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Builds a minimal INFO section with CRLF line ends and the two name keys.
QByteArray info(const char *english, const QByteArray &native)
{
    return QByteArray("[INFO]\r\nLangName_InEnglish=") + english + "\r\nLangName_Native=" + native +
           "\r\n";
}

TEST(LangFileForLocale, TheSystemLanguageChoosesTheFile)
{
    // The language decides: Brazil and Portugal share Portuguese_BR.ini, both Norwegian forms
    // share one file, Croatian, Serbian and Bosnian share Croatian.ini, and both Chinese locales
    // share one. Catalan, Irish and the C locale fall back to English.ini.
    const struct {
        const char *locale;
        const char *file;
    } cases[] = {
        {"de_DE", "German.ini"},     {"pt_BR", "Portuguese_BR.ini"}, {"pt_PT", "Portuguese_BR.ini"},
        {"ca_ES", "English.ini"},    {"en_GB", "English.ini"},       {"C", "English.ini"},
        {"nb_NO", "Norwegian.ini"},  {"nn_NO", "Norwegian.ini"},     {"hr_HR", "Croatian.ini"},
        {"sr_RS", "Croatian.ini"},   {"bs_BA", "Croatian.ini"},      {"zh_CN", "Chinese.ini"},
        {"zh_TW", "Chinese.ini"},    {"uk_UA", "Ukrainian.ini"},     {"be_BY", "Belarusian.ini"},
        {"vi_VN", "Vietnamese.ini"}, {"ga_IE", "English.ini"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LangFileForLocale(QLocale(QString::fromLatin1(c.locale))), c.file) << c.locale;
    EXPECT_EQ(LangFileForLocale(QLocale::c()), "English.ini");
}

TEST(LangIniList, ListsTheFolderInNameOrderWithDecodedNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("b.ini"), info("Bravo", "Bravo native"));
    writeFile(dir.filePath("A.INI"), info("Alpha", "  Alpha Native  "));
    writeFile(dir.filePath("c.ini"), info("", "Charlie")); // no display name: not listed
    writeFile(dir.filePath("d.txt"), info("Delta", "Delta"));
    // UTF-16 LE with its mark.
    const QString utf16 = QStringLiteral("[INFO]\r\nLangName_InEnglish=Russian\r\n"
                                         "LangName_Native=Русский\r\n");
    QByteArray le("\xFF\xFE", 2);
    le.append(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
    writeFile(dir.filePath("e.ini"), le);
    // Windows-1252 without a mark: "Français".
    writeFile(dir.filePath("f.ini"), info("French", "Fran\xE7"
                                                    "ais"));
    // A subfolder and a FIFO with a matching name must be skipped, not read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    writeFile(dir.filePath("sub/g.ini"), info("Golf", "Golf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("h.ini")).constData(), 0600), 0);

    TLangIniList list;
    list.AddIniFilesFromDir(dir.path(), ".ini"); // one leading dot is dropped
    // A.INI, b.ini, e.ini and f.ini are listed. c.ini has no display name, d.txt has the wrong
    // extension, sub/g.ini is not searched and h.ini is a FIFO. The upper-case extension still
    // matches.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0].FileName, dir.filePath("A.INI"));
    // DisplayName is taken from LangName_InEnglish, the key the global list names below.
    EXPECT_EQ(list[0].DisplayName, "Alpha");
    EXPECT_EQ(list[1].LangName_InEnglish, "Bravo");
    EXPECT_EQ(list[2].LangName_Native, "Русский");
    EXPECT_EQ(list[3].LangName_Native, "Français");

    // Trimmed and compared without case, against a stored name that itself had spaces.
    const TLangIniListItem *byNative = list.GetItemByNativeName(" alpha NATIVE ");
    ASSERT_NE(byNative, nullptr);
    EXPECT_EQ(byNative->LangName_InEnglish, "Alpha");
    // Case folding covers the non-ASCII "ç" too.
    EXPECT_EQ(list.GetItemByNativeName("FRANÇAIS"), &list[3]);
    // Short file names are matched trimmed and without case, so " a.ini " finds A.INI.
    EXPECT_EQ(list.GetItemByShortFileName(" a.ini "), &list[0]);
    EXPECT_EQ(list.GetItemByShortFileName(" B.INI"), &list[1]);
    EXPECT_EQ(list.GetItemByShortFileName("c.ini"), nullptr);
    EXPECT_EQ(list.GetItemByNativeName("Charlie"), nullptr);

    TLangIniList missing;
    // A missing folder gives an empty list, and an extension without a dot is accepted.
    missing.AddIniFilesFromDir(dir.filePath("nowhere"), "ini");
    EXPECT_EQ(missing.Count(), 0);
}

TEST(LangIniList, PrepareReplacesTheGlobalList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("German.ini"), info("German", "Deutsch"));
    PrepareLangIniList(dir.path());
    ASSERT_TRUE(LangIniList);
    EXPECT_EQ(LangIniList->Count(), 1);
    EXPECT_EQ(LangIniList->SectionWithDisplayName, "INFO");
    EXPECT_EQ(LangIniList->DisplayNameID, "LangName_InEnglish");
    // A missing folder still leaves a list, only empty.
    PrepareLangIniList(dir.filePath("nowhere"));
    ASSERT_TRUE(LangIniList);
    EXPECT_EQ(LangIniList->Count(), 0);
    // Cleared, so the global list does not outlive the test.
    LangIniList.reset();
}

TEST(LoadLangFile, OnlyANamedRegularFileIsLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("Test.ini"), "[MAIN]\r\nAuto=Automatik\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Folder.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("Fifo.ini")).constData(), 0600), 0);

    TAppStrings strings;
    // Blank names, a folder, a FIFO and a missing file each fail and leave the English default
    // untouched.
    for (const char *name : {"", "  ", "Folder.ini", "Fifo.ini", "Missing.ini"}) {
        EXPECT_FALSE(LoadLangFile(strings, dir.path(), QString::fromLatin1(name))) << name;
        EXPECT_EQ(strings.Main.Auto, "Auto") << name;
    }
    EXPECT_TRUE(LoadLangFile(strings, dir.path(), "Test.ini"));
    EXPECT_EQ(strings.Main.Auto, "Automatik");
    // The table itself refuses what is not a regular file (a FIFO would block the read).
    EXPECT_FALSE(strings.LoadFromFile(dir.filePath("Fifo.ini")));
}

} // namespace
