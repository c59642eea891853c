#pragma once
// The string table: every text the user sees, in one record per window, with built-in
// English texts that a language INI file can overlay. Windows and the engine read the fields;
// only SetEN and LoadFromFile write them.
#include <QString>
#include <span>

namespace kelvara
{

// The host of the product's web site, named at the end of the English FFmpegNotExists text
// (a reserved documentation host until the project has a site).
inline constexpr char kDefaultProductHost[] = "kelvara.example";

struct TMainModuleStrings {
    QString ToolCannotStart; // a tool that cannot be started: its path and the system's reason
    QString Yes, No, Auto, AverageShort, actShowCmdLine, cbProfile_TheLastSessionSettings,
        cbProfile_DefaultSettings, cpProfile, mnuLinks, dlgSaveProfile_Filter,
        dlgOpenProfile_Filter, dlgSaveFileList_Filter, dlgOpenFileList_Filter, dlgSaveBAT_Filter,
        dlgOpen_Filter1, Custom, mnuFile, mnuFileList, mnuEncoder, mnuHelp, colNo, colFullFileName,
        colFile, colDirectory, colSize, colStatus, colDuration, colVideo, colIcon, colAudio,
        colAudioCodec, colAudioBitrate, colAudioChannels, colAudioSampling, colAudioStreamSize,
        colAudioCodecID, colAudioProfile, colTitle, colArtist, colAlbum, colTrackNo, colYear,
        colGenre, colMenu, colChapterCount, colChapterTitle, colChapterStart, colChapterEnd,
        colChapterNo, actConvert, actExit, actLoadProfile, actSaveProfile, actAddFiles,
        actAddFolder, actRemoveChecked, actMinimizeToTray, actShowMainWindow, actLoadFileList,
        actSaveFileList, actCheckAll, actInvertSelection, actUncheckAll, actCheckSelected,
        actUncheckSelected, actClearFileList, actGoToHomePage, actAbout, actShowOptions,
        actStayOnTop, btnStayOnTop, actBrowseOutDir, actExploreOutDir, actSaveBAT,
        actSetDefaultEncoderSettings, actShowHideFormErrors, actShowHideFileInfo,
        actShowProgressWindow, lblIfOutputExists, lblAfterConversion, cbAfterConversion_DoNothing,
        cbAfterConversion_CloseApplication, cbAfterConversion_CloseWindows, cbOutputExists_Rename,
        cbOutputExists_Overwrite, cbOutputExists_Skip, cpOutput, cpVideo, cpAudio, cpAdditional,
        cpTag, lblOutputFormat, lblAudioSampling, lblAudioChannels, lblAudioBitrate, btnAdd,
        btnAddFolder, btnRemove, btnConvert, btnOptions, btnHomePage, btnAbout, btnFileInfo,
        lblAudioVolume, gbFFmpegParams, actExploreDirectory, Error, Errors, Abort, Aborted, Close,
        CantCreateDirectory, Converting, Done, OK_Renamed, Skipped, OK_Overwritten, PleaseWait,
        Ready, AudioBitrateMustBeInteger, AudioSamplingMustBeInteger, CommandLineInfo,
        FFmpegNotExists, gbAudioTrackNo, FirstAudioTrack, AudioLanguageUndefined, AudioLanguage,
        AudioChannels, Play, StartFrom_Percent, gbTimeRange, chTimeStart, chTimeEnd, lblTimeH,
        lblTimeM, lblTimeS, lblTimeMs, lblBitrateMode, lblLamePreset, ExtractAudioStream,
        lblTagSettings, Tag_Copy, Tag_Add, Tag_None, MP3TagsToWrite, TagArtist, TagAlbum, TagTitle,
        TagYear, TagTrackNo, TagGenre, TagComment, btnTagFileName, btnTagFileNameHint,
        chTagAddEncoderInfo, chTagAutoNumbering, actTagCopy, actTagPaste, actTagClear, OutputDir,
        OutDirMode_TheSame, OutDirMode_Desktop, OutDirMode_MyMusic, OutDirMode_MyDocuments,
        OutDirMode_Custom, EditOutputDirList, actPanelsExpand, actPanelsCollapse,
        actShowSettingsPanel, actHideSettingsPanel, actToolsInfo, mnuColumns, actCheckUpdate,
        chKeepDates, KeepDates, lblAudioStereoMode, lblAudioAlgoQuality, chAudioLowpassFilter,
        DeleteUnfinished, CannotDeleteFile, CannotSaveFile, TimeRangeOutsideFile, NoAudioWritten,
        OutputTakenInBatch, OutputTakenMeanwhile, OutputExistsRenamed, NotARegularFile,
        CannotReplaceFile, CannotSaveFileBecause, CannotReplaceFileBecause, OutputMissing,
        InputEndedEarly, CutInsideLastUnit, CutDeclaredPastEnd, CutBeforeDeclared, CutNoEndOfStream,
        CutDamaged, CutMissingPart, CutEncoderSays, EndedDeclared, EndedConverted,
        EndedDeclaredOnly, EndedChapter, OutputNotWhole, OutputNoLength, OutputSmaller,
        OutputLength, ListFileTooBig, DirListUnreadable, CannotReadFile, Warning,
        DirectoryNotExists, FileListNamesLeftOut, ToolTimedOut, SettingsReadOnly,
        SettingsUnusedLines, SettingsKeptAsBad, SettingsCannotKeepBad, IniOpenHeader,
        IniOutsideSection, IniNotText, NoFreeOutputName, ChapterNoTimeRange,
        FolderKeepsNoFileNumbers;
    // What shows a cut in the words of the container's unit, and what an output lacks.
    QString CutInsideLastBox, CutInsideLastElement, CutInsideLastChunk, CutInsideLastTag,
        CutInsideLastPage, CutInsideLastPacket, CutZeroTail, OutputNoUnit, DeclaredMoreThan,
        EndedRange, OutputHoldsOfDeclared, OutputHoldsOfRange, OutputHoldsOfPackets;
    QString AudioBitratesFileMissing;
    QString AddressNotOpened; // no browser or handler could open a link: the address to copy
    QString FileNotOpened;    // no program could open a file of ours: its name
    QString ProfileNotRead;   // a chosen profile that is gone or cannot be read
    QString actExploreDirectoryNone; // the grid menu's "Open directory" with no row chosen
    QString ToolTakenAsHanging; // a row's tool was not started: it hung on every call before
    // A written file whose framing could not be judged: too many units, or no answer in time.
    QString OutputNotJudged, OutputNotReadBack;
    // Tags not read from a file whose framing holds too many units for them.
    QString TagsNotReadUnits;
    // The same on the row, in its status.
    QString ReadyTagsNotRead;
    // Tags not read from a file with a tag, picture or box of tags too large to hold in memory,
    // on the console and on the row.
    QString TagsNotReadSize, ReadyTagsTooLarge;
};

struct TErrorsModuleStrings {
    QString Caption, actClose, actSaveLog, actClearLog, dlgSaveLogFilter;
};

struct TFileInfoModuleStrings {
    QString Caption, lblDataStreams, ColumnTitle_Stream, ColumnTitle_Details, gbGeneralInfo,
        lblFileSize, lblDuration, lblFileName, lblDirectory, lblOverallBitrate, lblFormat,
        lblNumberOfDataStreams, lblNumberOfAudioStreams, lblEncodedApplication, gbAudioStream,
        lblAudioCodec, lblAudioProfile, lblAudioBitrate, lblChannels, lblSamplingRate,
        lblBitsPerSample, lblAudioFrames, lblAudioLanguage, lblAudioStreamSize,
        lblAudioEncodedLibrary, lblAudioStreamIndex, lblVideoDelay, actClose, actSave,
        dlgSaveFilter, Report_Info, Report_File, Report_GeneralInfo, Report_FirstAudioStream,
        Report_AudioStream, Report_DataStreams, Report_DataStream, actCopy, btnCopy, tabBasicInfo,
        tabDetailedInfo;
};

struct TOptionsModuleStrings {
    QString Caption, gbShortcuts, chShortcutDesktop, chShortcutStartMenu, gbLanguage,
        lblVisualStyle, pnFileList, lblFileListFontName, lblFileListFontSize, lblFileListRowHeight,
        chFileListAllowRowMoving, chFileListAllowColumnMoving, chFileListGridLines,
        chFileListFooter, chFileListRowIndicator, chFileListIconClickOpen,
        btnCreateShortcutOnDesktop, lblFileAnalysis, FileAnalysis_Full, FileAnalysis_Quick,
        FileAnalysis_None, chSplitChapters;
};

struct TProgressModuleStrings {
    QString Caption, lblEncoderOutput, lblStatus, lblInputFile, lblOutputFile, lblProgress,
        btnAbort, chHideEncoderOutput, ConvertingFile, Conversion_Pass, Conversion_Speed,
        Conversion_FramesPerSecond, Conversion_Frame, Conversion_Complete, chCloseAfterConversion,
        lblTime, lblSize, lblBitrate, lblSpeed;
};

struct TAboutModuleStrings {
    QString Caption, Donation;
};

struct TToolsInfoModuleStrings {
    QString Caption, actClose;
};

struct TDirectoryListModuleStrings {
    QString Caption, actAddNewRow, actAddNewFolder, actRemoveSelected, actLoadList, actSaveList,
        actSelectAll, actUnselectAll, actOk, actCancel, colNo, colActive, colDirectory, lblDragInfo;
};

struct TCheckUpdateModuleStrings {
    QString Caption, actClose, lblUserVersion, lblLatestVersion, CheckNow, NoUpdates,
        UpdatesAvailable, CheckingUpdates, ConnectionFailed, GoToDownloadPage, btnDownload,
        CannotCheck;
};

// The lines an automatic run writes on standard error (each behind "Kelvara: ").
struct TConsoleModuleStrings {
    QString TemporaryOutput;
    QString NoSuchFile, IsFolder, NotRegularFile, TypeNotAccepted, NoMediaFile, NameNotUtf8,
        ListLine, ToolNotFound, ToolsFolderNotFound, ProfileNotFound, ProfileEmpty, RowFailed,
        ExitCode, EndedBySignal, RowSkipped, CannotReadList, ListTooBig, ProfileRefused,
        ToolRefused, WhyNoProfile, WhyNoProfileName, WhyUnreadable, WhyNoSettings, WhyNoSuchFile,
        WhyFolder, WhyNotRegular, WhyCannotRun, RowStopped, StoppedBySignal,
        StoppedBySignalAllStarted;
    QString ToolHangsEveryCall, ChaptersNotRead, MediaInfoNotRead;
    // A file the encoder found no sound in; a start that needs a window and has no display.
    QString NoAudioStream, NoDisplay;
    // A display named that does not answer; an -OUTFILE= that names a folder; a profile value
    // outside its list, and the value used in its place.
    QString DisplayNotAnswering, OutFileIsFolder, ProfileValueUnknown;
    // The program's own reads of a file that did not come within the short-call limit.
    QString MediaInfoNotAdded, TagsNotAdded, FileNotAnswered;
    // The input's tags for its output, read within the short-call limit.
    QString TagsNotCopied;
};

class TAppStrings
{
  public:
    // Holds the English texts from the start.
    explicit TAppStrings(const QString &productHost = QString::fromLatin1(kDefaultProductHost));

    // Every field to its English text, LanguageName to "English".
    void SetEN();
    // Overlays the texts with those of the language file fName. Keys the file lacks keep
    // their current text. A missing file, one that is not a regular file, or one that cannot
    // be read changes nothing and gives false.
    bool LoadFromFile(const QString &fName);

    TMainModuleStrings Main;
    TErrorsModuleStrings Errors;
    TFileInfoModuleStrings FileInfo;
    TOptionsModuleStrings Options;
    TProgressModuleStrings Progress;
    TAboutModuleStrings About;
    TToolsInfoModuleStrings ToolsInfo;
    TDirectoryListModuleStrings DirectoryList;
    TCheckUpdateModuleStrings CheckUpdate;
    TConsoleModuleStrings Console;
    QString LanguageName;

    // Named by SetEN in the FFmpegNotExists text.
    QString ProductHost;
};

// One text of the table: its language-file section and key, its field, its English text
// (FFmpegNotExists without the host and final "."), and whether a language file sets it.
struct TAppStringsEntry {
    const char *Section;
    const char *Key;
    QString &(*Field)(TAppStrings &);
    const char *English;
    bool Read;
};
std::span<const TAppStringsEntry> AppStringsTable();

// Expands a message text: "\n" to CR LF, "\t" to a tab, then the first "%s" to Arg1 and the
// next "%s" of that result to Arg2.
QString FormatLangStr(const QString &Text, const QString &Arg1, const QString &Arg2 = QString());

// The program's one string table.
extern TAppStrings AppStrings;

} // namespace kelvara
