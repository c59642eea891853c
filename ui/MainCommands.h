#pragma once
// The main window's own commands: exporting the batch as a script, saving the file list,
// opening the row's folder, the web links, the tray and stay-on-top. They work over a narrow
// host interface of the window, so the rules are tested with fakes; the save-file names and the
// warnings go through replaceable seams, the desktop through platform::SetOpener.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kelvara
{

class ITrayIcon;

// --- Web addresses ---------------------------------------------------------------------------

enum class TWebLink { HomePage, Donation, Facebook, Twitter, Guide, GuidePolish, TagLibrary };

// The program's one table of addresses (the About window and the update check read it too).
// An empty address hides its action and button.
struct TWebAddresses {
    QString HomePage, Donation, Facebook, Twitter, Guide, GuidePolish, TagLibrary;
    QString Of(TWebLink Link) const;
};
// The defaults: pages on the product host; no service pages; the tag library's own site.
TWebAddresses DefaultWebAddresses(const QString &ProductHost);
TWebAddresses &WebAddresses();
// The guide for the language file: the second guide page when the upper-cased name holds
// "POLISH".
TWebLink GuideFor(const QString &LanguageIni);
// Opens an http or https address with the desktop's browser; anything else opens nothing.
bool OpenWebLink(const QString &Address);

// --- The file list ---------------------------------------------------------------------------

// The bytes of a saved file list: UTF-8 without a mark, every name followed by CR LF. A name
// holding CR or LF would be read back as two wrong names: it is left out and put in LeftOut.
QByteArray FileListBytes(const QStringList &Names, QStringList *LeftOut);

// --- The host and the commands ------------------------------------------------------------

// What the commands need of the main window.
class IMainCommandsHost
{
  public:
    virtual ~IMainCommandsHost() = default;
    virtual QWidget *DialogParent() = 0;
    virtual int RowCount() const = 0;
    virtual QString RowFileName(int Row) const = 0; // the full name; a chapter row's file
    virtual QString RowDirectory(int Row) const = 0;
    virtual int SelectedRow() const = 0; // -1 when none is valid
    virtual void RunConvert() = 0;       // the batch (Convert)
    // Visibility of the main window: showing raises and activates it.
    virtual bool MainVisible() const = 0;
    virtual void SetMainVisible(bool Visible) = 0;
    virtual void MinimizeMain() = 0;
    // Shown, not minimised, and exposed: the user sees it.
    virtual bool MainOnScreen() const = 0;
    // Hides the tray icon now if the window is on the screen, else as soon as it gets there:
    // a window manager may keep a window it is told to show minimised.
    virtual void HideTrayOnceOnScreen() = 0;
    // The options, progress and About windows leave with the main window; the progress
    // window is hidden, never closed, since closing it aborts a running batch.
    virtual void HideTrayCompanions() = 0;
    virtual void ShowProgressWindow() = 0;
    virtual void InitControls() = 0;
    virtual ITrayIcon &Tray() = 0;
};

// A save dialog's request.
struct TSaveAsk {
    QString StartDir;
    QString Filter;
    QString Suffix; // without the dot
};
using TSaveNameAsker = std::function<QString(const TSaveAsk &Ask)>;
using TWarningSink = std::function<void(const QString &Text, const QString &Caption)>;

class TMainCommands
{
  public:
    explicit TMainCommands(IMainCommandsHost &Host);

    // Seams: the save dialog (empty: cancelled) and the warning box.
    TSaveNameAsker AskSaveName;
    TWarningSink Warn;

    // Asks for the script's name, then runs the batch in export mode; the mode is cleared
    // however the batch ends. Cancel changes nothing.
    void actSaveBATExecute();
    // Asks for the list's name and saves it; false when nothing was saved.
    bool actSaveFileListExecute();
    // The grid's names in grid order, written whole or not at all; reports a failure and the
    // names it left out.
    bool SaveFileList(const QString &FileName);
    // The row's file shown in the file manager, or its folder opened; a missing folder is
    // reported. Nothing without a valid row.
    void actExploreDirectoryExecute();
    // The web links; actHelp picks the guide by the language file.
    void OpenLink(TWebLink Link);
    void actHelpExecute();

    // The tray: hide into it (minimise where there is none), flip the main window's
    // visibility, and the icon's click.
    void actMinimizeToTrayExecute();
    void actShowHideMainWindowExecute();
    void tiClick();
    // The window back from the tray (a batch's progress window with it).
    void ShowFromTray();

  private:

    IMainCommandsHost &FHost;
};

// --- Stay on top -----------------------------------------------------------------------------

// Flips StayOnTop and moves Main in or out of the top-most band, keeping its place, size and
// maximised state. Each secondary window keeps the stay-on-top hint (they are designed so),
// and a visible one is raised above the main window. Returns the new StayOnTop.
bool ToggleStayOnTop(QWidget &Main, const QList<QWidget *> &Secondary);

} // namespace kelvara
