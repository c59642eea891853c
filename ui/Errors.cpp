/*
 * Builds the error window: a monospace, non-wrapping log memo above a bottom panel of three
 * buttons bound to actions. The window is registered as the error log view for its lifetime. It
 * saves the log through a prompt that can be replaced. Appending lines and showing the window both
 * end in ScrollToLineStarts. ShowErrors and ShowErrorsModal first make the current front window
 * the owner, so this window, which stays on top, is kept above it.
 */
#include "ui/Errors.h"

#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/Dialogs.h"
#include "foundation/WindowRaise.h"
#include "ui/CaptionSetters.h"
#include "ui/Glyphs.h"
#include "ui/StyleAppliers.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvara
{

TFormErrors::TFormErrors(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormErrors"));
    setWindowIcon(ProgramGlyphIcon(TGlyphKind::Program)); // no owner lends it the icon
    setModal(false);

    me = new QPlainTextEdit(this);
    me->setObjectName(QStringLiteral("me"));
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping, each log entry stays on one line; the horizontal scrolling this brings is
    // why ScrollToLineStarts resets the horizontal bar.
    me->setLineWrapMode(QPlainTextEdit::NoWrap);
    me->clear();
    if (!AppParams.MonospaceFont.Name.isEmpty()) {
        QFont f(AppParams.MonospaceFont.Name);
        if (AppParams.MonospaceFont.Size > 0)
            f.setPointSize(AppParams.MonospaceFont.Size);
        f.setStyleHint(QFont::Monospace);
        me->setFont(f);
    }

    pnBottom = new TQzpPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));

    actClearLog = new QAction(this);
    actSaveLog = new QAction(this);
    actClose = new QAction(this);
    actEsc = new QAction(this);
    // With the window context, Escape fires while the memo has the focus too.
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actEsc->setShortcutContext(Qt::WindowShortcut);
    addAction(actEsc);
    connect(actClearLog, &QAction::triggered, this, &TFormErrors::actClearLogExecute);
    connect(actSaveLog, &QAction::triggered, this, &TFormErrors::actSaveLogExecute);
    connect(actClose, &QAction::triggered, this, &TFormErrors::actCloseExecute);
    connect(actEsc, &QAction::triggered, this, &TFormErrors::actEscExecute);

    btnClearLog = new TQzpPngButton(pnBottom);
    btnSaveLog = new TQzpPngButton(pnBottom);
    btnClose = new TQzpPngButton(pnBottom);
    // The buttons and actions are paired with the names by index; the three arrays and the loop's
    // count of 3 must stay in step.
    const std::pair<TQzpPngButton *, QAction *> buttons[] = {
        {btnClearLog, actClearLog}, {btnSaveLog, actSaveLog}, {btnClose, actClose}};
    const char *names[] = {"btnClearLog", "btnSaveLog", "btnClose"};
    for (int i = 0; i < 3; ++i) {
        TQzpPngButton *b = buttons[i].first;
        b->setObjectName(QLatin1String(names[i]));
        // Without auto-default, no button becomes the default one that Enter would press.
        b->setAutoDefault(false);
        b->SetAction(buttons[i].second);
        SetPngButtonFonts(b, QStringLiteral("Segoe UI"), 8);
    }

    auto *row = new QHBoxLayout(pnBottom);
    row->addWidget(btnClearLog);
    row->addWidget(btnSaveLog);
    // The stretch pushes Close to the right, apart from the two log buttons.
    row->addStretch(1);
    row->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(me, 1);
    layout->addWidget(pnBottom);

    setMinimumSize(400, 200);
    resize(640, 400);

    SaveDialogDir = ProgramDir();
    // Saving calls the prompt through this member, so a test can swap it after construction.
    AskSaveFileName = [](TFormErrors *w) { return w->DefaultAskSaveFileName(); };

    // Registered as the log view; the destructor passes nullptr, which ends the registration with
    // the window.
    SetErrorLogView(this);
    SetLang();
    SetStyleColors(AppParams.StyleName);
}

TFormErrors::~TFormErrors()
{
    SetErrorLogView(nullptr);
}

void TFormErrors::SetLang()
{
    setWindowTitle(AppStrings.Errors.Caption);
    SetActionCaption(actClose, AppStrings.Errors.actClose, true);
    SetActionCaption(actSaveLog, AppStrings.Errors.actSaveLog, true);
    SetActionCaption(actClearLog, AppStrings.Errors.actClearLog, true);
    // Rebuilt on each language change; only the caption is translated, and the pattern stays
    // *.log.
    SaveDialogFilter = AppStrings.Errors.dlgSaveLogFilter + QStringLiteral(" (*.log)");
}

void TFormErrors::SetStyleColors(const QString &StyleName)
{
    // The buttons take the style's look (the main window's designed one under Windows); only
    // the Windows style draws the bottom panel's border.
    SetWindowButtonsStyle({btnClearLog, btnSaveLog, btnClose}, StyleName);
    pnBottom->Appearance().SetDrawBorder(IsWindowsStyle(StyleName));
}

QStringList TFormErrors::LogLines() const
{
    const QString text = me->toPlainText();
    if (text.isEmpty())
        return {};
    // toPlainText joins lines with LF. For example, "a\nb\n" splits into a, b and an empty string;
    // the empty tail is dropped, leaving a and b. A lone "\n" gives one empty line.
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray TFormErrors::LogFileBytes(const QStringList &lines)
{
    // The fixed prefix comes first. Each line then follows in UTF-8, ended by CR LF, so an empty
    // list yields the prefix alone.
    QByteArray b("\xEF\xBB\xBF");
    for (const QString &line : lines)
        b += line.toUtf8() + "\r\n";
    return b;
}

bool TFormErrors::SaveLogTo(const QString &fileName) const
{
    if (fileName.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed save
    // leaves an existing file unchanged.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = LogFileBytes(LogLines());
    // After a short write, commit is skipped and the uncommitted QSaveFile discards its temporary
    // file.
    return f.write(bytes) == bytes.size() && f.commit();
}

void TFormErrors::AppendLines(const QStringList &lines)
{
    for (const QString &line : lines)
        me->appendPlainText(line);
    // Scrolls once after the whole batch of lines rather than after each line.
    ScrollToLineStarts();
}

void TFormErrors::ScrollToLineStarts()
{
    // Appending follows the cursor to the end of a long last line: the window would open on
    // the right end of the log, the starts of its lines out of sight.
    me->horizontalScrollBar()->setValue(0);
    me->verticalScrollBar()->setValue(me->verticalScrollBar()->maximum());
}

void TFormErrors::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This scroll runs now, while the scroll ranges may still reflect the old size; the queued
    // call repeats it once pending events have run.
    ScrollToLineStarts();
    // Laid out in its new size, the memo moves to its cursor once more.
    QTimer::singleShot(0, this, [this] { ScrollToLineStarts(); });
}

void TFormErrors::Clear()
{
    me->clear();
}

void TFormErrors::SetErrorCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TFormErrors::TakeFrontOwner()
{
    // Both stay on top: only as a transient of the window in front is this one kept above it.
    SetOwnerWindow(this, FrontWindow ? FrontWindow() : nullptr);
}

void TFormErrors::ShowErrors()
{
    TakeFrontOwner();
    // The owner is set before show, so the window first appears already above the front window.
    show();
    RaiseWindow(this);
}

void TFormErrors::ShowErrorsModal()
{
    TakeFrontOwner();
    // Blocks in a local event loop until Close or Escape calls reject.
    exec();
}

void TFormErrors::actClearLogExecute()
{
    // The error count lives in the engine: the next entry is still numbered after the last.
    me->clear();
}

void TFormErrors::actSaveLogExecute()
{
    // A missing prompt counts as cancelled. An empty name does nothing; only a failed save shows
    // the error box naming the file.
    const QString fileName = AskSaveFileName ? AskSaveFileName(this) : QString();
    if (!fileName.isEmpty() && !SaveLogTo(fileName))
        MsgBox(FormatLangStr(AppStrings.Main.CannotSaveFile, fileName), QStringLiteral("Kelvara"),
               this, MB_ICONERROR);
}

void TFormErrors::actCloseExecute()
{
    reject();
}

void TFormErrors::actEscExecute()
{
    reject();
}

QString TFormErrors::DefaultAskSaveFileName()
{
    // Parented to this window, so the dialog opens over it. The default suffix adds .log to a name
    // typed without an extension. Cancelling, or selecting nothing, returns an empty string, which
    // actSaveLogExecute treats as cancelled.
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("log"));
    dlg.setNameFilter(SaveDialogFilter);
    dlg.setDirectory(SaveDialogDir);
    dlg.selectFile(SaveDialogFileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

} // namespace kelvara
