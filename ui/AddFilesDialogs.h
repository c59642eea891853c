#pragma once
// The window side of adding files: the open dialogs, dropped names, and closing a window while
// a loop processes events inside it.
#include <QObject>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QMimeData;
class QWidget;

namespace kelvara
{

class TFileAdder;

struct TAppParams;

// The folder the open dialogs start in: LastDir, unless it names no folder or one of the
// program's own (ProgramFolders); then the desktop's videos folder where it exists, else the
// home folder.
QString OpenDialogStartFolder(const QString &LastDir, const QStringList &ProgramFolders);
// The executable's folder and the folders Params keeps the program's files in.
QStringList ProgramOwnFolders(const TAppParams &Params);

// The open dialogs start in OpenDialogStartFolder(startDir, ProgramOwnFolders(AppParams)).
// The open dialog with multiple selection; an empty list when cancelled.
QStringList ShowAddFilesDialog(QWidget *parent, const QString &startDir, const QString &filter);
// The dialog for one file list (".lst"); empty when cancelled.
QString ShowFileListDialog(QWidget *parent, const QString &startDir);
// The folder dialog; empty when cancelled.
QString ShowAddFolderDialog(QWidget *parent, const QString &startDir);

// The local files and folders of a drop, in their order; never cut to a length.
QStringList DroppedNames(const QMimeData *data);

// Accepts files and folders dropped on a widget and hands them to the adder once the drop
// has been answered. Drops are refused while files are being added.
class TFileDropTarget : public QObject
{
    Q_OBJECT
  public:
    // Installs itself on widget (which gets acceptDrops); the adder must outlive it.
    TFileDropTarget(QWidget *widget, TFileAdder &adder);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TFileAdder &FAdder;
};

// For a window's closeEvent: true when the window may close now. While events are processed
// inside a loop the close is refused, Closing is set so the loop stops, and the window is asked
// to close again after retryMs.
bool AcceptCloseOrDefer(QWidget *window, QCloseEvent *event, int retryMs = 200);

} // namespace kelvara
