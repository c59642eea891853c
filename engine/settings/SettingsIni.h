#pragma once
// The settings file Kelvara.ini: the main window's state between runs. Reading and writing
// work on plain records (the main settings, the application parameters, the configured tool
// paths and the window state below), so the rules are tested without any window; the main
// window copies the records from and onto its controls.
#include "engine/Settings.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

// The progress window's part of the file.
struct TProgressWindowState {
    bool CloseAfterConversion = false;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The window state the settings file holds, beside what TMainSettings and TAppParams hold.
// Before loading, the caller fills it with the current (designed) values: they are the
// defaults of missing keys.
struct TSettingsWindowState {
    bool Maximized = false;
    int Left = 0, Top = 0, Width = 1024, Height = 722; // the restored bounds
    bool RightPanelCollapsed = false;                  // SettingsPanelCollapsed
    bool fpOutputExpanded = true, fpProfileExpanded = true, fpAudioExpanded = true,
         fpAdditionalExpanded = false, fpTagExpanded = false;

    // The grid.
    bool GridLines = true, RowIndicator = true, GridFooter = true, AllowRowMoving = true,
         AllowColumnMoving = true;
    int RowHeight = 22;
    QString ListFontName = QStringLiteral("Segoe UI");
    int ListFontSize = 8;
    // Every grid column in the grid's column-list order; those with Tag 0 are stored. After
    // loading, ColumnsApplied[i] tells whether column i got a valid key (same length).
    QVector<TColumnInfo> Columns;
    QVector<bool> ColumnsApplied;

    // The open-files dialog's start folder; after loading, LastDirChanged tells whether the
    // file named an existing folder (then the window runs UpdateInitialFolders with it).
    QString LastDir;
    bool LastDirChanged = false;

    // Only the file can set it (Esc closes the main window).
    bool EscExit = false;

    // The active style's name; empty when the visual-styles object does not exist (then the
    // key is not written). Loading stores the style into AppParams.StyleName.
    QString ActiveStyleName;

    // Present when the progress window exists.
    std::optional<TProgressWindowState> Progress;
};

// The screen the window's bounds are checked against.
struct TScreenSize {
    int Width = 1920;
    int Height = 1080;
};

// What the settings file reads into and writes from.
struct TSettingsRecords {
    TAppParams &App;
    TToolSettings &Tools;
    TMainSettings &Main;
    TSettingsWindowState &Window;
};

inline constexpr int MinRowHeight = 12, MaxRowHeight = 50;
inline constexpr int MinListFontSize = 6, MaxListFontSize = 20;
inline constexpr int MaxCommentLines = 200;
// The main window's own minimum size.
inline constexpr int MainMinWidth = 600, MainMinHeight = 340;

// The grid's header height for a list font size: 22 below 14 points, else 34.
int GridHeaderHeight(int FontSize);

// The value words of the file.
QString OutDirModeToWord(int Mode);             // THESAME, DESKTOP, MYMUSIC, MYDOCUMENTS, CUSTOM
int OutDirModeFromWord(const QString &Word);    // any case, trimmed; anything else 0
QString FileAnalysisToWord(TFileAnalysis Mode); // None, Quick, Full
TFileAnalysis FileAnalysisFromWord(const QString &Word);
QString TagSettingsToWord(int Index); // Copy, Add, None
int TagSettingsFromWord(const QString &Word);
QString MP3TagsToWriteToWord(int Index); // ID3v1+ID3v2, ID3v2, ID3v1
int MP3TagsToWriteFromWord(const QString &Word);

// True when this is a first start: the file is missing, or MAIN Left is not 0 (read as a
// Boolean, default true). The window stores the result into FirstRun.
bool CheckIniFile(const QString &IniName);

// Reads the file into the records, in the order the rules need (the tool resolvers run with
// the folders as they stand before ToolsDir is read). Every index read is limited to its
// list. False, and nothing changed, when the file does not exist or cannot be read. When the
// file holds lines the reader could not use, UnusedLines (when given) gets the text that tells
// the user (UnusedSettingsLinesText), else it is emptied.
// Afterwards the window reloads the language from App.LanguageIni, applies the style
// App.StyleName, the window state and the column layout (see ColumnApplyOrder).
bool LoadSettingsFromIni(const QString &IniName, const TSettingsRecords &Records,
                         const TScreenSize &Screen, const QString &AppDir = QString(),
                         QString *UnusedLines = nullptr);

// Writes MAIN, PROGRESS (when the progress window exists), MetaData and MetaData_Comment,
// keeping every section and key it does not write. The file is replaced atomically and keeps
// its mode: false (with the reason in Error) leaves the old file whole; an existing file that
// cannot be read is not overwritten, since its other keys would be lost, nor one that is
// read-only (SettingsFileReadOnly). One with lines the reader could not use is first kept as
// "<name>.bad" (said on standard error); when that fails it is not replaced.
bool SaveSettingsToIni(const QString &IniName, const TSettingsRecords &Records,
                       QString *Error = nullptr);

// The closing window saves the settings file and the last-session profile only when the
// command line did not ask for the automatic close.
bool SaveSettingsOnClose(const TRunParams &RunParams);

// The message for a file that could not be saved.
QString SaveFailedMessage(const QString &FileName, const QString &Error);
// Where such messages go (a message box in the window; tests collect them).
using TMessageSink = std::function<void(const QString &Message)>;
// SaveSettingsToIni, and the message to Sink when it fails; a read-only file is said once on
// standard error instead, never to Sink.
bool SaveSettingsToIniReporting(const QString &IniName, const TSettingsRecords &Records,
                                const TMessageSink &Sink);

// --- Column positions ---------------------------------------------------------------------

// The indexes (into Columns) of the columns that got a position from the file, in ascending
// order of that position (ties in list order). Moving each column to its position in this
// order gives back exactly the saved order; list order would scramble some orders, since
// every move shifts the columns between its ends.
QVector<int> ColumnApplyOrder(const QVector<TColumnInfo> &Columns, const QVector<bool> &Applied);
// The displayed order after those moves: VisualOrder[v] is the column-list index shown at
// place v (as a header view keeps it); each move takes the column out and inserts it at its
// position, as a header's section move does.
void ApplyColumnPositions(QVector<int> &VisualOrder, const QVector<TColumnInfo> &Columns,
                          const QVector<bool> &Applied);

} // namespace kelvara
