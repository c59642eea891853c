#include "ui/MainSecondaryForms.h"

#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/PROCS.h"
#include "engine/settings/SharedIni.h"
#include "foundation/WindowRaise.h"
#include "ui/About.h"
#include "ui/CheckUpdate.h"
#include "ui/CmdLine.h"
#include "ui/Errors.h"
#include "ui/FileGrid.h"
#include "ui/FileInfo.h"
#include "ui/FormListFileEdit.h"
#include "ui/MainActions.h"
#include "ui/MainInfoWindows.h"
#include "ui/Options.h"
#include "ui/Progress.h"
#include "ui/ToolsInfo.h"

#include <QAction>
#include <QComboBox>
#include <initializer_list>

namespace kelvara
{

QWidget *TFormMain::FrontWindow()
{
    // The progress window stays on top: a box of the main window's would open beneath it.
    if (FFormProgress && FFormProgress->isVisible())
        return FFormProgress.get();
    return this;
}

void TFormMain::CreateSecondaryForms()
{
    FFormOptions = std::make_unique<TFormOptions>(*this);
    BindWindowAction(*actShowOptions, this, [this] {
        FFormOptions->show();
        RaiseWindow(FFormOptions.get());
        FFormOptions->activateWindow();
    });
    // A column shown or hidden from the grid's menu: an open options window follows.
    connect(FGrid, &TFileGrid::columnVisibilityChanged, FFormOptions.get(), [this] {
        if (FFormOptions->isVisible())
            FFormOptions->InitControls();
    });
    FFormProgress = std::make_unique<TFormProgress>(nullptr, &FEventPump);
    FFormProgress->installEventFilter(this);
    connect(FFormProgress.get(), &TFormProgress::MainCaptionChanged, this,
            [this](const QString &text) { setWindowTitle(text); });
    // From now on every line of every tool run reaches the progress window; files analysed
    // before (those of the command line) ran without a line handler.
    FFormFileInfo = std::make_unique<TFormFileInfo>(this);
    FFormFileInfo->SetGridPalette(FGrid->Palette());
    FFormFileInfo->SetTemplateButton(btnT);
    FFormErrors = std::make_unique<TFormErrors>(nullptr); // the error log's view from now on
    FFormErrors->FrontWindow = [this]() -> QWidget * {
        return FrontWindow() == this ? nullptr : FrontWindow();
    };
    FFormCmdLine = std::make_unique<TFormCmdLine>(nullptr);
    FFormAbout = std::make_unique<TFormAbout>(nullptr, actAbout->shortcut());
    FFormToolsInfo = std::make_unique<TFormToolsInfo>(this);
    FFormToolsInfo->SetTemplateButton(btnT);
    FFormCheckUpdate = std::make_unique<TFormCheckUpdate>(nullptr);
    TFormProgress *progress = FFormProgress.get();
    ConsoleLineHandler = [progress](std::uint32_t pID, const QString &line) {
        progress->conev(pID, line);
    };
    BindWindowAction(*actShowProgressWindow, this, [this] {
        FFormProgress->ShowRestored();
        RaiseWindow(FFormProgress.get());
    });
    BindWindowAction(*actShowHideFormErrors, this, [this] {
        FFormErrors->setVisible(!FFormErrors->isVisible());
        if (FFormErrors->isVisible())
            RaiseWindow(FFormErrors.get());
    });
    BindWindowAction(*actShowHideFileInfo, this, [this] { ShowHideFileInfo(*this); });
    BindWindowAction(*actToolsInfo, this, [this] { ShowToolsInfo(*this); });
    BindWindowAction(*actShowCmdLine, this, [this] { actShowCmdLineExecute(true); });
    BindWindowAction(*actAbout, this, [this] { actAboutExecute(); });
    BindWindowAction(*actCheckUpdate, this, [this] { actCheckUpdateExecute(); });
    // Last: centred on this window, it starts at the output folder.
    FFormListFileEdit = std::make_unique<TFormListFileEdit>(this);
    FFormListFileEdit->OutDirCombo = cbOutDir;
    BindWindowAction(*actEditOutputDirList, this, [this] { actEditOutputDirListExecute(); });
    FStartupIni.reset(); // the start-up is over: the settings file is read anew from now on
    // The window actions are bound now: the enabling rules decide, as after any change.
    InitControls();
}

void TFormMain::actEditOutputDirListExecute()
{
    if (!FFormListFileEdit)
        CreateSecondaryForms();
    TFormListFileEdit &editor = *FFormListFileEdit;
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
    editor.LoadGridData(AppParams.ArrListOutputDirectories, cbOutDir->currentText());
    editor.setWindowTitle(AppStrings.DirectoryList.Caption);
    editor.SetLang();
    if (editor.exec() != QDialog::Accepted)
        return;
    editor.SaveGridData(AppParams.ArrListOutputDirectories);
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
    LoadComboList(cbOutDir, AppParams.ArrListOutputDirectories);
    InitControls();
}

QList<QWidget *> TFormMain::SecondaryForms() const
{
    QList<QWidget *> forms;
    for (QWidget *form : std::initializer_list<QWidget *>{
             FFormOptions.get(), FFormCmdLine.get(), FFormErrors.get(), FFormAbout.get(),
             FFormFileInfo.get(), FFormProgress.get(), FFormToolsInfo.get(),
             FFormCheckUpdate.get()})
        if (form)
            forms << form;
    return forms;
}

void TFormMain::CloseAllSecondaryForms()
{
    for (QWidget *form : std::initializer_list<QWidget *>{
             FFormCmdLine.get(), FFormFileInfo.get(), FFormAbout.get(), FFormErrors.get(),
             FFormOptions.get(), FFormProgress.get(), FFormCheckUpdate.get(),
             FFormToolsInfo.get(), FFormListFileEdit.get()})
        if (form && form->isVisible())
            form->close();
}

} // namespace kelvara
