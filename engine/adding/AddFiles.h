#pragma once
// Adding files to the file grid: analysing each file as far as the settings ask, on workers
// ahead of its turn, and the long loops over a folder tree, a file list (.lst) and dropped
// names; the plain steps they run (accepting a name, reading a list, building rows) are in
// AddFileSteps.h. The loops let the event loop run every few files and stop once the main
// window is closing (CloseGuard.h) or a stopping signal came. No window is needed: the grid's
// model is reached through IFileRowTarget and the window's chores through IAddFilesView.
#include "engine/adding/AddFileSteps.h"
#include "engine/FileRows.h"
#include "engine/Types.h"

#include <QString>
#include <QStringList>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace kelvara
{

class TToolRuns;
class TMediaInfoAhead;
struct TMediaInfoAnswers;

// The rows that adding writes to: the grid's model.
class IFileRowTarget
{
  public:
    virtual ~IFileRowTarget() = default;
    virtual int RowCount() const = 0;
    // Some row's full file name equals fName exactly.
    virtual bool IsFileOnList(const QString &fName) const = 0;
    // Appends rows in order, numbering them after the rows already there.
    virtual void AppendRows(const QVector<TFileRow> &rows) = 0;
    // An adding run starts: what the rows knew of the folders from the last one may be stale.
    virtual void AddingStarts() {}
};

// The window's chores between files; each does nothing by default.
class IAddFilesView
{
  public:
    virtual ~IAddFilesView() = default;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    virtual void ScrollToLastRow() {}
    virtual void CalcFooter() {}
    virtual void RenumNg() {}
    // Enabling of the actions; also called when adding starts and ends.
    virtual void InitControls() {}
    // Makes a folder the starting folder of the window's dialogs.
    virtual void UpdateInitialFolders(const QString &dir) { (void)dir; }
    // Tells the user of a problem that stopped some of the adding (a list that was not read).
    virtual void ShowMessage(const QString &text) { (void)text; }
};

// The analyses and lookups that adding calls. Empty functions are skipped (that part of the
// row stays empty); DefaultAddFilesTools gives the program's own.
struct TAddFilesTools {
    // The media library's analysis (Quick and Full).
    std::function<void(const QString &path, TVideoFileInfo &info)> AnalyzeMediaInfo;
    // The same analysis as a job for a worker thread of a loop, so that the library reads the
    // next files while the rows are added: called on this thread, it gives the job that
    // records the library's answers (MediaInfoLib.h), or an empty one when the library cannot
    // be used there (AnalyzeMediaInfo then runs as usual). Empty: the analysis runs on this
    // thread.
    std::function<std::function<TMediaInfoAnswers()>(const QString &path)> MediaInfoJob;
    // The encoder's report followed by the media library; replaces the whole record (Full).
    std::function<void(const QString &path, TVideoFileInfo &info)> AnalyzeFFmpeg;
    // The encoder's report of a file started ahead in runs, so that the reports of a loop run
    // side by side; it returns the analysis that then gives what AnalyzeFFmpeg gives, or an
    // empty function when nothing was started (AnalyzeFFmpeg then runs as usual). mediaInfo:
    // the library's answers the job recorded for the file, or none. Empty: the reports run one
    // at a time.
    std::function<std::function<void(TVideoFileInfo &info)>(
        const QString &path, TToolRuns &runs, std::shared_ptr<const TMediaInfoAnswers> mediaInfo)>
        StartFFmpegAhead;
    // The prober's chapters into the record.
    std::function<void(const QString &path, TVideoFileInfo &info)> ReadChapters;
    // The file's tags into the record; rowStatus, when it is set, is the row's status instead
    // of "Ready" (tags left out of a file that is added all the same).
    std::function<void(const QString &path, TTagRec &tags, QString &rowStatus)> ReadTags;
    // The index of the file's icon in the icon list, -1 when there is none. Asked on the GUI
    // thread where the rows are made: the window's icon theme is not for other threads.
    std::function<int(const QString &path)> FileIconIndex;
    // The icon of the chapter rows.
    int ChapterIcon = -1;
};

// The engine's analyses, with the tools' paths from AppParams.
TAddFilesTools DefaultAddFilesTools();

// --- The adding loops -----------------------------------------------------------------------

// Reads AppParams (AcceptAllMediaFiles, FileAnalysis, SplitChapters, DragAcceptDirectories).
class TFileAdder
{
  public:
    TFileAdder(IFileRowTarget &target, IAddFilesView *view = nullptr,
               TAddFilesTools tools = DefaultAddFilesTools());

    TAddFilesTools &Tools() { return FTools; }

    // One file (checked: its check box); true when rows were added. Rejected extensions,
    // duplicates and missing files are skipped silently.
    bool AddToList(const QString &fName, bool checked = true);
    // The same, saying what became of the name.
    TAddResult AddInput(const QString &fName, bool checked = true);
    // The open dialog's files, in order.
    void AddFiles(const QStringList &fileNames);
    // Every accepted file below folder (20 levels deep).
    void AddFolder(const QString &folder);
    // The files a list file names; also for dropped lists and the command line. Does not
    // clear Closing. Blank lines are skipped. rejected (when given) gets one text per line
    // that did not become a row and needs saying (AddResultText), and one for a list that
    // was not read. Such a list is also said on standard error in an automatic run without
    // rejected, and in the view's message outside one (a missing list needs no box).
    void LoadFileList(const QString &lstFile, QStringList *rejected = nullptr);
    // Dropped files, folders and list files.
    void AddDropped(const QStringList &names);
    // Names given at once (the command line's files), in order, without events between them;
    // what became of each (Closing for those not reached).
    QVector<TAddResult> AddInputs(const QStringList &names);

    // How many encoder reports the loops run side by side (at least 1).
    int ToolRunSlots() const { return FToolRunSlots; }
    void SetToolRunSlots(int count) { FToolRunSlots = std::max(count, 1); }

    // A loop is adding files: actions that change rows are disabled meanwhile, and a second
    // add that arrives through the events processed inside the loop is refused.
    bool Adding() const { return FAddingLevel > 0; }

    // The names loops did not come to because they stopped (the window closing, a stopping
    // signal), blank lines of a list left out; over the adder's life, so a stopped run can
    // say how many files it was given.
    int NotReached() const { return FNotReached; }

    // Calls of the search callback in the current folder search.
    int SearchCount() const { return FSearchCount; }

  private:
    class TAddingScope;
    struct TPrepared;
    TAddResult Check(const QString &fName, QString &path) const;
    void Prepare(const QString &fName, TToolRuns &runs, TMediaInfoAhead &readings,
                 QSet<QString> &prepared, TPrepared &out);
    void FinishReading(TPrepared &out, TToolRuns &runs, TMediaInfoAhead &readings);
    void StartReport(TPrepared &out, TToolRuns &runs);
    TAddResult AddPrepared(const QString &fName, bool checked, TPrepared *prepared);
    // The one path of every loop: names added in order while the encoder's reports of the
    // next ones run side by side. between(i) runs before name i (false: stop); done(i, r)
    // after it. The loop also stops once Closing is set.
    void AddPaths(const QStringList &names, const std::function<bool(qsizetype i)> &between,
                  const std::function<void(qsizetype i, TAddResult r)> &done);
    IAddFilesView &View() { return FView ? *FView : FNoView; }
    QStringList SearchAccepted(const QString &folder);
    void LoadFileListImpl(const QString &lstFile, QStringList *rejected);
    void ReportListRead(TListRead why, const QString &lstFile, QStringList *rejected);
    bool SearchCallback();

    IFileRowTarget &FTarget;
    IAddFilesView *FView;
    IAddFilesView FNoView;
    TAddFilesTools FTools;
    int FAddingLevel = 0;
    int FToolRunSlots;
    int FSearchCount = 0;
    int FNotReached = 0;
};

} // namespace kelvara
