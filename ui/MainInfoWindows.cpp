#include "ui/MainInfoWindows.h"

#include "engine/analysis/Analysis.h"
#include "engine/PROCS.h"
#include "engine/tools/ToolPaths.h"
#include "engine/analysis/ToolsReport.h"
#include "foundation/Dialogs.h"
#include "ui/CmdLine.h"
#include "ui/FileGrid.h"
#include "ui/FileInfo.h"
#include "ui/Main.h"
#include "ui/ToolsInfo.h"

#include <QFileInfo>
#include <QTableView>

namespace kelvara
{

void ShowFFmpegMissing(QWidget *Owner)
{
    MsgBox(FFmpegMissingText(), QStringLiteral("Kelvara"), Owner, MB_ICONWARNING | MB_TOPMOST);
}

void ShowHideFileInfo(TFormMain &Form)
{
    TFormFileInfo *w = Form.FormFileInfo();
    if (!w)
        return;
    w->setVisible(!w->isVisible());
    TFileGrid *grid = Form.Grid();
    if (grid->Model().RowCount() > 0 && Form.SelectedRow() < 0)
        Form.ng->setCurrentIndex(Form.ng->model()->index(0, 0));
    const int row = Form.SelectedRow();
    if (!w->isVisible() || !grid->IsValidRowIndex(row))
        return;
    const QString ffmpeg = GetFFmpegExe(AppParams);
    if (ffmpeg.isEmpty() || !QFileInfo(ffmpeg).isFile()) {
        ShowFFmpegMissing(&Form);
        return;
    }
    // Painted, naming the file, before the tools read it; then filled as the reports come.
    // The name is read before the paint, which may let a drop re-sort the grid.
    const QString file = grid->GetNgFullFileName(row);
    w->SetGridPalette(grid->Palette());
    // A fill that came in during the paint has shown the newest choice already.
    if (!w->ShowPending(file))
        return;
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(file, ffmpeg, info);
    w->UpdateList(info, 1);
}

void RefreshFileInfo(TFormMain &Form, int Row)
{
    TFormFileInfo *w = Form.FormFileInfo();
    const TFormCmdLine *cmdLine = Form.FormCmdLine();
    if (!w || (w->isHidden() && (!cmdLine || cmdLine->isHidden())))
        return;
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(Form.Grid()->GetNgFullFileName(Row), GetFFmpegExe(AppParams), info);
    w->SetGridPalette(Form.Grid()->Palette());
    w->ShowRowFileInfo(info);
}

void ShowToolsInfo(TFormMain &Form)
{
    if (TFormToolsInfo *w = Form.FormToolsInfo())
        w->ShowReport(ToolsInfoText(18));
}

} // namespace kelvara
