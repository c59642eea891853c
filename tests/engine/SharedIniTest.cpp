#include "engine/settings/SharedIni.h"

#include "tests/support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara;
using test::writeFile;

// Within a scope a file is parsed once while it stays as it was; a rewritten file, a missing
// one and every read outside a scope are parsed anew.
TEST(SharedIni, ParsedOnceWhileTheFileStaysTheSame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("Kelvara.ini");
    writeFile(ini, "[MAIN]\r\nLeft=0\r\n");
    const int start = SharedIniParseCount(ini);

    EXPECT_EQ(ReadSharedIni(ini, TIniEncoding::Utf8)->ReadString("MAIN", "Left", "?"), "0");
    ReadSharedIni(ini, TIniEncoding::Utf8);
    EXPECT_EQ(SharedIniParseCount(ini), start + 2); // no scope: nothing kept

    {
        const TSharedIniScope scope;
        const auto first = ReadSharedIni(ini, TIniEncoding::Utf8);
        {
            const TSharedIniScope inner;
            EXPECT_EQ(ReadSharedIni(ini, TIniEncoding::Utf8), first);
        }
        EXPECT_EQ(ReadSharedIni(ini, TIniEncoding::Utf8), first); // the outer scope still keeps it
        EXPECT_EQ(SharedIniParseCount(ini), start + 3);

        writeFile(ini, "[MAIN]\r\nLeft=120\r\nTop=5\r\n"); // written meanwhile: read anew
        EXPECT_EQ(ReadSharedIni(ini, TIniEncoding::Utf8)->ReadString("MAIN", "Left", "?"), "120");
        EXPECT_EQ(SharedIniParseCount(ini), start + 4);

        QFile::remove(ini);
        EXPECT_EQ(ReadSharedIni(ini, TIniEncoding::Utf8)->ReadString("MAIN", "Left", "?"), "?");
    }
}
