/*
 * Checks the language table behind TAppStrings: the list below names every section.key a language
 * file may hold, and AppStringsTable must match it exactly. A language file is written with
 * writeBytes and read with LoadFromFile into a TAppStrings that starts with the English texts.
 * SetEN puts English back, so switching language is SetEN then LoadFromFile. The tests cover a
 * marker for every field, the Close text shared among windows, five encodings, the ini syntax, and
 * FormatLangStr, which turns escapes into characters before filling in %s placeholders.
 */
#include <gtest/gtest.h>

#include "engine/AppStrings.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace kelvara;

namespace {

// Every key a language file may hold, as translators know them (section.key), kept apart from
// the table in the code so that a misspelt key there shows.
const char *const kLanguageKeys[] = {
    "MAIN.Yes",
    "MAIN.No",
    "MAIN.Auto",
    "MAIN.AverageShort",
    "MAIN.actShowCmdLine",
    "MAIN.cbProfile_TheLastSessionSettings",
    "MAIN.cbProfile_DefaultSettings",
    "MAIN.cpProfile",
    "MAIN.mnuLinks",
    "MAIN.dlgSaveProfile_Filter",
    "MAIN.dlgOpenProfile_Filter",
    "MAIN.dlgSaveFileList_Filter",
    "MAIN.dlgOpenFileList_Filter",
    "MAIN.dlgSaveBAT_Filter",
    "MAIN.dlgOpen_Filter1",
    "MAIN.Custom",
    "MAIN.mnuFile",
    "MAIN.mnuFileList",
    "MAIN.mnuEncoder",
    "MAIN.mnuHelp",
    "MAIN.colNo",
    "MAIN.colFullFileName",
    "MAIN.colFile",
    "MAIN.colDirectory",
    "MAIN.colSize",
    "MAIN.colStatus",
    "MAIN.colDuration",
    "MAIN.colVideo",
    "MAIN.colIcon",
    "MAIN.colAudio",
    "MAIN.colAudioCodec",
    "MAIN.colAudioBitrate",
    "MAIN.colAudioChannels",
    "MAIN.colAudioSampling",
    "MAIN.colAudioStreamSize",
    "MAIN.colAudioCodecID",
    "MAIN.colAudioProfile",
    "MAIN.colTitle",
    "MAIN.colArtist",
    "MAIN.colAlbum",
    "MAIN.colTrackNo",
    "MAIN.colYear",
    "MAIN.colGenre",
    "MAIN.colMenu",
    "MAIN.colChapterCount",
    "MAIN.colChapterTitle",
    "MAIN.colChapterStart",
    "MAIN.colChapterEnd",
    "MAIN.colChapterNo",
    "MAIN.actConvert",
    "MAIN.actExit",
    "MAIN.actLoadProfile",
    "MAIN.actSaveProfile",
    "MAIN.actAddFiles",
    "MAIN.actAddFolder",
    "MAIN.actRemoveChecked",
    "MAIN.actMinimizeToTray",
    "MAIN.actShowMainWindow",
    "MAIN.actLoadFileList",
    "MAIN.actSaveFileList",
    "MAIN.actCheckAll",
    "MAIN.actInvertSelection",
    "MAIN.actUncheckAll",
    "MAIN.actCheckSelected",
    "MAIN.actUncheckSelected",
    "MAIN.actClearFileList",
    "MAIN.actGoToHomePage",
    "MAIN.actAbout",
    "MAIN.actShowOptions",
    "MAIN.actStayOnTop",
    "MAIN.btnStayOnTop",
    "MAIN.actBrowseOutDir",
    "MAIN.actExploreOutDir",
    "MAIN.actSaveBAT",
    "MAIN.actSetDefaultEncoderSettings",
    "MAIN.actShowHideFormErrors",
    "MAIN.actShowHideFileInfo",
    "MAIN.actShowProgressWindow",
    "MAIN.lblIfOutputExists",
    "MAIN.lblAfterConversion",
    "MAIN.cbAfterConversion_DoNothing",
    "MAIN.cbAfterConversion_CloseApplication",
    "MAIN.cbAfterConversion_CloseWindows",
    "MAIN.cbOutputExists_Rename",
    "MAIN.cbOutputExists_Overwrite",
    "MAIN.cbOutputExists_Skip",
    "MAIN.cpOutput",
    "MAIN.cpVideo",
    "MAIN.cpAudio",
    "MAIN.cpAdditional",
    "MAIN.cpTag",
    "MAIN.lblOutputFormat",
    "MAIN.lblAudioSampling",
    "MAIN.lblAudioChannels",
    "MAIN.lblAudioBitrate",
    "MAIN.btnAdd",
    "MAIN.btnAddFolder",
    "MAIN.btnRemove",
    "MAIN.btnConvert",
    "MAIN.btnOptions",
    "MAIN.btnHomePage",
    "MAIN.btnAbout",
    "MAIN.btnFileInfo",
    "MAIN.lblAudioVolume",
    "MAIN.gbFFmpegParams",
    "MAIN.actExploreDirectory",
    "MAIN.actExploreDirectoryNone",
    "MAIN.Error",
    "MAIN.Errors",
    "MAIN.Abort",
    "MAIN.Aborted",
    "MAIN.Close",
    "MAIN.CantCreateDirectory",
    "MAIN.Converting",
    "MAIN.Done",
    "MAIN.OK_Renamed",
    "MAIN.Skipped",
    "MAIN.OK_Overwritten",
    "MAIN.PleaseWait",
    "MAIN.Ready",
    "MAIN.AudioBitrateMustBeInteger",
    "MAIN.AudioSamplingMustBeInteger",
    "MAIN.CommandLineInfo",
    "MAIN.FFmpegNotExists",
    "MAIN.ToolCannotStart",
    "MAIN.gbAudioTrackNo",
    "MAIN.FirstAudioTrack",
    "MAIN.AudioLanguageUndefined",
    "MAIN.AudioLanguage",
    "MAIN.AudioChannels",
    "MAIN.Play",
    "MAIN.StartFrom_Percent",
    "MAIN.gbTimeRange",
    "MAIN.chTimeStart",
    "MAIN.chTimeEnd",
    "MAIN.lblTimeH",
    "MAIN.lblTimeM",
    "MAIN.lblTimeS",
    "MAIN.lblTimeMs",
    "MAIN.lblBitrateMode",
    "MAIN.lblLamePreset",
    "MAIN.ExtractAudioStream",
    "MAIN.lblTagSettings",
    "MAIN.Tag_Copy",
    "MAIN.Tag_Add",
    "MAIN.Tag_None",
    "MAIN.MP3TagsToWrite",
    "MAIN.TagArtist",
    "MAIN.TagAlbum",
    "MAIN.TagTitle",
    "MAIN.TagYear",
    "MAIN.TagTrackNo",
    "MAIN.TagGenre",
    "MAIN.TagComment",
    "MAIN.btnTagFileName",
    "MAIN.btnTagFileNameHint",
    "MAIN.chTagAddEncoderInfo",
    "MAIN.chTagAutoNumbering",
    "MAIN.actTagCopy",
    "MAIN.actTagPaste",
    "MAIN.actTagClear",
    "MAIN.OutputDir",
    "MAIN.OutDirMode_TheSame",
    "MAIN.OutDirMode_Desktop",
    "MAIN.OutDirMode_MyMusic",
    "MAIN.OutDirMode_MyDocuments",
    "MAIN.OutDirMode_Custom",
    "MAIN.EditOutputDirList",
    "MAIN.actPanelsExpand",
    "MAIN.actPanelsCollapse",
    "MAIN.actShowSettingsPanel",
    "MAIN.actHideSettingsPanel",
    "MAIN.actToolsInfo",
    "MAIN.mnuColumns",
    "MAIN.actCheckUpdate",
    "MAIN.chKeepFileDates",
    "MAIN.KeepFileDates",
    "MAIN.lblAudioStereoMode",
    "MAIN.lblAudioAlgoQuality",
    "MAIN.chAudioLowpassFilter",
    "MAIN.DeleteUnfinished",
    "MAIN.CannotDeleteFile",
    "MAIN.CannotSaveFile",
    "MAIN.TimeRangeOutsideFile",
    "MAIN.NoAudioWritten",
    "MAIN.Warning",
    "MAIN.DirectoryNotExists",
    "MAIN.FileListNamesLeftOut",
    "MAIN.ToolTimedOut",
    "MAIN.ToolTakenAsHanging",
    "MAIN.SettingsReadOnly",
    "MAIN.SettingsUnusedLines",
    "MAIN.SettingsKeptAsBad",
    "MAIN.SettingsCannotKeepBad",
    "MAIN.IniOpenHeader",
    "MAIN.IniOutsideSection",
    "MAIN.IniNotText",
    "MAIN.AudioBitratesFileMissing",
    "MAIN.AddressNotOpened",
    "MAIN.FileNotOpened",
    "MAIN.ProfileNotRead",
    "MAIN.OutputTakenInBatch",
    "MAIN.NoFreeOutputName",
    "MAIN.ChapterNoTimeRange",
    "MAIN.NotARegularFile",
    "MAIN.CannotReplaceFile",
    "MAIN.CannotSaveFileBecause",
    "MAIN.CannotReplaceFileBecause",
    "MAIN.OutputMissing",
    "MAIN.OutputTakenMeanwhile",
    "MAIN.OutputExistsRenamed",
    "MAIN.InputEndedEarly",
    "MAIN.CutInsideLastUnit",
    "MAIN.CutDeclaredPastEnd",
    "MAIN.CutBeforeDeclared",
    "MAIN.CutNoEndOfStream",
    "MAIN.CutDamaged",
    "MAIN.CutMissingPart",
    "MAIN.CutEncoderSays",
    "MAIN.EndedDeclared",
    "MAIN.EndedConverted",
    "MAIN.EndedDeclaredOnly",
    "MAIN.EndedChapter",
    "MAIN.OutputNotWhole",
    "MAIN.OutputNoLength",
    "MAIN.OutputNotJudged",
    "MAIN.OutputNotReadBack",
    "MAIN.TagsNotReadUnits",
    "MAIN.ReadyTagsNotRead",
    "MAIN.TagsNotReadSize",
    "MAIN.ReadyTagsTooLarge",
    "MAIN.OutputSmaller",
    "MAIN.OutputLength",
    "MAIN.CutInsideLastBox",
    "MAIN.CutInsideLastElement",
    "MAIN.CutInsideLastChunk",
    "MAIN.CutInsideLastTag",
    "MAIN.CutInsideLastPage",
    "MAIN.CutInsideLastPacket",
    "MAIN.CutZeroTail",
    "MAIN.OutputNoUnit",
    "MAIN.DeclaredMoreThan",
    "MAIN.EndedRange",
    "MAIN.OutputHoldsOfDeclared",
    "MAIN.OutputHoldsOfRange",
    "MAIN.OutputHoldsOfPackets",
    "MAIN.ListFileTooBig",
    "MAIN.DirListUnreadable",
    "MAIN.CannotReadFile",
    "MAIN.FolderKeepsNoFileNumbers",
    "Errors.Caption",
    "Errors.actClose",
    "Errors.actSaveLog",
    "Errors.actClearLog",
    "Errors.dlgSaveLogFilter",
    "FileInfo.Caption",
    "FileInfo.lblDataStreams",
    "FileInfo.ColumnTitle_Stream",
    "FileInfo.ColumnTitle_Details",
    "FileInfo.gbGeneralInfo",
    "FileInfo.lblFileSize",
    "FileInfo.lblDuration",
    "FileInfo.lblFileName",
    "FileInfo.lblDirectory",
    "FileInfo.lblOverallBitrate",
    "FileInfo.lblFormat",
    "FileInfo.lblNumberOfDataStreams",
    "FileInfo.lblNumberOfAudioStreams",
    "FileInfo.lblEncodedApplication",
    "FileInfo.gbAudioStream",
    "FileInfo.lblAudioCodec",
    "FileInfo.lblAudioProfile",
    "FileInfo.lblAudioBitrate",
    "FileInfo.lblChannels",
    "FileInfo.lblSamplingRate",
    "FileInfo.lblBitsPerSample",
    "FileInfo.lblAudioFrames",
    "FileInfo.lblAudioLanguage",
    "FileInfo.lblAudioStreamSize",
    "FileInfo.lblAudioEncodedLibrary",
    "FileInfo.lblAudioStreamIndex",
    "FileInfo.lblVideoDelay",
    "FileInfo.actClose",
    "FileInfo.actSave",
    "FileInfo.dlgSaveFilter",
    "FileInfo.Report_Info",
    "FileInfo.Report_File",
    "FileInfo.Report_GeneralInfo",
    "FileInfo.Report_FirstAudioStream",
    "FileInfo.Report_AudioStream",
    "FileInfo.Report_DataStreams",
    "FileInfo.Report_DataStream",
    "FileInfo.actCopy",
    "FileInfo.btnCopy",
    "FileInfo.tabBasicInfo",
    "FileInfo.tabDetailedInfo",
    "Options.Caption",
    "Options.gbShortcuts",
    "Options.chShortcutDesktop",
    "Options.chShortcutStartMenu",
    "Options.gbLanguage",
    "Options.lblVisualStyle",
    "Options.pnFileList",
    "Options.lblFileListFontName",
    "Options.lblFileListFontSize",
    "Options.lblFileListRowHeight",
    "Options.chFileListAllowRowMoving",
    "Options.chFileListAllowColumnMoving",
    "Options.chFileListGridLines",
    "Options.chFileListFooter",
    "Options.chFileListRowIndicator",
    "Options.chFileListIconClickOpen",
    "Options.btnCreateShortcutOnDesktop",
    "Options.lblFileAnalysis",
    "Options.FileAnalysis_Full",
    "Options.FileAnalysis_Quick",
    "Options.FileAnalysis_None",
    "Options.chSplitChapters",
    "Progress.Caption",
    "Progress.lblEncoderOutput",
    "Progress.lblStatus",
    "Progress.lblInputFile",
    "Progress.lblOutputFile",
    "Progress.lblProgress",
    "Progress.btnAbort",
    "Progress.chHideEncoderOutput",
    "Progress.ConvertingFile",
    "Progress.Conversion_Pass",
    "Progress.Conversion_Speed",
    "Progress.Conversion_FramesPerSecond",
    "Progress.Conversion_Frame",
    "Progress.Conversion_Complete",
    "Progress.chCloseAfterConversion",
    "Progress.lblTime",
    "Progress.lblSize",
    "Progress.lblBitrate",
    "Progress.lblSpeed",
    "About.Caption",
    "About.Donation",
    "ToolsInfo.Caption",
    "DirectoryList.Caption",
    "DirectoryList.actAddNewRow",
    "DirectoryList.actAddNewFolder",
    "DirectoryList.actRemoveSelected",
    "DirectoryList.actLoadList",
    "DirectoryList.actSaveList",
    "DirectoryList.actSelectAll",
    "DirectoryList.actUnselectAll",
    "DirectoryList.actOk",
    "DirectoryList.actCancel",
    "DirectoryList.colNo",
    "DirectoryList.colActive",
    "DirectoryList.colDirectory",
    "DirectoryList.lblDragInfo",
    "CheckUpdate.Caption",
    "CheckUpdate.lblUserVersion",
    "CheckUpdate.lblLatestVersion",
    "CheckUpdate.CheckNow",
    "CheckUpdate.NoUpdates",
    "CheckUpdate.UpdatesAvailable",
    "CheckUpdate.CheckingUpdates",
    "CheckUpdate.ConnectionFailed",
    "CheckUpdate.GoToDownloadPage",
    "CheckUpdate.btnDownload",
    "CheckUpdate.CannotCheck",
    "CONSOLE.NoSuchFile",
    "CONSOLE.IsFolder",
    "CONSOLE.NotRegularFile",
    "CONSOLE.TypeNotAccepted",
    "CONSOLE.NoMediaFile",
    "CONSOLE.NameNotUtf8",
    "CONSOLE.TemporaryOutput",
    "CONSOLE.ListLine",
    "CONSOLE.ToolNotFound",
    "CONSOLE.ToolsFolderNotFound",
    "CONSOLE.ProfileNotFound",
    "CONSOLE.ProfileEmpty",
    "CONSOLE.RowFailed",
    "CONSOLE.ExitCode",
    "CONSOLE.EndedBySignal",
    "CONSOLE.ToolHangsEveryCall",
    "CONSOLE.ChaptersNotRead",
    "CONSOLE.MediaInfoNotRead",
    "CONSOLE.MediaInfoNotAdded",
    "CONSOLE.TagsNotAdded",
    "CONSOLE.FileNotAnswered",
    "CONSOLE.TagsNotCopied",
    "CONSOLE.RowSkipped",
    "CONSOLE.CannotReadList",
    "CONSOLE.ListTooBig",
    "CONSOLE.ProfileRefused",
    "CONSOLE.ToolRefused",
    "CONSOLE.WhyNoProfile",
    "CONSOLE.WhyNoProfileName",
    "CONSOLE.WhyUnreadable",
    "CONSOLE.WhyNoSettings",
    "CONSOLE.WhyNoSuchFile",
    "CONSOLE.WhyFolder",
    "CONSOLE.WhyNotRegular",
    "CONSOLE.WhyCannotRun",
    "CONSOLE.RowStopped",
    "CONSOLE.StoppedBySignal",
    "CONSOLE.StoppedBySignalAllStarted",
    "CONSOLE.NoAudioStream",
    "CONSOLE.NoDisplay",
    "CONSOLE.DisplayNotAnswering",
    "CONSOLE.OutFileIsFolder",
    "CONSOLE.ProfileValueUnknown",
};

// A failed open ends only this helper, because ASSERT_TRUE returns from the void function; the
// QFile destructor closes the file, so the bytes are on disk when writeBytes returns.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes the byte order mark, FE FF or FF FE, then each UTF-16 unit with the high byte or the low
// byte first; 'A' (0x0041) gives 00 41 big-endian and 41 00 little-endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        // A QChar is one 16-bit unit, so a character outside the basic plane would come out as its
        // two surrogate units, still valid UTF-16.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

// marker("MAIN", "Yes") gives "X:MAIN.Yes", the value that the marker file writes for that key.
QString marker(const char *section, const char *key)
{
    return QStringLiteral("X:%1.%2").arg(section, key);
}

class AppStringsTest : public ::testing::Test
{
  protected:
    // Each test gets its own temporary directory, removed when the fixture is destroyed.
    QTemporaryDir dir;
    // Defaults to "lang.ini" inside that directory.
    QString path(const QString &name = "lang.ini") const { return dir.filePath(name); }
};

} // namespace

TEST_F(AppStringsTest, TableHoldsEveryLanguageKeyOnce)
{
    QSet<QString> expected, table;
    // A key listed twice would hide behind the set: the list must name each key once.
    for (const char *k : kLanguageKeys) {
        // Checked before the insert, so a key listed a second time fails under that key's name.
        EXPECT_FALSE(expected.contains(QString::fromLatin1(k))) << k;
        expected.insert(QString::fromLatin1(k));
    }
    int unread = 0;
    // Entries whose Read is false are not read from a language file and are only counted; each
    // read entry must appear once.
    for (const TAppStringsEntry &e : AppStringsTable()) {
        if (!e.Read) {
            ++unread;
            continue;
        }
        // Keys are compared in the "Section.Key" form that the list uses.
        const QString key = QStringLiteral("%1.%2").arg(e.Section, e.Key);
        EXPECT_FALSE(table.contains(key)) << key.toStdString();
        table.insert(key);
    }
    // The set comparison fails both for a table key missing from the list and for a listed key
    // that the table lacks.
    EXPECT_EQ(table, expected);
    EXPECT_EQ(unread, 2); // the two actClose texts that follow the error window's
}

// Every key set to a marker of its own: each field must come back with exactly its marker.
TEST_F(AppStringsTest, MarkerFileRoundTripsEveryField)
{
    // Lines end in CRLF; the list is grouped by section, so each section header is written once,
    // when the section changes.
    QByteArray file = "[INFO]\r\nLangName_InEnglish=Marker\r\n";
    QString section;
    for (const char *k : kLanguageKeys) {
        const QString full = QString::fromLatin1(k);
        // "MAIN.actConvert" splits into section "MAIN" and key "actConvert"; section(u'.', 1)
        // takes everything after the first dot.
        const QString sec = full.section(u'.', 0, 0), key = full.section(u'.', 1);
        if (sec != section) {
            file += "[" + sec.toUtf8() + "]\r\n";
            section = sec;
        }
        // Each value names its own section and key, so a field filled from the wrong key shows a
        // different marker.
        file += key.toUtf8() + "=X:" + full.toUtf8() + "\r\n";
    }
    writeBytes(path(), file);

    TAppStrings s;
    // LoadFromFile returns true once the file has been read.
    ASSERT_TRUE(s.LoadFromFile(path()));
    // The language name comes from LangName_InEnglish in the INFO section.
    EXPECT_EQ(s.LanguageName, "Marker");
    for (const TAppStringsEntry &e : AppStringsTable()) {
        // The two unread entries carry the Errors.actClose marker, which loading copies into them.
        const QString expected = e.Read ? marker(e.Section, e.Key) : marker("Errors", "actClose");
        EXPECT_EQ(e.Field(s), expected) << e.Section << "." << e.Key;
    }
    // The field chKeepDates is filled from the file key chKeepFileDates, and KeepDates from
    // KeepFileDates.
    EXPECT_EQ(s.Main.chKeepDates, "X:MAIN.chKeepFileDates");
    EXPECT_EQ(s.Main.KeepDates, "X:MAIN.KeepFileDates");

    // SetEN must overwrite every marker with the table's English text and set the language name
    // back to "English".
    s.SetEN();
    for (const TAppStringsEntry &e : AppStringsTable()) {
        QString english = QString::fromUtf8(e.English);
        // The table's English text for FFmpegNotExists stops before the download site that the
        // default constructor appends.
        if (QLatin1StringView(e.Key) == "FFmpegNotExists")
            english += "kelvara.example.";
        EXPECT_EQ(e.Field(s), english) << e.Section << "." << e.Key;
    }
    EXPECT_EQ(s.LanguageName, "English");
}

TEST_F(AppStringsTest, EnglishTexts)
{
    const TAppStrings s;
    // A TAppStrings built by default holds English without any call to SetEN.
    EXPECT_EQ(s.LanguageName, "English");
    EXPECT_EQ(s.Main.Yes, "Yes");
    // This button's English text is empty.
    EXPECT_EQ(s.Main.btnStayOnTop, "");
    EXPECT_EQ(s.Main.chKeepDates, "Keep the dates of the original files");
    // The "%s" placeholder stays in the stored text until FormatLangStr fills it.
    EXPECT_EQ(s.Main.CantCreateDirectory, "Couldn't create directory \"%s\" !");
    // An escape such as \n stays a backslash and a letter in the stored text; FormatLangStr later
    // turns it into a line break.
    EXPECT_EQ(s.Main.CannotDeleteFile, "Cannot delete file:\\n\\n%s");
    EXPECT_EQ(s.Main.FFmpegNotExists,
              "Could not find FFmpeg encoder!\\n\\nLooked for: %s, and ffmpeg on the PATH.\\n\\n"
              "Install the tools with the system's packages (on Debian: sudo apt install ffmpeg "
              "libmediainfo0v5), or put ffmpeg, ffprobe and ffplay into the tools/FFmpeg folder "
              "beside the program.\\n\\nYou can download the latest version of %s from "
              "kelvara.example.");
    EXPECT_EQ(s.Main.ToolCannotStart, "Cannot start \"%s\": %s");
    // Both windows share the Close text of the error window.
    EXPECT_EQ(s.ToolsInfo.actClose, "Close");
    EXPECT_EQ(s.CheckUpdate.actClose, "Close");
    EXPECT_EQ(s.CheckUpdate.NoUpdates, "No updates available.\\nYou have the latest version.");
    EXPECT_EQ(s.DirectoryList.lblDragInfo, "You can drop folders from the Explorer");

    // The constructor's argument replaces the site at the end of FFmpegNotExists.
    const TAppStrings other("downloads.kelvara.example");
    EXPECT_TRUE(other.Main.FFmpegNotExists.endsWith(" from downloads.kelvara.example."));
}

TEST_F(AppStringsTest, MissingOrUnreadableFileKeepsTexts)
{
    TAppStrings s;
    // LF line ends here, unlike the CRLF of the marker file.
    writeBytes(path("de.ini"), "[INFO]\nLangName_InEnglish=German\n[MAIN]\nYes=Ja\n");
    ASSERT_TRUE(s.LoadFromFile(path("de.ini")));
    // A missing file gives false and leaves the German texts in place.
    EXPECT_FALSE(s.LoadFromFile(path("missing.ini")));
    EXPECT_EQ(s.LanguageName, "German");
    EXPECT_EQ(s.Main.Yes, "Ja");

    // A folder named like a language file cannot be read either, and it changes nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    EXPECT_FALSE(s.LoadFromFile(path("folder.ini")));
    EXPECT_EQ(s.LanguageName, "German");
    EXPECT_EQ(s.Main.Yes, "Ja");
}

TEST_F(AppStringsTest, LoadRules)
{
    // LangName_Native is not used for the language name, chKeepDates and NoSuchKey are not keys
    // the loader reads, and Errors.actClose is copied into ToolsInfo and CheckUpdate over their
    // own lines.
    writeBytes(path(), "[INFO]\nLangName_Native=Deutsch\n"
                       "[MAIN]\nchKeepDates=ignored\nNoSuchKey=ignored\nNo=Nein\n"
                       "[Errors]\nactClose=Schliessen\n"
                       "[ToolsInfo]\nactClose=other\nCaption=Werkzeuge\n"
                       "[CheckUpdate]\nactClose=other\n");
    TAppStrings s;
    ASSERT_TRUE(s.LoadFromFile(path()));
    // Loading sets LanguageName from LangName_InEnglish, so a file without that key leaves the
    // name empty rather than "English".
    EXPECT_EQ(s.LanguageName, "");
    EXPECT_EQ(s.Main.No, "Nein");
    EXPECT_EQ(s.Main.chKeepDates, "Keep the dates of the original files");
    EXPECT_EQ(s.Errors.actClose, "Schliessen");
    // The ToolsInfo and CheckUpdate lines, "other", give way to the Errors text.
    EXPECT_EQ(s.ToolsInfo.actClose, "Schliessen");
    EXPECT_EQ(s.CheckUpdate.actClose, "Schliessen");
    EXPECT_EQ(s.ToolsInfo.Caption, "Werkzeuge");
    // FileInfo's actClose is not among the copied texts and keeps its English value.
    EXPECT_EQ(s.FileInfo.actClose, "Close");

    // A language switch is SetEN then LoadFromFile: what B lacks is English, not A's.
    writeBytes(path("b.ini"), "[INFO]\nLangName_InEnglish=B\n[MAIN]\nYes=B-Yes\n");
    // Without SetEN, No and the actClose texts would keep the first file's German.
    s.SetEN();
    ASSERT_TRUE(s.LoadFromFile(path("b.ini")));
    EXPECT_EQ(s.Main.Yes, "B-Yes");
    EXPECT_EQ(s.Main.No, "No");
    EXPECT_EQ(s.Errors.actClose, "Close");
    EXPECT_EQ(s.ToolsInfo.actClose, "Close");
}

TEST_F(AppStringsTest, LanguageFileEncodings)
{
    const QString text =
        QStringLiteral("[INFO]\nLangName_InEnglish=French\n[MAIN]\nYes=Fran\u00E7ais \u20AC\n");
    const QString expected = QStringLiteral("Fran\u00E7ais \u20AC");
    // Every case encodes the same text; the windows-1252 literal is split after "\xE7" because a
    // hex escape runs on through the hex digits that follow and would swallow the "a".
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"utf-8 without mark", text.toUtf8()},
        {"utf-16 le", utf16(text, false)},
        {"utf-16 be", utf16(text, true)},
        {"windows-1252", "[INFO]\nLangName_InEnglish=French\n[MAIN]\nYes=Fran\xE7"
                         "ais \x80\n"},
    };
    // A fresh TAppStrings for each case, so no text carries over from the case before.
    for (const auto &c : cases) {
        writeBytes(path(), c.bytes);
        TAppStrings s;
        ASSERT_TRUE(s.LoadFromFile(path())) << c.name;
        // The name line is plain ASCII in every encoding, so it is the Yes value, with its two
        // non-ASCII characters, that shows the decoding worked.
        EXPECT_EQ(s.LanguageName, "French") << c.name;
        EXPECT_EQ(s.Main.Yes, expected) << c.name;
    }
}

TEST_F(AppStringsTest, LanguageFileParsing)
{
    // Each case writes its lines after an INFO section and checks only Main.Yes; its English text
    // is "Yes", so a result of "Yes" means the line was not applied.
    const struct {
        const char *name;
        QByteArray lines; // after the INFO section
        QString yes;
    } cases[] = {
        {"mixed-case names", "[main]\r\nyEs=Oui\r\n", "Oui"},
        {"blanks around names and value", "  [ MAIN ]  \n   Yes   =   Oui  \n", "Oui"},
        {"equals sign in the value", "[MAIN]\nYes=a=b\n", "a=b"},
        {"comment line", "[MAIN]\n;Yes=commented\n", "Yes"},
        {"empty value empties the text", "[MAIN]\nYes=\n", ""},
        {"key in another section", "[Errors]\nYes=Oui\n", "Yes"},
        {"first of two keys", "[MAIN]\nYes=1\nYES=2\n", "1"},
        {"escapes kept literally", "[MAIN]\nYes=a\\nb\n", "a\\nb"},
    };
    for (const auto &c : cases) {
        writeBytes(path(), "[INFO]\nLangName_InEnglish=L\n" + c.lines);
        TAppStrings s;
        ASSERT_TRUE(s.LoadFromFile(path())) << c.name;
        // Cases with the key under Errors, commented out, or given twice show which lines reach
        // Main.Yes.
        EXPECT_EQ(s.Main.Yes, c.yes) << c.name;
    }
}

TEST(FormatLangStr, EscapesThenPlaceholders)
{
    const TAppStrings s;
    // For "%s and %s" with "x%sy" and "2", the first %s becomes "x%sy", the next %s found is the
    // one just inserted, which takes "2", and the result is "x2y and %s". Escapes are turned into
    // characters before any argument goes in, so an argument's "\n" stays literal; "%S" is no
    // placeholder, and a lone trailing backslash stays.
    const struct {
        QString text, arg1, arg2, result;
    } cases[] = {
        {s.Main.CannotDeleteFile, "/m/a.mp3", "", "Cannot delete file:\r\n\r\n/m/a.mp3"},
        {"a %s b %s c %s", "1", "2", "a 1 b 2 c %s"},
        {"%s and %s", "x%sy", "2", "x2y and %s"},
        {"no placeholder\\t.", "1", "2", "no placeholder\t."},
        {"%s", "a\\nb", "", "a\\nb"},
        {"%S %s", "1", "", "%S 1"},
        {"line\\nnext\\", "", "", "line\r\nnext\\"},
    };
    // The input text labels a failing case.
    for (const auto &c : cases)
        EXPECT_EQ(FormatLangStr(c.text, c.arg1, c.arg2), c.result) << c.text.toStdString();
    // With only one argument given, only the one placeholder is filled.
    EXPECT_EQ(FormatLangStr(s.Main.actExploreDirectory, "/out"), "Open directory \"/out\"");
}
