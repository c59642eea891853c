// The main window's entry points of the command-line, About and update windows.
#include "ui/MainHelpWindows.h"

#include "engine/analysis/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/tools/CommandLines.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "foundation/WindowRaise.h"
#include "platform/Shell.h"
#include "platform/Sleep.h"
#include "ui/About.h"
#include "ui/CheckUpdate.h"
#include "ui/CmdLine.h"
#include "ui/Main.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace kelvara
{

void ShowCentredOver(QWidget *Form, const QWidget *Owner)
{
    if (!Form)
        return;
    if (Owner) {
        // The frame rectangle, title bar included, is centred on the owner's frame, and the widget
        // is moved to its top-left; with a null Owner the form keeps its position.
        QRect frame = Form->frameGeometry();
        frame.moveCenter(Owner->frameGeometry().center());
        Form->move(frame.topLeft());
    }
    Form->show();
    // Raised after show, so a window already open behind others comes to the front.
    RaiseWindow(Form);
}

void ShowAddressNotOpened(const QString &Address, QWidget *Owner)
{
    QMessageBox box(QMessageBox::Warning, AppStrings.Main.Warning,
                    FormatLangStr(AppStrings.Main.AddressNotOpened, Address), QMessageBox::Ok,
                    Owner);
    box.setTextFormat(Qt::PlainText); // an address may hold "<" and "&"
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // exec runs a local event loop and returns only when the box is closed.
    box.exec();
}

void TellAddressesNotOpened()
{
    platform::SetAddressNotOpenedNotice([](const QString &address) {
        // The active window is looked up at each failure, so the box goes over whichever window is
        // active then, or has no owner when none is.
        ShowAddressNotOpened(address, QApplication::activeWindow());
    });
}

void TFormMain::actShowCmdLineExecute(bool byAction)
{
    // While a conversion runs, the command-line window is neither built nor shown.
    if (Batch.ConversionRunning)
        return;
    // The first request builds every secondary window at once.
    if (!FFormCmdLine)
        CreateSecondaryForms();
    TFormCmdLine *form = FFormCmdLine.get();
    // The shared routine reaches the encoder path, rows, analysis, waiting and the window only
    // through these callbacks.
    TCmdLineHost host;
    // Read at each call, so a changed encoder path applies.
    host.Env.FFmpegExe = [] { return GetFFmpegExe(AppParams); };
    host.Rows = FRows;
    host.SelectedRow = [this] { return SelectedRow(); };
    host.Analyze = [](const QString &ffmpeg, const QString &file, TVideoFileInfo &info) {
        AnalyzeWithFFmpeg(file, ffmpeg, info);
    };
    host.Wait = [](int ms) { platform::SleepFor(ms); };
    host.ToggleCmdLineWindow = [this, form] {
        if (form->isVisible())
            form->hide();
        else
            ShowCentredOver(form, this);
        // Tells the caller whether the window is visible after the toggle.
        return form->isVisible();
    };
    host.ShowCmdLineWindow = [this, form](const QStringList &lines) {
        form->SetLang();
        // value() gives an empty string for a missing index, so fewer than three lines leave the
        // remaining fields empty.
        form->SetMemoText(lines.value(0), lines.value(1), lines.value(2));
        if (!form->isVisible())
            ShowCentredOver(form, this);
    };
    kelvara::actShowCmdLineExecute(byAction, EncodingParams, CurrentFileInfo, GetMainSettings(),
                                   host);
}

void TFormMain::actAboutExecute()
{
    if (!FFormAbout)
        CreateSecondaryForms();
    // Reapplied at each opening, so a style change since the last one shows.
    FFormAbout->SetStyleColors(AppParams.StyleName);
    ShowCentredOver(FFormAbout.get(), this);
}

void TFormMain::actCheckUpdateExecute()
{
    if (!FFormCheckUpdate)
        CreateSecondaryForms();
    // Cleared before the timer starts, so the previous check's result is not shown.
    FFormCheckUpdate->ClearStatus();
    FFormCheckUpdate->tmCheckUpdate->start(); // the check starts by itself a second later
    ShowCentredOver(FFormCheckUpdate.get(), this);
}

} // namespace kelvara
