#include "ui/MainCommands.h"

#include "components/Memo.h"
#include "engine/analysis/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/batch/Batch.h"
#include "engine/tools/CommandLines.h"
#include "engine/tools/ConRun.h"
#include "engine/tags/Metadata.h"
#include "engine/PROCS.h"
#include "engine/Types.h"
#include "foundation/Dialogs.h"
#include "foundation/WinFileSystem.h"
#include "foundation/WinSystem.h"
#include "foundation/WindowRaise.h"
#include "platform/Shell.h"
#include "ui/CaptionSetters.h"
#include "ui/FileDialogFilters.h"
#include "ui/FileGrid.h"
#include "ui/Glyphs.h"
#include "ui/ListEscape.h"
#include "ui/Main.h"
#include "ui/MainActions.h"
#include "ui/MainHelpWindows.h"
#include "ui/Progress.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace kelvara
{

// --- Web addresses ---------------------------------------------------------------------------

QString TWebAddresses::Of(TWebLink Link) const
{
    switch (Link) {
    case TWebLink::HomePage:
        return HomePage;
    case TWebLink::Donation:
        return Donation;
    case TWebLink::Facebook:
        return Facebook;
    case TWebLink::Twitter:
        return Twitter;
    case TWebLink::Guide:
        return Guide;
    case TWebLink::GuidePolish:
        return GuidePolish;
    case TWebLink::TagLibrary:
        return TagLibrary;
    }
    return QString();
}

TWebAddresses DefaultWebAddresses(const QString &ProductHost)
{
    const QString site = QStringLiteral("https://") + ProductHost + u'/';
    TWebAddresses a;
    a.HomePage = site;
    a.Donation = site + QStringLiteral("donate/");
    a.Guide = site + QStringLiteral("guide");
    a.GuidePolish = site + QStringLiteral("guide/pl");
    a.TagLibrary = QStringLiteral("https://taglib.org/");
    return a;
}

TWebAddresses &WebAddresses()
{
    static TWebAddresses addresses = DefaultWebAddresses(AppStrings.ProductHost);
    return addresses;
}

TWebLink GuideFor(const QString &LanguageIni)
{
    return LanguageIni.toUpper().contains(QLatin1String("POLISH")) ? TWebLink::GuidePolish
                                                                   : TWebLink::Guide;
}

bool OpenWebLink(const QString &Address)
{
    const QUrl url(Address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return platform::OpenAddress(Address);
}

// --- The file list ---------------------------------------------------------------------------

QByteArray FileListBytes(const QStringList &Names, QStringList *LeftOut)
{
    QByteArray bytes;
    for (const QString &name : Names) {
        if (name.contains(u'\r') || name.contains(u'\n')) {
            if (LeftOut)
                *LeftOut << name;
            continue;
        }
        bytes += name.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

// --- The commands ----------------------------------------------------------------------------

TMainCommands::TMainCommands(IMainCommandsHost &Host) : FHost(Host)
{
    AskSaveName = [this](const TSaveAsk &ask) {
        QFileDialog dlg(FHost.DialogParent(), QString(), ask.StartDir, ask.Filter);
        dlg.setOptions(DialogFilterOptions);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(ask.Suffix);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first()
                   : QString();
    };
    Warn = [this](const QString &text, const QString &caption) {
        WarnBox(text, caption, FHost.DialogParent());
    };
}

void TMainCommands::actSaveBATExecute()
{
    const QString name =
        AskSaveName({AppParams.LastDir, DialogFilter(TDialogFilter::SaveBAT, AppStrings.Main),
                     QStringLiteral("sh")});
    if (name.isEmpty())
        return;
    Batch.BatFileName = name;
    // The export mode lasts one batch, however it ends (a message, an exception).
    struct TExportMode {
        TExportMode() { Batch.SaveBatMode = true; }
        ~TExportMode() { Batch.SaveBatMode = false; }
    } mode;
    FHost.RunConvert();
}

bool TMainCommands::actSaveFileListExecute()
{
    const QString name =
        AskSaveName({AppParams.LastDir, DialogFilter(TDialogFilter::SaveFileList, AppStrings.Main),
                     QStringLiteral("lst")});
    return !name.isEmpty() && SaveFileList(name);
}

bool TMainCommands::SaveFileList(const QString &FileName)
{
    QStringList names;
    for (int row = 0; row < FHost.RowCount(); ++row)
        names << FHost.RowFileName(row);
    QStringList leftOut;
    const QByteArray bytes = FileListBytes(names, &leftOut);
    QSaveFile file(FileName);
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved) {
        Warn(FormatLangStr(AppStrings.Main.CannotSaveFile, FileName), AppTitleText());
        return false;
    }
    if (!leftOut.isEmpty())
        Warn(FormatLangStr(AppStrings.Main.FileListNamesLeftOut,
                           leftOut.join(QStringLiteral("\r\n"))),
             AppTitleText());
    return true;
}

void TMainCommands::actExploreDirectoryExecute()
{
    const int row = FHost.SelectedRow();
    if (row < 0 || row >= FHost.RowCount())
        return;
    const QString dir = FHost.RowDirectory(row);
    if (!DirExists(dir)) {
        Warn(FormatLangStr(AppStrings.Main.DirectoryNotExists, dir), AppStrings.Main.Warning);
        return;
    }
    // Failures of the desktop are not reported: it shows its own.
    const QString file = FHost.RowFileName(row);
    if (QFileInfo(file).isFile())
        platform::ShowInFolder(file);
    else
        platform::OpenPath(dir);
}

void TMainCommands::OpenLink(TWebLink Link)
{
    OpenWebLink(WebAddresses().Of(Link));
}

void TMainCommands::actHelpExecute()
{
    OpenLink(GuideFor(AppParams.LanguageIni));
}

void TMainCommands::actMinimizeToTrayExecute()
{
    ITrayIcon &tray = FHost.Tray();
    if (tray.Available())
        tray.Show();
    // Hidden only once the icon shows: without it nothing would bring the window back.
    if (tray.Visible()) {
        FHost.HideTrayCompanions();
        FHost.SetMainVisible(false);
    } else {
        FHost.MinimizeMain();
    }
    FHost.InitControls();
}

void TMainCommands::actShowHideMainWindowExecute()
{
    ITrayIcon &tray = FHost.Tray();
    if (!FHost.MainVisible()) {
        ShowFromTray();
        return;
    }
    if (tray.Available())
        tray.Show();
    if (!tray.Visible()) {
        FHost.MinimizeMain();
        FHost.InitControls();
        return;
    }
    FHost.HideTrayCompanions();
    FHost.SetMainVisible(false);
    FHost.InitControls();
}

void TMainCommands::ShowFromTray()
{
    FHost.SetMainVisible(true);
    if (Batch.ConversionRunning)
        FHost.ShowProgressWindow();
    // The icon stays until the window is seen: without either nothing would bring it back.
    FHost.HideTrayOnceOnScreen();
    FHost.InitControls();
}

void TMainCommands::tiClick()
{
    // A window shown but kept minimised or unmapped is brought up as a hidden one is.
    if (!FHost.MainOnScreen())
        ShowFromTray();
}

// --- Stay on top -----------------------------------------------------------------------------

bool ToggleStayOnTop(QWidget &Main, const QList<QWidget *> &Secondary)
{
    StayOnTop = !StayOnTop;
    const Qt::WindowStates state = Main.windowState();
    const QRect normal = Main.normalGeometry().isValid() ? Main.normalGeometry() : Main.geometry();
    const bool visible = Main.isVisible();
    SetTopMost(&Main, StayOnTop);
    // A changed flag re-creates the window: its normal place and size, then its state.
    Main.setGeometry(normal);
    if (visible) {
        Main.setWindowState(state);
        Main.show();
    }
    for (QWidget *w : Secondary) {
        if (!w)
            continue;
        if (!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            SetTopMost(w, true);
        if (w->isVisible())
            RaiseWindow(w);
    }
    return StayOnTop;
}

// --- The main window's side ------------------------------------------------------------------

namespace
{

TTagPanel tagPanelOf(const TFormMain &f)
{
    TTagPanel p;
    p.Artist = f.edTagArtist->text();
    p.Album = f.edTagAlbum->text();
    p.Title = f.edTagTitle->text();
    p.Genre = f.cbTagGenres->currentText();
    p.Year = f.cbTagYear->currentText();
    p.Comment = f.meTagComment->toPlainText();
    p.TrackNo = f.edTagTrackNo->text();
    p.TrackCount = f.edTagTrackNo2->text();
    return p;
}

void setTagPanel(TFormMain &f, const TTagPanel &p)
{
    f.edTagArtist->setText(p.Artist);
    f.edTagAlbum->setText(p.Album);
    f.edTagTitle->setText(p.Title);
    f.cbTagGenres->setEditText(p.Genre);
    f.cbTagYear->setEditText(p.Year);
    f.meTagComment->setPlainText(p.Comment);
    f.edTagTrackNo->setText(p.TrackNo);
    f.edTagTrackNo2->setText(p.TrackCount);
}

} // namespace

void TFormMain::ConnectMainCommands()
{
    FCommands = std::make_unique<TMainCommands>(*this);
    setWindowIcon(ProgramGlyphIcon(TGlyphKind::Program));
    actGoToHomePage->setIcon(ProgramGlyphIcon(TGlyphKind::HomePage));
    actGoToFacebook->setIcon(ProgramGlyphIcon(TGlyphKind::WebPage));
    actGoToTwitter->setIcon(ProgramGlyphIcon(TGlyphKind::WebPage));
    actStayOnTop->setIcon(ProgramGlyphIcon(TGlyphKind::StayOnTop));
    SetTrayIcon(std::make_unique<TSystemTrayIcon>());
    TellAddressesNotOpened(); // every link: F1, the web pages, About's, the update's

    const auto on = [this](QAction *a, auto run) { connect(a, &QAction::triggered, this, run); };
    on(actSaveBAT, [this] {
        if (!FGrid->Adding() && !Batch.ConversionRunning)
            FCommands->actSaveBATExecute();
    });
    on(actSaveFileList, [this] { FCommands->actSaveFileListExecute(); });
    on(actExploreDirectory, [this] { FCommands->actExploreDirectoryExecute(); });
    on(actExploreOutDir, [this] {
        if (DirExists(cbOutDir->currentText()))
            platform::OpenPath(cbOutDir->currentText());
    });
    on(actGoToHomePage, [this] { FCommands->OpenLink(TWebLink::HomePage); });
    on(actGoToDonation, [this] { FCommands->OpenLink(TWebLink::Donation); });
    on(actGoToFacebook, [this] { FCommands->OpenLink(TWebLink::Facebook); });
    on(actGoToTwitter, [this] { FCommands->OpenLink(TWebLink::Twitter); });
    on(actHelp, [this] { FCommands->actHelpExecute(); });
    on(actMinimizeToTray, [this] { FCommands->actMinimizeToTrayExecute(); });
    on(actShowHideMainWindow, [this] { FCommands->actShowHideMainWindowExecute(); });
    on(actStayOnTop, [this] {
        ToggleStayOnTop(*this, SecondaryForms());
        actStayOnTop->setChecked(StayOnTop);
    });
    on(actPlay, [this] { PlaySelectedRow(); });
    on(actTagCopy, [this] {
        CopyTagPanel(tagPanelOf(*this));
        InitControls();
    });
    on(actTagPaste, [this] {
        TTagPanel p = tagPanelOf(*this);
        PasteTagPanel(p);
        setTagPanel(*this, p);
    });
    on(actTagClear, [this] {
        TTagPanel p = tagPanelOf(*this);
        ClearTagPanel(p);
        setTagPanel(*this, p);
    });
    UpdateWebLinkActions();
}

void TFormMain::SetTrayIcon(std::unique_ptr<ITrayIcon> Tray)
{
    if (FTray)
        FTray->Hide();
    FTray = std::move(Tray);
    FTray->SetIcon(windowIcon());
    FTray->SetToolTip(QStringLiteral("Kelvara"));
    FTray->SetMenu(popTi);
    FTray->OnClick = [this] { FCommands->tiClick(); };
}

void TFormMain::UpdateWebLinkActions()
{
    const TWebAddresses &w = WebAddresses();
    actGoToHomePage->setVisible(!w.HomePage.isEmpty());
    actGoToDonation->setVisible(!w.Donation.isEmpty());
    actGoToFacebook->setVisible(!w.Facebook.isEmpty());
    actGoToTwitter->setVisible(!w.Twitter.isEmpty());
    actHelp->setVisible(!w.Guide.isEmpty() || !w.GuidePolish.isEmpty());
}

void TFormMain::PlaySelectedRow()
{
    if (Batch.ConversionRunning || FGrid->Adding())
        return; // the player would stop the encoder, or play a list still growing
    TCmdLineHost host;
    host.Rows = FRows;
    host.SelectedRow = [this] { return SelectedRow(); };
    host.SelectRow = [this](int row) { ng->selectRow(row); };
    host.Analyze = [](const QString &ffmpeg, const QString &file, TVideoFileInfo &info) {
        AnalyzeWithFFmpeg(file, ffmpeg, info);
    };
    host.ClosePreview = [this] { ClosePreview(); };
    host.Run = [this](const TToolCommand &cmd) {
        try {
            RunCaptured(cmd.Exe, cmd.Args, &ToolOutput, ToolShowNormal);
        } catch (const EOSError &e) {
            WarnBox(ToolCannotStartText(cmd.Exe, e.Message()), AppTitleText(), this);
        }
    };
    actPlayExecute(EncodingParams, CurrentFileInfo, GetMainSettings(), host);
}

void TFormMain::RowRefreshActions(int Row)
{
    // On with rows, as far as the batch's lock and the adding loops allow.
    actPlay->setEnabled(FRows->RowCount() > 0 &&
                        ActionAllowed(FindMainActionRow(QStringLiteral("actPlay")), *actPlay,
                                      {Batch.ConversionRunning, FGrid->Adding()}));
    SetActionCaption(actExploreDirectory,
                     FormatLangStr(AppStrings.Main.actExploreDirectory, FGrid->GetNgDirectory(Row)),
                     true);
}

void TFormMain::actEscExecute()
{
    // A key that closes an open list leaves the window open.
    if (FListEscape && FListEscape->TakeEscape())
        return;
    if (!Batch.ConversionRunning) // a close now would end the program after the batch, unsaved
        close();
}

int TFormMain::RowCount() const
{
    return FRows->RowCount();
}

QString TFormMain::RowFileName(int Row) const
{
    return FGrid->GetNgFullFileName(Row);
}

QString TFormMain::RowDirectory(int Row) const
{
    return FGrid->GetNgDirectory(Row);
}

void TFormMain::SetMainVisible(bool Visible)
{
    if (!FTrayHostWatch) {
        FTrayHostWatch = new QTimer(this);
        FTrayHostWatch->setInterval(1000);
        connect(FTrayHostWatch, &QTimer::timeout, this, &TFormMain::TrayHostWatchTimer);
    }
    if (!Visible) {
        hide();
        FTrayHostWatch->start();
        return;
    }
    FTrayHostWatch->stop();
    // Never mapped as an icon: with no task bar that would be as good as hidden.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    if (isMinimized())
        showNormal();
    RaiseWindow(this);
    activateWindow();
}

bool TFormMain::MainOnScreen() const
{
    return isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed();
}

void TFormMain::HideTrayOnceOnScreen()
{
    FTrayWaitsForWindow = !MainOnScreen();
    if (!FTrayWaitsForWindow) {
        FTray->Hide();
        return;
    }
    // Heard on the window's exposure and on its state changes (see eventFilter).
    if (QWindow *w = windowHandle(); w && !FTrayWatchesWindow) {
        w->installEventFilter(this);
        FTrayWatchesWindow = true;
    }
}

bool TFormMain::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool handled = QMainWindow::eventFilter(Watched, Event);
    if (Watched == windowHandle())
        TrayWindowEvent(Event->type());
    if (FFormProgress && Watched == FFormProgress.get() &&
        Event->type() == QEvent::WindowStateChange)
        ProgressStateChanged();
    return handled;
}

void TFormMain::TrayWindowEvent(QEvent::Type Type)
{
    if (!FTrayWaitsForWindow ||
        (Type != QEvent::Expose && Type != QEvent::WindowStateChange && Type != QEvent::Show))
        return;
    // Judged once the event has reached the window: its state is the new one by then.
    QTimer::singleShot(0, this, [this] {
        if (!FTrayWaitsForWindow)
            return;
        if (MainOnScreen()) {
            FTrayWaitsForWindow = false;
            FTray->Hide();
        } else if (!isVisible()) {
            FTrayWaitsForWindow = false; // hidden into the tray again: the icon stays
        }
    });
}

void TFormMain::TrayHostWatchTimer()
{
    if (isVisible() || FClosed) {
        FTrayHostWatch->stop();
        return;
    }
    // A panel that exits or restarts takes the icon with it: nothing would be left on the
    // screen to bring the program back.
    if (!FTray->Available() || !FTray->Visible())
        FCommands->ShowFromTray();
}

void TFormMain::ProgressStateChanged()
{
    // A batch's progress window minimised alone is often listed nowhere, and while it runs
    // this window takes no input that could bring it back: the two go down as one, and
    // restoring this window (changeEvent) brings the progress window back with it. At once:
    // the window manager hands this window the focus as the other goes, and that activation
    // must find this one going down too, not bring the progress window back up.
    if (Batch.ConversionRunning && FFormProgress && FFormProgress->isVisible() &&
        FFormProgress->isMinimized() && isVisible() && !isMinimized())
        showMinimized();
}

void TFormMain::changeEvent(QEvent *Event)
{
    QMainWindow::changeEvent(Event);
    const bool up =
        (Event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized()) ||
        (Event->type() == QEvent::WindowStateChange && !isMinimized() && isVisible());
    // A dialog minimised during a batch is often listed nowhere, and the window it belongs to
    // is disabled: it comes back with that window.
    if (up && FFormProgress && FFormProgress->isVisible() && FFormProgress->isMinimized())
        ShowProgressWindow();
}

void TFormMain::HideTrayCompanions()
{
    // Hidden, never closed: closing the progress window aborts a running batch.
    for (QWidget *form : SecondaryForms())
        if (form == FFormProgress.get() || form->objectName() == QLatin1String("FormOptions") ||
            form->objectName() == QLatin1String("FormAbout"))
            form->hide();
}

void TFormMain::ShowProgressWindow()
{
    if (FFormProgress) {
        FFormProgress->ShowRestored();
        RaiseWindow(FFormProgress.get());
    }
}

} // namespace kelvara
