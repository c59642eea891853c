/*
 * Keeps every user-visible text of the program in one table that ties a language-file section and
 * key to a field of TAppStrings and to that field's English text. SetEN walks the table to give
 * every field its English text, and the constructor calls it, so a new object is complete before
 * any language file is read. LoadFromFile walks the same table again and lets an INI language file
 * replace each readable field, keeping the current text wherever a key is missing. Compile-time
 * checks tie the number of entries in each section to the size of the matching record.
 * FormatLangStr turns a stored text into display text by converting its escapes and filling up to
 * two %s places, and AppStringsTable exposes the table read-only.
 */
#include "engine/AppStrings.h"

#include "foundation/MemIniFile.h"

#include <QFileInfo>
#include <string_view>

namespace kelvara {

// The one program-wide instance defined here; SetEN and LoadFromFile rewrite its fields in place,
// so texts read from it after a language switch are the new ones. As a namespace-scope object with
// a constructor, it is built during dynamic initialization, and that order across files is
// unspecified, so static objects in other files should not read it while they are themselves being
// built.
TAppStrings AppStrings;

namespace
{

// Makes a captureless lambda that returns a reference to one QString inside a TAppStrings, so the
// constexpr table can name a field without holding an object; SetEN and LoadFromFile call it with
// *this to reach that field. The Key column is what a language file uses and need not match the
// field name: key chKeepFileDates writes field Main.chKeepDates. The macro is undefined right
// after the table, so it cannot be used past it.
#define FIELD(record, field) [](TAppStrings &s) -> QString & { return s.record.field; }

// Section, key, field, English text, read from a language file. Main in its declared order,
// the other records in their own.
constexpr TAppStringsEntry kTable[] = {
    {"MAIN", "Yes", FIELD(Main, Yes), "Yes", true},
    {"MAIN", "No", FIELD(Main, No), "No", true},
    {"MAIN", "Auto", FIELD(Main, Auto), "Auto", true},
    {"MAIN", "AverageShort", FIELD(Main, AverageShort), "AVG", true},
    {"MAIN", "actShowCmdLine", FIELD(Main, actShowCmdLine),
     "Show / hide FFmpeg command-line parameters...", true},
    {"MAIN", "cbProfile_TheLastSessionSettings", FIELD(Main, cbProfile_TheLastSessionSettings),
     "The last session settings", true},
    {"MAIN", "cbProfile_DefaultSettings", FIELD(Main, cbProfile_DefaultSettings),
     "Default encoder settings", true},
    {"MAIN", "cpProfile", FIELD(Main, cpProfile), "Profile", true},
    {"MAIN", "mnuLinks", FIELD(Main, mnuLinks), "Links", true},
    {"MAIN", "dlgSaveProfile_Filter", FIELD(Main, dlgSaveProfile_Filter), "Ini files (*.INI)",
     true},
    {"MAIN", "dlgOpenProfile_Filter", FIELD(Main, dlgOpenProfile_Filter), "Ini files (*.INI)",
     true},
    {"MAIN", "dlgSaveFileList_Filter", FIELD(Main, dlgSaveFileList_Filter), "File list (*.LST)",
     true},
    {"MAIN", "dlgOpenFileList_Filter", FIELD(Main, dlgOpenFileList_Filter), "File list (*.LST)",
     true},
    {"MAIN", "dlgSaveBAT_Filter", FIELD(Main, dlgSaveBAT_Filter), "Shell scripts (*.sh)", true},
    {"MAIN", "dlgOpen_Filter1", FIELD(Main, dlgOpen_Filter1),
     "YouTube videos (WebM, MP4, FLV, 3GP)", true},
    {"MAIN", "Custom", FIELD(Main, Custom), "Custom", true},
    {"MAIN", "mnuFile", FIELD(Main, mnuFile), "&File", true},
    {"MAIN", "mnuFileList", FIELD(Main, mnuFileList), "File &list", true},
    {"MAIN", "mnuEncoder", FIELD(Main, mnuEncoder), "&Encoder", true},
    {"MAIN", "mnuHelp", FIELD(Main, mnuHelp), "&Help", true},
    {"MAIN", "colNo", FIELD(Main, colNo), "No", true},
    {"MAIN", "colFullFileName", FIELD(Main, colFullFileName), "Full file name", true},
    {"MAIN", "colFile", FIELD(Main, colFile), "File", true},
    {"MAIN", "colDirectory", FIELD(Main, colDirectory), "Directory", true},
    {"MAIN", "colSize", FIELD(Main, colSize), "Size", true},
    {"MAIN", "colStatus", FIELD(Main, colStatus), "Status", true},
    {"MAIN", "colDuration", FIELD(Main, colDuration), "Duration", true},
    {"MAIN", "colVideo", FIELD(Main, colVideo), "Video", true},
    {"MAIN", "colIcon", FIELD(Main, colIcon), "Icon", true},
    {"MAIN", "colAudio", FIELD(Main, colAudio), "Audio", true},
    {"MAIN", "colAudioCodec", FIELD(Main, colAudioCodec), "Audio codec", true},
    {"MAIN", "colAudioBitrate", FIELD(Main, colAudioBitrate), "Audio bitrate", true},
    {"MAIN", "colAudioChannels", FIELD(Main, colAudioChannels), "Channels", true},
    {"MAIN", "colAudioSampling", FIELD(Main, colAudioSampling), "Sampling", true},
    {"MAIN", "colAudioStreamSize", FIELD(Main, colAudioStreamSize), "Audio stream size", true},
    {"MAIN", "colAudioCodecID", FIELD(Main, colAudioCodecID), "Audio codec ID", true},
    {"MAIN", "colAudioProfile", FIELD(Main, colAudioProfile), "Audio profile", true},
    {"MAIN", "colTitle", FIELD(Main, colTitle), "Title", true},
    {"MAIN", "colArtist", FIELD(Main, colArtist), "Artist", true},
    {"MAIN", "colAlbum", FIELD(Main, colAlbum), "Album", true},
    {"MAIN", "colTrackNo", FIELD(Main, colTrackNo), "Track No", true},
    {"MAIN", "colYear", FIELD(Main, colYear), "Year", true},
    {"MAIN", "colGenre", FIELD(Main, colGenre), "Genre", true},
    {"MAIN", "colMenu", FIELD(Main, colMenu), "Menu", true},
    {"MAIN", "colChapterCount", FIELD(Main, colChapterCount), "Chapters", true},
    {"MAIN", "colChapterTitle", FIELD(Main, colChapterTitle), "Chapter title", true},
    {"MAIN", "colChapterStart", FIELD(Main, colChapterStart), "Chapter start", true},
    {"MAIN", "colChapterEnd", FIELD(Main, colChapterEnd), "Chapter end", true},
    {"MAIN", "colChapterNo", FIELD(Main, colChapterNo), "Chapter No", true},
    {"MAIN", "actConvert", FIELD(Main, actConvert), "Convert checked files...", true},
    {"MAIN", "actExit", FIELD(Main, actExit), "Exit", true},
    {"MAIN", "actLoadProfile", FIELD(Main, actLoadProfile), "Load encoder settings...", true},
    {"MAIN", "actSaveProfile", FIELD(Main, actSaveProfile), "Save encoder settings...", true},
    {"MAIN", "actAddFiles", FIELD(Main, actAddFiles), "Add files to list...", true},
    {"MAIN", "actAddFolder", FIELD(Main, actAddFolder), "Add files from folder...", true},
    {"MAIN", "actRemoveChecked", FIELD(Main, actRemoveChecked), "Remove checked files from list",
     true},
    {"MAIN", "actMinimizeToTray", FIELD(Main, actMinimizeToTray), "Minimize to system tray", true},
    {"MAIN", "actShowMainWindow", FIELD(Main, actShowMainWindow), "Show main window", true},
    {"MAIN", "actLoadFileList", FIELD(Main, actLoadFileList), "Load file list...", true},
    {"MAIN", "actSaveFileList", FIELD(Main, actSaveFileList), "Save file list...", true},
    {"MAIN", "actCheckAll", FIELD(Main, actCheckAll), "Check all", true},
    {"MAIN", "actInvertSelection", FIELD(Main, actInvertSelection), "Invert selection", true},
    {"MAIN", "actUncheckAll", FIELD(Main, actUncheckAll), "Uncheck all", true},
    {"MAIN", "actCheckSelected", FIELD(Main, actCheckSelected), "Check selected files", true},
    {"MAIN", "actUncheckSelected", FIELD(Main, actUncheckSelected), "Uncheck selected files", true},
    {"MAIN", "actClearFileList", FIELD(Main, actClearFileList), "Clear file list", true},
    {"MAIN", "actGoToHomePage", FIELD(Main, actGoToHomePage), "Home page", true},
    {"MAIN", "actAbout", FIELD(Main, actAbout), "About...", true},
    {"MAIN", "actShowOptions", FIELD(Main, actShowOptions), "Options...", true},
    {"MAIN", "actStayOnTop", FIELD(Main, actStayOnTop), "Stay on top", true},
    {"MAIN", "btnStayOnTop", FIELD(Main, btnStayOnTop), "", true},
    {"MAIN", "actBrowseOutDir", FIELD(Main, actBrowseOutDir), "Browse...", true},
    {"MAIN", "actExploreOutDir", FIELD(Main, actExploreOutDir), "Explore...", true},
    {"MAIN", "actSaveBAT", FIELD(Main, actSaveBAT), "Save shell script...", true},
    {"MAIN", "actSetDefaultEncoderSettings", FIELD(Main, actSetDefaultEncoderSettings),
     "Default encoder settings", true},
    {"MAIN", "actShowHideFormErrors", FIELD(Main, actShowHideFormErrors), "Show / hide error log",
     true},
    {"MAIN", "actShowHideFileInfo", FIELD(Main, actShowHideFileInfo), "Show / hide file properties",
     true},
    {"MAIN", "actShowProgressWindow", FIELD(Main, actShowProgressWindow), "Show progress window",
     true},
    {"MAIN", "lblIfOutputExists", FIELD(Main, lblIfOutputExists), "If output file exists:", true},
    {"MAIN", "lblAfterConversion", FIELD(Main, lblAfterConversion), "After conversion:", true},
    {"MAIN", "cbAfterConversion_DoNothing", FIELD(Main, cbAfterConversion_DoNothing), "Do nothing",
     true},
    {"MAIN", "cbAfterConversion_CloseApplication", FIELD(Main, cbAfterConversion_CloseApplication),
     "Close application", true},
    {"MAIN", "cbAfterConversion_CloseWindows", FIELD(Main, cbAfterConversion_CloseWindows),
     "Close Windows", true},
    {"MAIN", "cbOutputExists_Rename", FIELD(Main, cbOutputExists_Rename), "Rename file", true},
    {"MAIN", "cbOutputExists_Overwrite", FIELD(Main, cbOutputExists_Overwrite), "Overwrite it",
     true},
    {"MAIN", "cbOutputExists_Skip", FIELD(Main, cbOutputExists_Skip), "Skip file", true},
    {"MAIN", "cpOutput", FIELD(Main, cpOutput), "Output", true},
    {"MAIN", "cpVideo", FIELD(Main, cpVideo), "Video settings", true},
    {"MAIN", "cpAudio", FIELD(Main, cpAudio), "Audio settings", true},
    {"MAIN", "cpAdditional", FIELD(Main, cpAdditional), "Additional settings", true},
    {"MAIN", "cpTag", FIELD(Main, cpTag), "Metadata", true},
    {"MAIN", "lblOutputFormat", FIELD(Main, lblOutputFormat), "Output format:", true},
    {"MAIN", "lblAudioSampling", FIELD(Main, lblAudioSampling), "Sampling freq.:", true},
    {"MAIN", "lblAudioChannels", FIELD(Main, lblAudioChannels), "Channels:", true},
    {"MAIN", "lblAudioBitrate", FIELD(Main, lblAudioBitrate), "Bitrate:", true},
    {"MAIN", "btnAdd", FIELD(Main, btnAdd), "Add files", true},
    {"MAIN", "btnAddFolder", FIELD(Main, btnAddFolder), "Add folder", true},
    {"MAIN", "btnRemove", FIELD(Main, btnRemove), "Remove", true},
    {"MAIN", "btnConvert", FIELD(Main, btnConvert), "CONVERT", true},
    {"MAIN", "btnOptions", FIELD(Main, btnOptions), "Options", true},
    {"MAIN", "btnHomePage", FIELD(Main, btnHomePage), "Home page", true},
    {"MAIN", "btnAbout", FIELD(Main, btnAbout), "About", true},
    {"MAIN", "btnFileInfo", FIELD(Main, btnFileInfo), "File info", true},
    {"MAIN", "lblAudioVolume", FIELD(Main, lblAudioVolume), "Volume:", true},
    {"MAIN", "gbFFmpegParams", FIELD(Main, gbFFmpegParams),
     "Additional FFmpeg command-line parameters:", true},
    {"MAIN", "actExploreDirectory", FIELD(Main, actExploreDirectory), "Open directory \"%s\"",
     true},
    {"MAIN", "Error", FIELD(Main, Error), "Error", true},
    {"MAIN", "Errors", FIELD(Main, Errors), "Errors", true},
    {"MAIN", "Abort", FIELD(Main, Abort), "Abort", true},
    {"MAIN", "Aborted", FIELD(Main, Aborted), "Aborted", true},
    {"MAIN", "Close", FIELD(Main, Close), "Close", true},
    {"MAIN", "CantCreateDirectory", FIELD(Main, CantCreateDirectory),
     "Couldn't create directory \"%s\" !", true},
    {"MAIN", "Converting", FIELD(Main, Converting), "Converting", true},
    {"MAIN", "Done", FIELD(Main, Done), "Done", true},
    {"MAIN", "OK_Renamed", FIELD(Main, OK_Renamed), "OK - Renamed", true},
    {"MAIN", "Skipped", FIELD(Main, Skipped), "Skipped", true},
    {"MAIN", "OK_Overwritten", FIELD(Main, OK_Overwritten), "OK - Overwritten", true},
    {"MAIN", "PleaseWait", FIELD(Main, PleaseWait), "Please wait...", true},
    {"MAIN", "Ready", FIELD(Main, Ready), "Ready", true},
    {"MAIN", "AudioBitrateMustBeInteger", FIELD(Main, AudioBitrateMustBeInteger),
     "Audio bitrate: %s\\nBitrate must be an integer value!", true},
    {"MAIN", "AudioSamplingMustBeInteger", FIELD(Main, AudioSamplingMustBeInteger),
     "Audio sampling frequency: %s\\nFrequency must be an integer value!", true},
    {"MAIN", "CommandLineInfo", FIELD(Main, CommandLineInfo), "FFmpeg command-line parameters",
     true},
    {"MAIN", "FFmpegNotExists", FIELD(Main, FFmpegNotExists),
     "Could not find FFmpeg encoder!\\n\\nRemember to extract ALL files from the original ZIP "
     "archive (%s). Especially tools directory and all EXE and DLL files.\\n\\nYou can download "
     "the latest version of %s from ",
     true},
    {"MAIN", "gbAudioTrackNo", FIELD(Main, gbAudioTrackNo), "Audio track to convert", true},
    {"MAIN", "FirstAudioTrack", FIELD(Main, FirstAudioTrack), "(first audio track)", true},
    {"MAIN", "AudioLanguageUndefined", FIELD(Main, AudioLanguageUndefined), "(undefined)", true},
    {"MAIN", "AudioLanguage", FIELD(Main, AudioLanguage), "Language:", true},
    {"MAIN", "AudioChannels", FIELD(Main, AudioChannels), "Channels:", true},
    {"MAIN", "Play", FIELD(Main, Play), "Play", true},
    {"MAIN", "StartFrom_Percent", FIELD(Main, StartFrom_Percent), "Start from %s", true},
    {"MAIN", "gbTimeRange", FIELD(Main, gbTimeRange), "Range", true},
    {"MAIN", "chTimeStart", FIELD(Main, chTimeStart), "Start time offset:", true},
    {"MAIN", "chTimeEnd", FIELD(Main, chTimeEnd), "End time offset:", true},
    {"MAIN", "lblTimeH", FIELD(Main, lblTimeH), "Hours:", true},
    {"MAIN", "lblTimeM", FIELD(Main, lblTimeM), "Min.:", true},
    {"MAIN", "lblTimeS", FIELD(Main, lblTimeS), "Sec.:", true},
    {"MAIN", "lblTimeMs", FIELD(Main, lblTimeMs), "Millisec.:", true},
    {"MAIN", "lblBitrateMode", FIELD(Main, lblBitrateMode), "Bitrate mode:", true},
    {"MAIN", "lblLamePreset", FIELD(Main, lblLamePreset), "LAME preset:", true},
    {"MAIN", "ExtractAudioStream", FIELD(Main, ExtractAudioStream),
     "Try extract original audio stream", true},
    {"MAIN", "lblTagSettings", FIELD(Main, lblTagSettings), "Metadata settings:", true},
    {"MAIN", "Tag_Copy", FIELD(Main, Tag_Copy), "Copy from source", true},
    {"MAIN", "Tag_Add", FIELD(Main, Tag_Add), "Add custom metadata", true},
    {"MAIN", "Tag_None", FIELD(Main, Tag_None), "No metadata", true},
    {"MAIN", "MP3TagsToWrite", FIELD(Main, MP3TagsToWrite), "Tags to write in MP3 files:", true},
    {"MAIN", "TagArtist", FIELD(Main, TagArtist), "Artist:", true},
    {"MAIN", "TagAlbum", FIELD(Main, TagAlbum), "Album:", true},
    {"MAIN", "TagTitle", FIELD(Main, TagTitle), "Title:", true},
    {"MAIN", "TagYear", FIELD(Main, TagYear), "Year:", true},
    {"MAIN", "TagTrackNo", FIELD(Main, TagTrackNo), "Track No:", true},
    {"MAIN", "TagGenre", FIELD(Main, TagGenre), "Genre:", true},
    {"MAIN", "TagComment", FIELD(Main, TagComment), "Comment:", true},
    {"MAIN", "btnTagFileName", FIELD(Main, btnTagFileName), "<-FN", true},
    {"MAIN", "btnTagFileNameHint", FIELD(Main, btnTagFileNameHint), "File name", true},
    {"MAIN", "chTagAddEncoderInfo", FIELD(Main, chTagAddEncoderInfo), "Add encoder info", true},
    {"MAIN", "chTagAutoNumbering", FIELD(Main, chTagAutoNumbering), "Auto numbering", true},
    {"MAIN", "actTagCopy", FIELD(Main, actTagCopy), "Copy metadata", true},
    {"MAIN", "actTagPaste", FIELD(Main, actTagPaste), "Paste metadata", true},
    {"MAIN", "actTagClear", FIELD(Main, actTagClear), "Clear all metadata fields", true},
    {"MAIN", "OutputDir", FIELD(Main, OutputDir), "Output directory:", true},
    {"MAIN", "OutDirMode_TheSame", FIELD(Main, OutDirMode_TheSame), "The same as input file", true},
    {"MAIN", "OutDirMode_Desktop", FIELD(Main, OutDirMode_Desktop), "System folder: Desktop", true},
    {"MAIN", "OutDirMode_MyMusic", FIELD(Main, OutDirMode_MyMusic), "System folder: My Music",
     true},
    {"MAIN", "OutDirMode_MyDocuments", FIELD(Main, OutDirMode_MyDocuments),
     "System folder: My Documents", true},
    {"MAIN", "OutDirMode_Custom", FIELD(Main, OutDirMode_Custom), "Custom", true},
    {"MAIN", "EditOutputDirList", FIELD(Main, EditOutputDirList), "Edit output directory list...",
     true},
    {"MAIN", "actPanelsExpand", FIELD(Main, actPanelsExpand), "Expand all panels", true},
    {"MAIN", "actPanelsCollapse", FIELD(Main, actPanelsCollapse), "Collapse all panels", true},
    {"MAIN", "actShowSettingsPanel", FIELD(Main, actShowSettingsPanel), "Show settings panel",
     true},
    {"MAIN", "actHideSettingsPanel", FIELD(Main, actHideSettingsPanel), "Hide settings panel",
     true},
    {"MAIN", "actToolsInfo", FIELD(Main, actToolsInfo), "Tools info...", true},
    {"MAIN", "mnuColumns", FIELD(Main, mnuColumns), "Columns", true},
    {"MAIN", "actCheckUpdate", FIELD(Main, actCheckUpdate), "Check for updates...", true},
    {"MAIN", "chKeepFileDates", FIELD(Main, chKeepDates), "Keep the dates of the original files",
     true},
    {"MAIN", "KeepFileDates", FIELD(Main, KeepDates),
     "Keeps the creation, last write and the last access time of the original files", true},
    {"MAIN", "lblAudioStereoMode", FIELD(Main, lblAudioStereoMode), "Stereo mode:", true},
    {"MAIN", "lblAudioAlgoQuality", FIELD(Main, lblAudioAlgoQuality),
     "Encoding algorithm quality:", true},
    {"MAIN", "chAudioLowpassFilter", FIELD(Main, chAudioLowpassFilter), "Lowpass filter", true},
    {"MAIN", "DeleteUnfinished", FIELD(Main, DeleteUnfinished),
     "The conversion has been aborted.\\n\\nDo you want to delete a partially converted "
     "file:\\n\\n%s",
     true},
    {"MAIN", "CannotDeleteFile", FIELD(Main, CannotDeleteFile), "Cannot delete file:\\n\\n%s",
     true},
    // Our own: saving is explicit and can fail (a folder that cannot be written, a full disk).
    {"MAIN", "CannotSaveFile", FIELD(Main, CannotSaveFile), "Cannot save file:\\n\\n%s", true},
    {"MAIN", "TimeRangeOutsideFile", FIELD(Main, TimeRangeOutsideFile),
     "time range outside the file", true},
    {"MAIN", "NoAudioWritten", FIELD(Main, NoAudioWritten),
     "the encoder reported no progress: no audio was written", true},
    // Our own: the folder warning of "Open directory", and the names a file list cannot hold.
    {"MAIN", "Warning", FIELD(Main, Warning), "Warning", true},
    {"MAIN", "DirectoryNotExists", FIELD(Main, DirectoryNotExists),
     "Directory \"%s\" does not exists!", true},
    {"MAIN", "FileListNamesLeftOut", FIELD(Main, FileListNamesLeftOut),
     "These names hold a line break and were left out of the list:\n\n%s", true},
    // Our own: the Info button beside the bit rate when its text file is not there.
    {"MAIN", "AudioBitratesFileMissing", FIELD(Main, AudioBitratesFileMissing),
     "The file that explains the bit rates was not found:\\n\\n%s", true},
    // Our own: outputs of one batch never overwrite each other.
    {"MAIN", "OutputTakenInBatch", FIELD(Main, OutputTakenInBatch),
     "This batch has already written %s; the output is written as %s", true},
    // Our own: a FIFO or a device is never read or replaced as if it were a file.
    {"MAIN", "NotARegularFile", FIELD(Main, NotARegularFile),
     "Not a regular file (a pipe, a device or a folder):\\n\\n%s", true},
    {"MAIN", "CannotReplaceFile", FIELD(Main, CannotReplaceFile),
     "Cannot replace the file; the old file is kept:\\n\\n%s", true},
    // Our own: another run claimed the name while this one converted.
    {"MAIN", "OutputTakenMeanwhile", FIELD(Main, OutputTakenMeanwhile),
     "%s was written meanwhile by another program; the output is written as %s", true},
    // Our own: a broken input converts only in part, and that is no success.
    {"MAIN", "InputEndedEarly", FIELD(Main, InputEndedEarly),
     "input ended early: %s s of %s s converted", true},
    {"MAIN", "ListFileTooBig", FIELD(Main, ListFileTooBig),
     "The list file is larger than 64 MB and is not read:\\n\\n%s", true},
    {"MAIN", "DirListUnreadable", FIELD(Main, DirListUnreadable),
     "The list of output folders cannot be read; it is left as it is:\\n\\n%s", true},
    {"MAIN", "CannotReadFile", FIELD(Main, CannotReadFile), "Cannot read file:\\n\\n%s", true},
    {"Errors", "Caption", FIELD(Errors, Caption), "Errors", true},
    {"Errors", "actClose", FIELD(Errors, actClose), "Close", true},
    {"Errors", "actSaveLog", FIELD(Errors, actSaveLog), "Save log...", true},
    {"Errors", "actClearLog", FIELD(Errors, actClearLog), "Clear log", true},
    {"Errors", "dlgSaveLogFilter", FIELD(Errors, dlgSaveLogFilter), "Log file", true},
    {"FileInfo", "Caption", FIELD(FileInfo, Caption), "File properties", true},
    {"FileInfo", "lblDataStreams", FIELD(FileInfo, lblDataStreams), "Data streams:", true},
    {"FileInfo", "ColumnTitle_Stream", FIELD(FileInfo, ColumnTitle_Stream), "Stream", true},
    {"FileInfo", "ColumnTitle_Details", FIELD(FileInfo, ColumnTitle_Details), "Details", true},
    {"FileInfo", "gbGeneralInfo", FIELD(FileInfo, gbGeneralInfo), "General info", true},
    {"FileInfo", "lblFileSize", FIELD(FileInfo, lblFileSize), "File size:", true},
    {"FileInfo", "lblDuration", FIELD(FileInfo, lblDuration), "Duration:", true},
    {"FileInfo", "lblFileName", FIELD(FileInfo, lblFileName), "File name:", true},
    {"FileInfo", "lblDirectory", FIELD(FileInfo, lblDirectory), "Directory:", true},
    {"FileInfo", "lblOverallBitrate", FIELD(FileInfo, lblOverallBitrate), "Overall bitrate:", true},
    {"FileInfo", "lblFormat", FIELD(FileInfo, lblFormat), "Format:", true},
    {"FileInfo", "lblNumberOfDataStreams", FIELD(FileInfo, lblNumberOfDataStreams),
     "Number of all data streams:", true},
    {"FileInfo", "lblNumberOfAudioStreams", FIELD(FileInfo, lblNumberOfAudioStreams),
     "Number of audio streams:", true},
    {"FileInfo", "lblEncodedApplication", FIELD(FileInfo, lblEncodedApplication),
     "Encoded application:", true},
    {"FileInfo", "gbAudioStream", FIELD(FileInfo, gbAudioStream), "Audio stream", true},
    {"FileInfo", "lblAudioCodec", FIELD(FileInfo, lblAudioCodec), "Audio codec:", true},
    {"FileInfo", "lblAudioProfile", FIELD(FileInfo, lblAudioProfile), "Profile:", true},
    {"FileInfo", "lblAudioBitrate", FIELD(FileInfo, lblAudioBitrate), "Bitrate:", true},
    {"FileInfo", "lblChannels", FIELD(FileInfo, lblChannels), "Channels:", true},
    {"FileInfo", "lblSamplingRate", FIELD(FileInfo, lblSamplingRate), "Sampling rate:", true},
    {"FileInfo", "lblBitsPerSample", FIELD(FileInfo, lblBitsPerSample), "Bits per sample:", true},
    {"FileInfo", "lblAudioFrames", FIELD(FileInfo, lblAudioFrames), "Samples:", true},
    {"FileInfo", "lblAudioLanguage", FIELD(FileInfo, lblAudioLanguage), "Language:", true},
    {"FileInfo", "lblAudioStreamSize", FIELD(FileInfo, lblAudioStreamSize), "Stream size:", true},
    {"FileInfo", "lblAudioEncodedLibrary", FIELD(FileInfo, lblAudioEncodedLibrary),
     "Encoded library:", true},
    {"FileInfo", "lblAudioStreamIndex", FIELD(FileInfo, lblAudioStreamIndex),
     "Stream index:", true},
    {"FileInfo", "lblVideoDelay", FIELD(FileInfo, lblVideoDelay), "Video delay:", true},
    {"FileInfo", "actClose", FIELD(FileInfo, actClose), "Close", true},
    {"FileInfo", "actSave", FIELD(FileInfo, actSave), "Save...", true},
    {"FileInfo", "dlgSaveFilter", FIELD(FileInfo, dlgSaveFilter), "Text files (*.TXT)", true},
    {"FileInfo", "Report_Info", FIELD(FileInfo, Report_Info), "%s - File information report", true},
    {"FileInfo", "Report_File", FIELD(FileInfo, Report_File), "File:", true},
    {"FileInfo", "Report_GeneralInfo", FIELD(FileInfo, Report_GeneralInfo), "GENERAL INFO", true},
    {"FileInfo", "Report_FirstAudioStream", FIELD(FileInfo, Report_FirstAudioStream),
     "FIRST AUDIO STREAM", true},
    {"FileInfo", "Report_AudioStream", FIELD(FileInfo, Report_AudioStream), "AUDIO STREAM", true},
    {"FileInfo", "Report_DataStreams", FIELD(FileInfo, Report_DataStreams), "DATA STREAMS:", true},
    {"FileInfo", "Report_DataStream", FIELD(FileInfo, Report_DataStream), "DATA STREAM", true},
    {"FileInfo", "actCopy", FIELD(FileInfo, actCopy), "Copy to the Clipboard", true},
    {"FileInfo", "btnCopy", FIELD(FileInfo, btnCopy), "Copy", true},
    {"FileInfo", "tabBasicInfo", FIELD(FileInfo, tabBasicInfo), "Basic info", true},
    {"FileInfo", "tabDetailedInfo", FIELD(FileInfo, tabDetailedInfo), "Detailed info", true},
    {"Options", "Caption", FIELD(Options, Caption), "Options", true},
    {"Options", "gbShortcuts", FIELD(Options, gbShortcuts), "Shortcuts", true},
    {"Options", "chShortcutDesktop", FIELD(Options, chShortcutDesktop), "On the Desktop", true},
    {"Options", "chShortcutStartMenu", FIELD(Options, chShortcutStartMenu), "In the Start Menu",
     true},
    {"Options", "gbLanguage", FIELD(Options, gbLanguage), "Language", true},
    {"Options", "lblVisualStyle", FIELD(Options, lblVisualStyle), "Visual style:", true},
    {"Options", "pnFileList", FIELD(Options, pnFileList), "File list", true},
    {"Options", "lblFileListFontName", FIELD(Options, lblFileListFontName), "Font name:", true},
    {"Options", "lblFileListFontSize", FIELD(Options, lblFileListFontSize), "Font size:", true},
    {"Options", "lblFileListRowHeight", FIELD(Options, lblFileListRowHeight), "Row height:", true},
    {"Options", "chFileListAllowRowMoving", FIELD(Options, chFileListAllowRowMoving),
     "Allow row moving", true},
    {"Options", "chFileListAllowColumnMoving", FIELD(Options, chFileListAllowColumnMoving),
     "Allow column moving", true},
    {"Options", "chFileListGridLines", FIELD(Options, chFileListGridLines), "Show grid lines",
     true},
    {"Options", "chFileListFooter", FIELD(Options, chFileListFooter), "Show table footer", true},
    {"Options", "chFileListRowIndicator", FIELD(Options, chFileListRowIndicator),
     "Show selected row indicator", true},
    {"Options", "chFileListIconClickOpen", FIELD(Options, chFileListIconClickOpen),
     "Open file after click on the icon", true},
    {"Options", "btnCreateShortcutOnDesktop", FIELD(Options, btnCreateShortcutOnDesktop),
     "Create shortcut on the Desktop", true},
    {"Options", "lblFileAnalysis", FIELD(Options, lblFileAnalysis), "File analysis:", true},
    {"Options", "FileAnalysis_Full", FIELD(Options, FileAnalysis_Full), "Full", true},
    {"Options", "FileAnalysis_Quick", FIELD(Options, FileAnalysis_Quick), "Quick", true},
    {"Options", "FileAnalysis_None", FIELD(Options, FileAnalysis_None), "None", true},
    {"Options", "chSplitChapters", FIELD(Options, chSplitChapters), "Split files by chapters",
     true},
    {"Progress", "Caption", FIELD(Progress, Caption), "Conversion", true},
    {"Progress", "lblEncoderOutput", FIELD(Progress, lblEncoderOutput), "Encoder output:", true},
    {"Progress", "lblStatus", FIELD(Progress, lblStatus), "Status:", true},
    {"Progress", "lblInputFile", FIELD(Progress, lblInputFile), "Input file:", true},
    {"Progress", "lblOutputFile", FIELD(Progress, lblOutputFile), "Output file:", true},
    {"Progress", "lblProgress", FIELD(Progress, lblProgress), "Progress:", true},
    {"Progress", "btnAbort", FIELD(Progress, btnAbort), "Abort", true},
    {"Progress", "chHideEncoderOutput", FIELD(Progress, chHideEncoderOutput),
     "Don't show encoder output", true},
    {"Progress", "ConvertingFile", FIELD(Progress, ConvertingFile), "Converting file:", true},
    {"Progress", "Conversion_Pass", FIELD(Progress, Conversion_Pass), "pass", true},
    {"Progress", "Conversion_Speed", FIELD(Progress, Conversion_Speed), "Speed:", true},
    {"Progress", "Conversion_FramesPerSecond", FIELD(Progress, Conversion_FramesPerSecond),
     "frames/sec", true},
    {"Progress", "Conversion_Frame", FIELD(Progress, Conversion_Frame), "Frame:", true},
    {"Progress", "Conversion_Complete", FIELD(Progress, Conversion_Complete), "Complete:", true},
    {"Progress", "chCloseAfterConversion", FIELD(Progress, chCloseAfterConversion),
     "Close after conversion", true},
    {"Progress", "lblTime", FIELD(Progress, lblTime), "Time:", true},
    {"Progress", "lblSize", FIELD(Progress, lblSize), "Size:", true},
    {"Progress", "lblBitrate", FIELD(Progress, lblBitrate), "Bitrate:", true},
    {"Progress", "lblSpeed", FIELD(Progress, lblSpeed), "Speed:", true},
    {"About", "Caption", FIELD(About, Caption), "About", true},
    {"About", "Donation", FIELD(About, Donation), "DONATION", true},
    {"ToolsInfo", "Caption", FIELD(ToolsInfo, Caption), "Tools info", true},
    {"ToolsInfo", "actClose", FIELD(ToolsInfo, actClose), "Close", false},
    {"DirectoryList", "Caption", FIELD(DirectoryList, Caption), "Directories", true},
    {"DirectoryList", "actAddNewRow", FIELD(DirectoryList, actAddNewRow), "Add new row", true},
    {"DirectoryList", "actAddNewFolder", FIELD(DirectoryList, actAddNewFolder), "Add new folder...",
     true},
    {"DirectoryList", "actRemoveSelected", FIELD(DirectoryList, actRemoveSelected),
     "Remove selected rows", true},
    {"DirectoryList", "actLoadList", FIELD(DirectoryList, actLoadList), "Load directory list...",
     true},
    {"DirectoryList", "actSaveList", FIELD(DirectoryList, actSaveList), "Save directory list...",
     true},
    {"DirectoryList", "actSelectAll", FIELD(DirectoryList, actSelectAll), "Select all rows", true},
    {"DirectoryList", "actUnselectAll", FIELD(DirectoryList, actUnselectAll), "Unselect all rows",
     true},
    {"DirectoryList", "actOk", FIELD(DirectoryList, actOk), "OK", true},
    {"DirectoryList", "actCancel", FIELD(DirectoryList, actCancel), "Cancel", true},
    {"DirectoryList", "colNo", FIELD(DirectoryList, colNo), "No", true},
    {"DirectoryList", "colActive", FIELD(DirectoryList, colActive), "Active", true},
    {"DirectoryList", "colDirectory", FIELD(DirectoryList, colDirectory), "Directory", true},
    {"DirectoryList", "lblDragInfo", FIELD(DirectoryList, lblDragInfo),
     "You can drop folders from the Explorer", true},
    {"CheckUpdate", "Caption", FIELD(CheckUpdate, Caption), "Check for updates", true},
    {"CheckUpdate", "actClose", FIELD(CheckUpdate, actClose), "Close", false},
    {"CheckUpdate", "lblUserVersion", FIELD(CheckUpdate, lblUserVersion), "Your version:", true},
    {"CheckUpdate", "lblLatestVersion", FIELD(CheckUpdate, lblLatestVersion),
     "The latest version:", true},
    {"CheckUpdate", "CheckNow", FIELD(CheckUpdate, CheckNow), "Check now", true},
    {"CheckUpdate", "NoUpdates", FIELD(CheckUpdate, NoUpdates),
     "No updates available.\\nYou have the latest version.", true},
    {"CheckUpdate", "UpdatesAvailable", FIELD(CheckUpdate, UpdatesAvailable),
     "A new version is available.", true},
    {"CheckUpdate", "CheckingUpdates", FIELD(CheckUpdate, CheckingUpdates),
     "Checking available updates.\\nPlease wait...", true},
    {"CheckUpdate", "ConnectionFailed", FIELD(CheckUpdate, ConnectionFailed),
     "Can not connect to the server.\\nPlease try again in a few minutes.", true},
    {"CheckUpdate", "GoToDownloadPage", FIELD(CheckUpdate, GoToDownloadPage),
     "Go to the download page...", true},
    {"CheckUpdate", "btnDownload", FIELD(CheckUpdate, btnDownload), "Download...", true},
    {"CheckUpdate", "CannotCheck", FIELD(CheckUpdate, CannotCheck),
     "Unable to retrieve version information.\\nPlease try again in a few minutes.", true},
    {"CONSOLE", "NoSuchFile", FIELD(Console, NoSuchFile), "\"%s\": no such file, not converted",
     true},
    {"CONSOLE", "IsFolder", FIELD(Console, IsFolder),
     "\"%s\": a folder, not converted (name its files, or a .lst list of them)", true},
    {"CONSOLE", "NotRegularFile", FIELD(Console, NotRegularFile),
     "\"%s\": not a regular file, not converted", true},
    {"CONSOLE", "TypeNotAccepted", FIELD(Console, TypeNotAccepted),
     "\"%s\": the settings do not accept this type, not converted; AcceptAllMediaFiles=1 in "
     "the settings file accepts the other media extensions",
     true},
    {"CONSOLE", "NoMediaFile", FIELD(Console, NoMediaFile),
     "\"%s\": no setting accepts this type, not converted", true},
    {"CONSOLE", "NameNotUtf8", FIELD(Console, NameNotUtf8),
     "\"%s\": the name is not valid UTF-8; rename the file", true},
    {"CONSOLE", "ListLine", FIELD(Console, ListLine), "%s, line %s: ", true},
    {"CONSOLE", "ToolNotFound", FIELD(Console, ToolNotFound), "%s\"%s\": no such file, ignored",
     true},
    {"CONSOLE", "ToolsFolderNotFound", FIELD(Console, ToolsFolderNotFound),
     "-TOOLS=\"%s\": no such folder, ignored", true},
    {"CONSOLE", "ProfileNotFound", FIELD(Console, ProfileNotFound),
     "-PROFILE=\"%s\": no such profile, the current encoder settings are used", true},
    {"CONSOLE", "ProfileEmpty", FIELD(Console, ProfileEmpty),
     "-PROFILE=\"%s\": holds none of the profile settings, the current encoder settings are "
     "used",
     true},
    {"CONSOLE", "RowFailed", FIELD(Console, RowFailed), "\"%s\": not converted: %s", true},
    {"CONSOLE", "ExitCode", FIELD(Console, ExitCode), "the encoder's exit code is %s", true},
    {"CONSOLE", "RowSkipped", FIELD(Console, RowSkipped),
     "\"%s\": skipped, \"%s\" exists and the settings skip existing files", true},
    {"CONSOLE", "CannotReadList", FIELD(Console, CannotReadList),
     "\"%s\": the list cannot be read, nothing converted from it", true},
    {"CONSOLE", "ListTooBig", FIELD(Console, ListTooBig),
     "\"%s\": the list is larger than 64 MB and is not read, nothing converted from it", true},
};

#undef FIELD

// Counts the table entries whose Section equals the given name, comparing through std::string_view
// so characters are compared rather than pointers; being constexpr, it runs at compile time inside
// the static_asserts below. Only the Section column counts and the match is exact and
// case-sensitive: the MAIN entry keyed "Errors" adds nothing to countOf("Errors"), which is 5
// (Caption, actClose, actSaveLog, actClearLog, dlgSaveLogFilter). A name with no entries gives 0.
constexpr qsizetype countOf(const char *section)
{
    qsizetype n = 0;
    // Each match adds the comparison's bool, 1 or 0, so no branch is needed.
    for (const TAppStringsEntry &e : kTable)
        n += std::string_view(e.Section) == section;
    return n;
}

// Every field of a record is in the table (the records hold nothing but texts).
static_assert(sizeof(TMainModuleStrings) == countOf("MAIN") * sizeof(QString));
// These checks compare sizes only. Each holds when the record has exactly as many QString-sized
// members as its section has entries, here 5 for Errors. A field listed twice while another is
// absent would still pass, and the absent field would never be set by SetEN or LoadFromFile.
// Adding a text therefore means adding one record field and exactly one entry with that record's
// section name, or the build stops here; a new record needs its own line in this list.
static_assert(sizeof(TErrorsModuleStrings) == countOf("Errors") * sizeof(QString));
// The FileInfo entries, from Caption through tabDetailedInfo, must equal the FileInfo record's
// member count.
static_assert(sizeof(TFileInfoModuleStrings) == countOf("FileInfo") * sizeof(QString));
// Options has 22 entries, so TOptionsModuleStrings must be exactly 22 QStrings wide.
static_assert(sizeof(TOptionsModuleStrings) == countOf("Options") * sizeof(QString));
// Progress has 19 entries, from Caption to lblSpeed.
static_assert(sizeof(TProgressModuleStrings) == countOf("Progress") * sizeof(QString));
// About has two entries, Caption and Donation.
static_assert(sizeof(TAboutModuleStrings) == countOf("About") * sizeof(QString));
// Both ToolsInfo entries count here even though actClose has Read false; the flag changes only
// what LoadFromFile reads, not the table's coverage of the record.
static_assert(sizeof(TToolsInfoModuleStrings) == countOf("ToolsInfo") * sizeof(QString));
// DirectoryList has 14 entries, from Caption to lblDragInfo.
static_assert(sizeof(TDirectoryListModuleStrings) == countOf("DirectoryList") * sizeof(QString));
// CheckUpdate has 12 entries, its actClose among them despite Read false.
static_assert(sizeof(TCheckUpdateModuleStrings) == countOf("CheckUpdate") * sizeof(QString));
// The section string is "CONSOLE" in upper case while the record is named Console; countOf needs
// the table's exact spelling, which gives 16 entries here.
static_assert(sizeof(TConsoleModuleStrings) == countOf("CONSOLE") * sizeof(QString));

} // namespace

// Hands the whole table, in table order, to callers as a read-only span. The array has static
// storage, so the span stays valid for the rest of the run, and its length is the entry count of
// all sections together.
std::span<const TAppStringsEntry> AppStringsTable()
{
    return kTable;
}

// Stores the host before SetEN runs, because SetEN appends it to Main.FFmpegNotExists; the member
// initializer runs before the constructor body, so that order holds.
TAppStrings::TAppStrings(const QString &productHost) : ProductHost(productHost)
{
    // Every field starts with its English text, so an object that never loads a language file
    // still shows complete texts, and a first LoadFromFile has English defaults for the keys its
    // file lacks.
    SetEN();
}

// Resets every field to its English text, the two with Read false included, and restores the
// English language name. It can be called again at any time, for example just before LoadFromFile,
// so that keys the new file lacks fall back to English rather than to a previously loaded
// language.
void TAppStrings::SetEN()
{
    // The English literals are decoded as UTF-8, and an escape such as \\n stays as its two
    // characters until FormatLangStr converts it, the same form a language file uses.
    for (const TAppStringsEntry &e : kTable)
        e.Field(*this) = QString::fromUtf8(e.English);
    // Must follow the loop: the loop has just reset FFmpegNotExists to its English text, so a
    // repeated SetEN appends the host once, not twice. The English text ends in "from ", so with a
    // host H the sentence ends "from H."; LoadFromFile never appends the host, so a translated
    // text must carry it itself.
    Main.FFmpegNotExists += ProductHost + u'.';
    // LoadFromFile replaces this with the file's own name entry, so only SetEN sets it back to
    // English.
    LanguageName = QStringLiteral("English");
}

// Reads a language file over the current texts and returns whether it was used. On false nothing
// is changed, LanguageName included. On true, each readable key found in the file replaces its
// field and each missing key keeps the field's current text, which is English only if SetEN ran
// since the last successful load.
bool TAppStrings::LoadFromFile(const QString &fName)
{
    // A path that does not exist also fails here, before any parsing.
    if (!QFileInfo(fName).isFile())
        return false; // a folder or a FIFO is never opened
    // Construction alone does not report failure; LoadFailed is checked next, before any field is
    // touched.
    const TQzpMemIniFile ini(fName);
    if (ini.LoadFailed())
        return false; // keep the texts rather than half a language
    // Set before the loop and always overwritten: a file without INFO/LangName_InEnglish leaves
    // LanguageName empty rather than keeping the previous name.
    LanguageName = ini.ReadString("INFO", "LangName_InEnglish", QString());
    // Walks the same table as SetEN, in the same order, so every field with Read true can be
    // overridden by a key of the same section and name.
    for (const TAppStringsEntry &e : kTable) {
        // Entries with Read false, here ToolsInfo.actClose and CheckUpdate.actClose, are skipped
        // because they are filled from Errors.actClose after the loop; keys a language file gives
        // for them are ignored.
        if (!e.Read)
            continue;
        // A reference into this object, so the read below writes straight into the record.
        QString &field = e.Field(*this);
        // The current text is passed as the default, so a missing key leaves the field as it was.
        // Section and key names are ASCII literals, which is why Latin-1 decoding is enough for
        // them. Escapes in the loaded text are stored as written; FormatLangStr converts them when
        // the text is formatted.
        field = ini.ReadString(QString::fromLatin1(e.Section), QString::fromLatin1(e.Key), field);
    }
    // Both Close buttons follow the Errors section: a file setting Errors/actClose to some text X
    // gives X on the Errors, ToolsInfo and CheckUpdate windows alike, and a file without that key
    // copies whatever Errors.actClose already held.
    ToolsInfo.actClose = Errors.actClose;
    CheckUpdate.actClose = Errors.actClose;
    // Reached only after the file opened and parsed; a file with no known keys still returns true
    // and leaves every field other than LanguageName and the two copied ones unchanged.
    return true;
}

// Turns a stored text into display text: first the two-character escapes \\n and \\t become CR LF
// and a tab, then the first %s takes Arg1 and the next %s takes Arg2. Escapes are converted before
// the arguments go in, so a file name holding a backslash followed by n is inserted as typed. A
// text with no %s returns with only its escapes converted, a third %s stays as written, and an
// empty Text gives an empty string.
QString FormatLangStr(const QString &Text, const QString &Arg1, const QString &Arg2)
{
    // Works on a copy, so the stored text keeps its escapes and %s places for the next call.
    QString s = Text;
    // Each \\n becomes the two characters CR and LF, so "Cannot delete file:\\n\\n%s" shows two
    // line breaks before the name. A real line feed already in a text, as in FileListNamesLeftOut,
    // is not this escape and passes through as a single LF.
    s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    // Worked example: "This batch has already written %s; the output is written as %s" with Arg1
    // a.mp3 and Arg2 a(1).mp3. This search finds the first %s, a.mp3 replaces it, and the second
    // search then finds the remaining %s for a(1).mp3.
    qsizetype at = s.indexOf(QStringLiteral("%s"));
    // Only these two characters are replaced, so the rest of the text is untouched; with no %s at
    // all, Arg1 goes unused.
    if (at >= 0)
        s.replace(at, 2, Arg1);
    // The search restarts at the start of the text, which now holds Arg1, so if Arg1 itself
    // contains %s, that occurrence is the one Arg2 fills.
    at = s.indexOf(QStringLiteral("%s"));
    // With a single %s in the text, as in "Couldn't create directory \"%s\" !", this search finds
    // none and Arg2 goes unused.
    if (at >= 0)
        s.replace(at, 2, Arg2);
    return s;
}

} // namespace kelvara
