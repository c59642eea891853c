/*
 * Implements the window side of adding files. The open and folder dialogs all get their start
 * folder from OpenDialogStartFolder, which passes over a remembered folder that is missing or
 * belongs to the program. TFileDropTarget filters its widget's drag events and accepts only when
 * DroppedNames yields local paths and the adder is idle. It then hands the names to the adder from
 * a zero-delay timer, so the drop is answered first. AcceptCloseOrDefer lets a closeEvent refuse
 * while RequestClose says no, and asks the window to close again later.
 */
#include "ui/AddFilesDialogs.h"

#include "engine/adding/AddFiles.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/Types.h"
#include "foundation/BrowseForFolder.h"
#include "platform/KnownFolders.h"
#include "ui/FileDialogFilters.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace kelvara
{

namespace
{

// An empty path gives an empty string without a file system lookup; any other path comes back with
// links, "." and ".." resolved, so two spellings of one folder compare equal.
QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

QString startFolder(const QString &lastDir)
{
    return OpenDialogStartFolder(lastDir, ProgramOwnFolders(AppParams));
}

} // namespace

QString OpenDialogStartFolder(const QString &LastDir, const QStringList &ProgramFolders)
{
    // canonicalFilePath is empty for a folder that is not there.
    const QString last = QFileInfo(LastDir).isDir() ? canonical(LastDir) : QString();
    // Every program folder is made canonical too, so a LastDir reached through a link to, say, the
    // tools folder still counts as the program's own. A program folder that does not exist also
    // becomes empty and would match an empty last, but the next test already rejects an empty
    // last.
    const bool own =
        std::any_of(ProgramFolders.begin(), ProgramFolders.end(),
                    [&last](const QString &folder) { return canonical(folder) == last; });
    // LastDir is returned as the caller spelled it, not in its canonical form.
    if (!last.isEmpty() && !own)
        return LastDir;
    // Nothing of the user's to start from: where a desktop keeps videos, else home.
    const QString videos = platform::KnownFolderPath(platform::KnownFolder::Videos);
    if (!videos.isEmpty() && QFileInfo(videos).isDir())
        return videos;
    return platform::KnownFolderPath(platform::KnownFolder::Home);
}

// A folder that Params leaves empty becomes an empty canonical path, so it never matches an
// existing LastDir.
QStringList ProgramOwnFolders(const TAppParams &Params)
{
    QStringList folders{platform::ExecutableFolderPath()};
    folders << Params.ToolsDir << Params.LangDir << Params.DataDir << Params.StylesDir
            << Params.ProfilesDir;
    if (!Params.IniName.isEmpty())
        folders << QFileInfo(Params.IniName).absolutePath(); // the settings' folder
    return folders;
}

QStringList ShowAddFilesDialog(QWidget *parent, const QString &startDir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, QString(), startFolder(startDir), filter, nullptr,
                                         DialogFilterOptions);
}

QString ShowFileListDialog(QWidget *parent, const QString &startDir)
{
    QFileDialog dlg(parent, QString(), startFolder(startDir),
                    DialogFilter(TDialogFilter::OpenFileList, AppStrings.Main));
    dlg.setOptions(DialogFilterOptions);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("lst"));
    // A cancelled dialog and an accepted one with no selection both give an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString ShowAddFolderDialog(QWidget *parent, const QString &startDir)
{
    return BrowseForFolder(QString(), startFolder(startDir), parent);
}

QStringList DroppedNames(const QMimeData *data)
{
    QStringList names;
    if (!data || !data->hasUrls())
        return names;
    // Remote URLs and URLs with no local path are skipped.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            names.append(url.toLocalFile());
    return names;
}

TFileDropTarget::TFileDropTarget(QWidget *widget, TFileAdder &adder)
    : QObject(widget), FAdder(adder)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The drag-enter and drag-move events both derive from QDropEvent, so one cast serves both
        // cases.
        auto *e = static_cast<QDropEvent *>(event);
        // Accepting on every move keeps the drop cursor, and returning true keeps the widget's own
        // handlers out. While the adder is busy the event falls through to the widget instead.
        if (!FAdder.Adding() && !DroppedNames(e->mimeData()).isEmpty()) {
            e->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const QStringList names = DroppedNames(e->mimeData());
        if (FAdder.Adding() || names.isEmpty())
            break;
        e->acceptProposedAction();
        // The QPointer covers the filter being destroyed together with its widget before the timer
        // fires; names is captured by value, so it outlives the event.
        QPointer<TFileDropTarget> self(this);
        QTimer::singleShot(0, this, [self, names] {
            if (self)
                self->FAdder.AddDropped(names);
        });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool AcceptCloseOrDefer(QWidget *window, QCloseEvent *event, int retryMs)
{
    // The retry is parented to the window and checks the QPointer, so a window destroyed meanwhile
    // gets no call. Each retry runs closeEvent again, so the refusals repeat every retryMs until
    // RequestClose agrees.
    if (RequestClose())
        return true;
    event->ignore();
    QPointer<QWidget> w(window);
    QTimer::singleShot(retryMs, window, [w] {
        if (w)
            w->close();
    });
    return false;
}

} // namespace kelvara
