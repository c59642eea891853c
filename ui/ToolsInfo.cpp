/*
 * Builds the tools dialog: a non-modal, stay-on-top window with a read-only monospaced memo above
 * a bottom panel that holds a close button. The constructor creates the widgets and actions, then
 * calls SetLang and SetStyleColors, which can be called again later when the language or style
 * changes. SetTemplateButton stores a button whose look the close button copies under the Windows
 * style, then reapplies the colours. ShowReport fills the memo, then shows and raises the window;
 * the close button and Esc both reject the dialog.
 */
#include "ui/ToolsInfo.h"
#include "ui/ReadOnlyLook.h"

#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/Types.h"
#include "foundation/WindowRaise.h"
#include "ui/CaptionSetters.h"
#include "ui/StyleAppliers.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kelvara
{

TFormToolsInfo::TFormToolsInfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormToolsInfo"));
    setModal(false);

    me = new QPlainTextEdit(this);
    me->setObjectName(QStringLiteral("me"));
    me->setReadOnly(true);
    KeepReadOnlyLook(me);
    me->setFrameShape(QFrame::NoFrame);
    me->setLineWrapMode(QPlainTextEdit::NoWrap);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    me->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    me->clear();
    // Starts from the system's fixed-pitch font; the application's monospace name and size replace
    // it only when the name is non-empty and the size is positive.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!AppParams.MonospaceFont.Name.isEmpty())
        f.setFamily(AppParams.MonospaceFont.Name);
    if (AppParams.MonospaceFont.Size > 0)
        f.setPointSize(AppParams.MonospaceFont.Size);
    // The Monospace hint steers font matching toward a fixed-pitch family if the named one is not
    // installed.
    f.setStyleHint(QFont::Monospace);
    me->setFont(f);
    // The selection stays visible while the button has the focus.
    QPalette pal = me->palette();
    // Copies the Active highlight colours into the Inactive group, so a selection keeps its
    // colours once the focus moves to the close button.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    me->setPalette(pal);

    pnBottom = new TQzpPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    // The height is 41 because the 27-pixel button plus the row's top and bottom margins of 7 each
    // give 27 + 7 + 7 = 41.
    pnBottom->setFixedHeight(41);

    actClose = new QAction(this);
    actEsc = new QAction(this);
    actSelectAll = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Esc and Ctrl+A are added to the dialog with window context, so they work whichever child has
    // the focus; actClose has no shortcut and is reached only through the button.
    for (QAction *a : {actEsc, actSelectAll}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(actClose, &QAction::triggered, this, &TFormToolsInfo::actCloseExecute);
    connect(actEsc, &QAction::triggered, this, &TFormToolsInfo::actEscExecute);
    connect(actSelectAll, &QAction::triggered, this, &TFormToolsInfo::actSelectAllExecute);

    btnClose = new TQzpPngButton(pnBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Stops the dialog from making the close button its default button when the button takes the
    // focus.
    btnClose->setAutoDefault(false);
    btnClose->setFixedSize(120, 27);
    btnClose->SetAction(actClose);
    SetPngButtonFonts(btnClose, QStringLiteral("Segoe UI"), 8);

    auto *row = new QHBoxLayout(pnBottom);
    row->setContentsMargins(0, 7, 9, 7);
    row->addStretch(1);
    row->addWidget(btnClose, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(me, 1);
    layout->addWidget(pnBottom);

    resize(798, 579);

    // These two calls come last because SetStyleColors reads btnClose and pnBottom, which must
    // exist by then.
    SetLang();
    SetStyleColors(AppParams.StyleName);
}

TFormToolsInfo::~TFormToolsInfo() = default;

void TFormToolsInfo::SetLang()
{
    setWindowTitle(AppStrings.ToolsInfo.Caption);
    SetActionCaption(actClose, AppStrings.ToolsInfo.actClose, true);
}

void TFormToolsInfo::SetStyleColors(const QString &)
{
    // The parameter is ignored and AppParams.StyleName is read instead, so the constructor,
    // SetTemplateButton and outside callers all end up with the same result.
    const QString style = AppParams.StyleName;
    const bool windows = IsWindowsStyle(style);
    SetWindowButtonsStyle({btnClose}, style);
    // The template's appearance is copied only under the Windows style and only once a template is
    // set; in every other case the look set by SetWindowButtonsStyle stays.
    if (windows && FTemplateButton)
        btnClose->Appearance().Assign(FTemplateButton->Appearance());
    // The panel draws its border only under the Windows style.
    pnBottom->Appearance().SetDrawBorder(windows);
}

void TFormToolsInfo::SetTemplateButton(const TQzpPngButton *Button)
{
    FTemplateButton = Button;
    // Reapplies the colours at once, so the copied look appears as soon as a template is given
    // under the Windows style.
    SetStyleColors(AppParams.StyleName);
}

void TFormToolsInfo::ShowReport(const QString &Report)
{
    // The memo's lines end at LF; a CR left in would show as a character of its own.
    QString text = Report;
    // CRLF pairs become LF, so "a\r\nb" is shown as the two lines "a" and "b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    me->setPlainText(text);
    show();
    RaiseWindow(this);
}

void TFormToolsInfo::actCloseExecute()
{
    // Close and Esc both end in reject, which for this non-modal dialog hides the window; the memo
    // keeps its text until the next ShowReport.
    reject();
}

void TFormToolsInfo::actEscExecute()
{
    reject();
}

void TFormToolsInfo::actSelectAllExecute()
{
    me->selectAll();
}

} // namespace kelvara
