/*
 * Reads and writes the program's settings file, turning list indexes into the words the file
 * stores and back, and places saved grid columns. LoadSettingsFromIni reads a shared parsed
 * document and fills the four records in TSettingsRecords in a fixed order, keeping the current
 * value where a key is absent for most keys and limiting each value to its range.
 * SaveSettingsToIni refuses an owner's read-only file and keeps a ".bad" copy when the reader left
 * lines unused, then writes every key section by section. SaveSettingsToIniReporting wraps the
 * save for the window, and ColumnApplyOrder with ApplyColumnPositions moves the columns the load
 * applied into their saved places.
 */
#include "engine/settings/SettingsIni.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/settings/SettingsFile.h"
#include "engine/settings/SharedIni.h"

#include "foundation/Conversion.h"
#include "foundation/MemIniFile.h"
#include "foundation/Strings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace kelvara
{

namespace
{

const QString sMainSection = QStringLiteral("MAIN");
const QString sProgress = QStringLiteral("PROGRESS");
const QString sMetaData = QStringLiteral("MetaData");
// The tag comment has a section of its own, read and written as a list of lines.
const QString sComment = QStringLiteral("MetaData_Comment");

// The lists the file holds indexes of: output exists (3 entries), after conversion (3).
constexpr int OutputExistsHigh = 2;
constexpr int AfterConversionHigh = 2;
// The last index of the five OutDirModeWords.
constexpr int OutDirModeHigh = 4;

// std::clamp needs lo <= hi; the callers keep that, for example by flooring lastPos at 0.
int clampInt(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

QString iniKey(const char *name)
{
    return QString::fromLatin1(name);
}

QString fullPath(const QString &path)
{
    // An empty value stays empty, so an unset path stays unset; anything else is made absolute
    // against the current folder.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QStringList commentLines(const QString &comment)
{
    if (comment.isEmpty())
        return {};
    // "\r\n" comes first in the alternation, so it counts as one break: "a\r\nb" gives ["a", "b"],
    // not an empty line between them.
    return comment.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// In every call here configured is a field of tools, so ResolveTool sees the value just read; an
// absent key keeps the configured path and still makes it absolute.
void readToolPath(const TQzpMemIniFile &ini, const char *name, QString &configured, TTool tool,
                  TAppParams &app, const TToolSettings &tools, const QString &appDir)
{
    configured = fullPath(ini.ReadString(sMainSection, iniKey(name), configured));
    // The resolver takes the configured path when it names a file, else finds the tool anew.
    ResolveTool(tool, app, tools, appDir);
}

} // namespace

// --- Value words ----------------------------------------------------------------------------

int GridHeaderHeight(int FontSize)
{
    // For example, font size 10 gives 22 and 14 gives 34.
    return FontSize < 14 ? 22 : 34;
}

namespace
{

// The value words of a list, index 0 first.
template <std::size_t N>
QString wordOf(const std::array<const char *, N> &words, int index, int fallback)
{
    // An out-of-range index takes the fallback index, which must itself lie within the list.
    const int i = index >= 0 && index < int(N) ? index : fallback;
    return QString::fromLatin1(words[std::size_t(i)]);
}

// Upper-cased and trimmed; the index of the equal word, else fallback.
template <std::size_t N>
int indexOfWord(const std::array<const char *, N> &words, const QString &word, int fallback)
{
    // Both sides are upper-cased, so "thesame" and " TheSame " both give 0; the upper-case
    // defaults passed by the reader, such as "FULL", match through this.
    const QString w = word.trimmed().toUpper();
    for (std::size_t i = 0; i < N; ++i)
        if (w == QString::fromLatin1(words[i]).toUpper())
            return int(i);
    return fallback;
}

// A word's place is the index it stands for, so reordering a list changes what existing files
// mean.
constexpr std::array<const char *, 5> OutDirModeWords = {"THESAME", "DESKTOP", "MYMUSIC",
                                                         "MYDOCUMENTS", "CUSTOM"};
constexpr std::array<const char *, 3> FileAnalysisWords = {"None", "Quick", "Full"};
constexpr std::array<const char *, 3> TagSettingsWords = {"Copy", "Add", "None"};
constexpr std::array<const char *, 3> MP3TagsWords = {"ID3v1+ID3v2", "ID3v2", "ID3v1"};

} // namespace

QString OutDirModeToWord(int Mode)
{
    return wordOf(OutDirModeWords, Mode, 0);
}

int OutDirModeFromWord(const QString &Word)
{
    // An unknown or empty word gives 0, "THESAME".
    return std::min(indexOfWord(OutDirModeWords, Word, 0), OutDirModeHigh);
}

QString FileAnalysisToWord(TFileAnalysis Mode)
{
    // A mode outside the list writes the word at faFull.
    return wordOf(FileAnalysisWords, Mode, faFull);
}

TFileAnalysis FileAnalysisFromWord(const QString &Word)
{
    // The index becomes the TFileAnalysis value directly, so the word order must follow the
    // enum's; an unknown word gives faFull.
    return TFileAnalysis(indexOfWord(FileAnalysisWords, Word, faFull));
}

QString TagSettingsToWord(int Index)
{
    return wordOf(TagSettingsWords, Index, 0);
}

int TagSettingsFromWord(const QString &Word)
{
    return indexOfWord(TagSettingsWords, Word, 0);
}

QString MP3TagsToWriteToWord(int Index)
{
    return wordOf(MP3TagsWords, Index, 0);
}

int MP3TagsToWriteFromWord(const QString &Word)
{
    return indexOfWord(MP3TagsWords, Word, 0);
}

// --- Reading --------------------------------------------------------------------------------

bool CheckIniFile(const QString &IniName)
{
    // With no settings file the check passes; otherwise the result is MAIN's "Left" read as a
    // boolean, true when absent.
    if (!QFileInfo(IniName).isFile())
        return true;
    const auto document = ReadSharedIni(IniName, TIniEncoding::Utf8);
    const TQzpMemIniFile &ini = *document;
    return ini.ReadBool(sMainSection, QStringLiteral("Left"), true);
}

bool LoadSettingsFromIni(const QString &IniName, const TSettingsRecords &Records,
                         const TScreenSize &Screen, const QString &AppDir, QString *UnusedLines)
{
    // Cleared first so that a false return leaves no earlier text behind.
    if (UnusedLines)
        UnusedLines->clear();
    if (!QFileInfo(IniName).isFile())
        return false;
    const auto document = ReadSharedIni(IniName, TIniEncoding::Utf8);
    const TQzpMemIniFile &ini = *document;
    // A file that cannot be parsed leaves every record untouched.
    if (ini.LoadFailed())
        return false;
    if (UnusedLines)
        *UnusedLines = UnusedSettingsLinesText(IniName, ini.Ini());

    TAppParams &app = Records.App;
    TToolSettings &tools = Records.Tools;
    TMainSettings &m = Records.Main;
    TSettingsWindowState &w = Records.Window;
    // An empty AppDir falls back to ProgramDir.
    const QString appDir = AppDir.isEmpty() ? ProgramDir() : AppDir;
    auto readBool = [&](const char *name, bool def) {
        return ini.ReadBool(sMainSection, iniKey(name), def);
    };
    auto readInt = [&](const char *name, int def) {
        return ini.ReadInteger(sMainSection, iniKey(name), def);
    };
    auto readStr = [&](const char *name, const QString &def) {
        return ini.ReadString(sMainSection, iniKey(name), def);
    };

    // 1. Keys only a user sets.
    w.EscExit = readBool("EscExit", false);
    app.AcceptAllMediaFiles = readBool("AcceptAllMediaFiles", false);

    // 2. The tools, with the folders as they stand now.
    readToolPath(ini, "ffmpeg", tools.ffmpeg, TTool::ffmpeg, app, tools, appDir);
    readToolPath(ini, "ffplay", tools.ffplay, TTool::ffplay, app, tools, appDir);
    readToolPath(ini, "ffprobe", tools.ffprobe, TTool::ffprobe, app, tools, appDir);
    readToolPath(ini, "MediaInfoDll", tools.MediaInfoDll, TTool::MediaInfo, app, tools, appDir);

    // 3. Folders, taken only when they exist.
    const QString toolsDir =
        ExcludeTrailingDotAndDelimiter(fullPath(readStr("ToolsDir", app.ToolsDir)));
    // An empty or missing folder leaves app.ToolsDir as it was; StylesDir, unlike ToolsDir, is
    // used as written, not made absolute.
    if (!toolsDir.isEmpty() && QFileInfo(toolsDir).isDir())
        app.ToolsDir = toolsDir;
    const QString stylesDir = readStr("StylesDir", app.StylesDir);
    if (!stylesDir.isEmpty() && QFileInfo(stylesDir).isDir())
        app.StylesDir = stylesDir;

    // 4. Flip panels.
    w.fpOutputExpanded = readBool("fpOutputExpanded", w.fpOutputExpanded);
    w.fpProfileExpanded = readBool("fpProfileExpanded", w.fpProfileExpanded);
    w.fpAudioExpanded = readBool("fpAudioExpanded", w.fpAudioExpanded);
    w.fpAdditionalExpanded = readBool("fpAdditionalExpanded", w.fpAdditionalExpanded);
    w.fpTagExpanded = readBool("fpTagExpanded", w.fpTagExpanded);

    // 5. Language (the window reloads the string table from it).
    app.LanguageIni = readStr("LanguageIni", app.LanguageIni);

    // 6. Window bounds: a window put beyond the screen comes back to its edge.
    int left = readInt("Left", w.Left);
    // With Screen.Width 1920, Left 2500 or -2000 becomes 0, while -1000 stays; Top must lie within
    // 0 and Screen.Height.
    if (left > Screen.Width || left < -Screen.Width)
        left = 0;
    int top = readInt("Top", w.Top);
    if (top < 0 || top > Screen.Height)
        top = 0;
    w.Left = left;
    w.Top = top;
    // The size never drops below the window's minimum, whatever the file says.
    w.Width = std::max(readInt("Width", w.Width), MainMinWidth);
    w.Height = std::max(readInt("Height", w.Height), MainMinHeight);
    w.Maximized = readBool("Maximized", w.Maximized);

    // 7.
    w.RightPanelCollapsed = readBool("RightPanelCollapsed", false);

    // 8. Output panel; list indexes are limited to their lists.
    m.OutputExists = clampInt(readInt("cbOutputExists", m.OutputExists), 0, OutputExistsHigh);
    m.AfterConversion =
        clampInt(readInt("cbAfterConversion", m.AfterConversion), 0, AfterConversionHigh);
    // The default is an empty word, so an absent key resets the mode to 0 instead of keeping
    // m.OutDirMode.
    m.OutDirMode = OutDirModeFromWord(readStr("OutDirMode", QString()));
    m.OutDir = readStr("OutDir", m.OutDir);
    m.KeepDates = readBool("KeepFileDates", m.KeepDates);

    // 9.
    app.FileAnalysis = FileAnalysisFromWord(readStr("FileAnalysis", QStringLiteral("FULL")));
    app.SplitChapters = readBool("SplitChapters", app.SplitChapters);

    // 10. Column layout: valid keys only, positions limited to the column list.
    w.ColumnsApplied = QVector<bool>(w.Columns.size(), false);
    // Floored at 0 so the clamp stays valid with no columns.
    const int lastPos = std::max(0, int(w.Columns.size()) - 1);
    for (int i = 0; i < w.Columns.size(); ++i) {
        TColumnInfo &c = w.Columns[i];
        // A column with a nonzero Tag or no name has no key; one whose key is absent keeps its
        // current layout.
        if (c.Tag != 0 || c.Name.isEmpty() || !ini.ValueExists(sMainSection, c.Name))
            continue;
        TColumnInfo parsed = c;
        // The text is parsed into a copy, so a value that cannot be parsed leaves the column as it
        // was.
        if (!ngTryIniStrToColumnInfo(ini.ReadString(sMainSection, c.Name, QString()), parsed))
            continue;
        // With 10 columns, a Position of 14 becomes 9.
        parsed.Position = clampInt(parsed.Position, 0, lastPos);
        c = parsed;
        w.ColumnsApplied[i] = true;
    }

    // 11. Grid font and rows.
    w.RowHeight = clampInt(readInt("RowHeight", w.RowHeight), MinRowHeight, MaxRowHeight);
    w.ListFontName = readStr("ListFontName", w.ListFontName);
    w.ListFontSize =
        clampInt(readInt("ListFontSize", w.ListFontSize), MinListFontSize, MaxListFontSize);

    // 12. Grid options; grid lines are on unless the file says otherwise.
    w.GridLines = readBool("GridLines", true);
    w.RowIndicator = readBool("RowIndicator", w.RowIndicator);
    w.GridFooter = readBool("GridFooter", w.GridFooter);
    w.AllowRowMoving = readBool("AllowRowMoving", w.AllowRowMoving);
    w.AllowColumnMoving = readBool("AllowColumnMoving", w.AllowColumnMoving);

    // 13.
    app.OpenFileAfterIconClick = readBool("OpenFileAfterIconClick", app.OpenFileAfterIconClick);
    const QString lastDir = readStr("LastDir", w.LastDir);
    // LastDir is taken, and LastDirChanged set, only for a folder that exists now.
    w.LastDirChanged = !lastDir.isEmpty() && QFileInfo(lastDir).isDir();
    if (w.LastDirChanged)
        w.LastDir = lastDir;
    app.DragAcceptDirectories = readBool("DragAcceptDirectories", app.DragAcceptDirectories);
    app.StyleName = readStr("StyleName", app.StyleName);

    // 14. The tag panel.
    m.TagSettings = TagSettingsFromWord(
        ini.ReadString(sMetaData, iniKey("TagSettings"), QStringLiteral("COPY")));
    m.MP3TagsToWrite = MP3TagsToWriteFromWord(
        ini.ReadString(sMetaData, iniKey("MP3TagsToWrite"), QStringLiteral("ID3V1+ID3V2")));
    m.TagArtist = ini.ReadString(sMetaData, iniKey("Artist"), m.TagArtist);
    m.TagAlbum = ini.ReadString(sMetaData, iniKey("Album"), m.TagAlbum);
    m.TagTitle = ini.ReadString(sMetaData, iniKey("Title"), m.TagTitle);
    m.TagYear = ini.ReadString(sMetaData, iniKey("Year"), m.TagYear);
    m.TagGenre = ini.ReadString(sMetaData, iniKey("Genre"), m.TagGenre);
    m.TagTrackNo = ini.ReadString(sMetaData, iniKey("TrackNo"), m.TagTrackNo);
    m.TagTrackCount = ini.ReadString(sMetaData, iniKey("TrackNo2"), m.TagTrackCount);
    m.TagAutoNumbering = ini.ReadBool(sMetaData, iniKey("AutoNumbering"), m.TagAutoNumbering);
    m.TagAddEncoderInfo = ini.ReadBool(sMetaData, iniKey("AddEncoderInfo"), m.TagAddEncoderInfo);
    // The current comment's lines are the defaults for the section; joining with '\n' turns any
    // "\r\n" or "\r" breaks into "\n".
    QStringList lines = commentLines(m.TagComment);
    ini.ReadStrings(sComment, lines, false);
    m.TagComment = lines.join(u'\n');
    return true;
}

// --- Writing --------------------------------------------------------------------------------

bool SaveSettingsToIni(const QString &IniName, const TSettingsRecords &Records, QString *Error)
{
    // The owner's read-only file stays as it is.
    if (SettingsFileReadOnly(IniName)) {
        if (Error)
            *Error = SettingsReadOnlyText(IniName);
        return false;
    }
    // The existing file is loaded so that the writes below go onto its contents; a load failure
    // stops the save with its error.
    TQzpMemIniFile ini(IniName, TIniEncoding::Utf8);
    if (ini.LoadFailed()) {
        if (Error)
            *Error = ini.LoadErrorString();
        return false;
    }
    // What the reader could not use would be lost with the old file: a copy is kept first.
    if (ini.Ini().FirstUnusedLine().Line > 0) {
        const QString copy = BadSettingsCopyName(IniName);
        QString why;
        // When the copy cannot be made nothing is written, so the old file and its unused text
        // stay.
        if (!KeepBadSettingsCopy(IniName, &why)) {
            if (Error)
                *Error = ConsoleText(AppStrings.Main.SettingsCannotKeepBad, {IniName, copy, why});
            return false;
        }
        ReportLine(ConsoleText(AppStrings.Main.SettingsKeptAsBad, {IniName, copy}));
        ini.Ini().DropUnusedText(); // the copy holds it; the new file reads back whole
    }
    const TAppParams &app = Records.App;
    const TMainSettings &m = Records.Main;
    const TSettingsWindowState &w = Records.Window;
    // The helper lambdas hold no section: each key goes into whichever section SetCurrentSection
    // named last.
    ini.SetCurrentSection(sMainSection);
    auto str = [&](const char *name, const QString &v) { ini.WriteString(iniKey(name), v); };
    auto flag = [&](const char *name, bool v) { ini.WriteBool(iniKey(name), v); };
    auto num = [&](const char *name, int v) { ini.WriteInteger(iniKey(name), v); };

    str("LanguageIni", app.LanguageIni);
    flag("Maximized", w.Maximized);
    // A maximized window keeps the bounds the file already holds.
    if (!w.Maximized) {
        num("Left", w.Left);
        num("Top", w.Top);
        num("Width", w.Width);
        num("Height", w.Height);
    }
    flag("RightPanelCollapsed", w.RightPanelCollapsed);
    num("cbOutputExists", m.OutputExists);
    num("cbAfterConversion", m.AfterConversion);
    str("OutDirMode", OutDirModeToWord(m.OutDirMode));
    str("OutDir", m.OutDir);
    flag("KeepFileDates", m.KeepDates);
    flag("GridLines", w.GridLines);
    flag("RowIndicator", w.RowIndicator);
    flag("GridFooter", w.GridFooter);
    num("RowHeight", w.RowHeight);
    flag("AllowRowMoving", w.AllowRowMoving);
    flag("AllowColumnMoving", w.AllowColumnMoving);
    str("ListFontName", w.ListFontName);
    num("ListFontSize", w.ListFontSize);
    str("FileAnalysis", FileAnalysisToWord(app.FileAnalysis));
    flag("OpenFileAfterIconClick", app.OpenFileAfterIconClick);
    str("LastDir", w.LastDir);
    flag("DragAcceptDirectories", app.DragAcceptDirectories);
    str("StylesDir", app.StylesDir);
    // An empty style name leaves the stored one as it is.
    if (!w.ActiveStyleName.isEmpty())
        str("StyleName", w.ActiveStyleName);
    flag("fpOutputExpanded", w.fpOutputExpanded);
    flag("fpProfileExpanded", w.fpProfileExpanded);
    flag("fpAudioExpanded", w.fpAudioExpanded);
    flag("fpAdditionalExpanded", w.fpAdditionalExpanded);
    flag("fpTagExpanded", w.fpTagExpanded);
    flag("SplitChapters", app.SplitChapters);
    // Each column's Name is its key, with the same filter the reader uses.
    for (const TColumnInfo &c : w.Columns)
        if (c.Tag == 0 && !c.Name.isEmpty())
            ini.WriteString(c.Name, ColumnInfoToIniStr(c));

    // Without progress-window state the PROGRESS section is not written.
    if (w.Progress) {
        ini.SetCurrentSection(sProgress);
        flag("CloseAfterConversion", w.Progress->CloseAfterConversion);
        num("Left", w.Progress->Left);
        num("Top", w.Progress->Top);
        num("Width", w.Progress->Width);
        num("Height", w.Progress->Height);
    }

    ini.SetCurrentSection(sMetaData);
    str("Artist", m.TagArtist);
    str("Album", m.TagAlbum);
    str("Title", m.TagTitle);
    str("Year", m.TagYear);
    str("Genre", m.TagGenre);
    str("TrackNo", m.TagTrackNo);
    str("TrackNo2", m.TagTrackCount);
    flag("AutoNumbering", m.TagAutoNumbering);
    flag("AddEncoderInfo", m.TagAddEncoderInfo);
    str("TagSettings", TagSettingsToWord(m.TagSettings));
    str("MP3TagsToWrite", MP3TagsToWriteToWord(m.MP3TagsToWrite));
    // The comment is cut to MaxCommentLines lines.
    ini.WriteStrings(sComment, commentLines(m.TagComment), MaxCommentLines, false);

    return ini.UpdateFile(Error);
}

bool SaveSettingsOnClose(const TRunParams &RunParams)
{
    // A run that closes by itself does not save the settings.
    return !RunParams.bAutoClose;
}

QString SaveFailedMessage(const QString &FileName, const QString &Error)
{
    // The error, when there is one, follows the message after a blank line.
    QString text = FormatLangStr(AppStrings.Main.CannotSaveFile, FileName);
    if (!Error.isEmpty())
        text += QStringLiteral("\n\n") + Error;
    return text;
}

bool SaveSettingsToIniReporting(const QString &IniName, const TSettingsRecords &Records,
                                const TMessageSink &Sink)
{
    if (SettingsFileReadOnly(IniName)) {
        // The owner's choice: said once, never a box on every close.
        static bool told = false;
        if (!told)
            ReportLine(SettingsReadOnlyText(IniName));
        told = true;
        return false;
    }
    QString error;
    if (SaveSettingsToIni(IniName, Records, &error))
        return true;
    // With no sink, the failure shows only in the false result.
    if (Sink)
        Sink(SaveFailedMessage(IniName, error));
    return false;
}

// --- Column positions -----------------------------------------------------------------------

QVector<int> ColumnApplyOrder(const QVector<TColumnInfo> &Columns, const QVector<bool> &Applied)
{
    // A column beyond the end of Applied counts as not applied.
    QVector<int> order;
    for (int i = 0; i < Columns.size(); ++i)
        if (i < Applied.size() && Applied[i])
            order.append(i);
    // A stable sort keeps equal positions in index order. For example, with VisualOrder [0,1,2,3],
    // column 3 at Position 0 and column 1 at Position 2, column 3 moves first, giving [3,0,1,2],
    // and column 1 is already at 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return Columns[a].Position < Columns[b].Position; });
    return order;
}

void ApplyColumnPositions(QVector<int> &VisualOrder, const QVector<TColumnInfo> &Columns,
                          const QVector<bool> &Applied)
{
    for (int col : ColumnApplyOrder(Columns, Applied)) {
        // A column that is not in VisualOrder is skipped.
        const int from = VisualOrder.indexOf(col);
        if (from < 0)
            continue;
        // The saved position is limited to the current order's bounds before the move.
        const int to = clampInt(Columns[col].Position, 0, int(VisualOrder.size()) - 1);
        VisualOrder.move(from, to);
    }
}

} // namespace kelvara
