/*
 * Builds the non-modal command-line window, which stays on top. A read-only memo fills the dialog
 * with no margins. The memo and the window get one fixed colour pair in all three palette groups,
 * and the memo takes the configured monospace font when one is named. SetLang sets only the title.
 * SetMemoText replaces the memo's whole text in one call. Escape closes the window through actEsc.
 */
#include "ui/CmdLine.h"

#include "engine/AppStrings.h"
#include "engine/Types.h"
#include "ui/Glyphs.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kelvara
{

namespace
{

// The memo's ground. The window's ground is set to it too, and both get it for every palette
// group.
const QColor MemoColor(253, 250, 225);
// The designed text on it, kept under every style: a style's light text would not read.
const QColor MemoTextColor(0, 0, 0);

} // namespace

TFormCmdLine::TFormCmdLine(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormCmdLine"));
    setWindowIcon(ProgramGlyphIcon(TGlyphKind::Program)); // no owner lends it the icon
    setModal(false);

    me = new QPlainTextEdit(this);
    me->setObjectName(QStringLiteral("me"));
    me->setReadOnly(true);
    me->setFrameShape(QFrame::NoFrame);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me->document()->setDocumentMargin(3);
    QPalette memoPalette = me->palette();
    // All three groups get the colours. If only Active were set, the style's own colours would
    // show once the window lost focus or was disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(g, QPalette::Base, MemoColor);
        memoPalette.setColor(g, QPalette::Text, MemoTextColor);
    }
    me->setPalette(memoPalette);
    // An empty name leaves the style's font. A size of 0 or less keeps the family but uses QFont's
    // default point size. The Monospace hint lets Qt match a fixed-pitch font if the family is not
    // installed.
    if (!AppParams.MonospaceFont.Name.isEmpty()) {
        QFont f(AppParams.MonospaceFont.Name);
        if (AppParams.MonospaceFont.Size > 0)
            f.setPointSize(AppParams.MonospaceFont.Size);
        f.setStyleHint(QFont::Monospace);
        me->setFont(f);
    }
    me->clear();

    // The window takes the memo's colour, so no other colour shows around it.
    QPalette windowPalette = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        windowPalette.setColor(g, QPalette::Window, MemoColor);
        windowPalette.setColor(g, QPalette::WindowText, MemoTextColor);
    }
    setPalette(windowPalette);
    setAutoFillBackground(true);

    actEsc = new QAction(this);
    actEsc->setObjectName(QStringLiteral("actEsc"));
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    // With the window context, Escape fires anywhere in this window, including while the memo has
    // the focus.
    actEsc->setShortcutContext(Qt::WindowShortcut);
    addAction(actEsc);
    connect(actEsc, &QAction::triggered, this, &TFormCmdLine::actEscExecute);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(me);

    setMinimumSize(500, 150);
    resize(744, 177);
}

void TFormCmdLine::SetLang()
{
    setWindowTitle(AppStrings.Main.CommandLineInfo);
}

void TFormCmdLine::SetMemoText(const QString &ffmpeg, const QString &Params, const QString &fOut)
{
    // CR LF is turned into LF first, so it counts as a single break; a lone CR left after that
    // becomes LF too. For example, Params "-i a\r\n-vn" gives four lines: ffmpeg, "-i a", "-vn",
    // fOut. An empty text still takes a line of its own.
    QStringList lines{ffmpeg, Params, fOut};
    for (QString &line : lines) {
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        line.replace(u'\r', u'\n');
    }
    me->setPlainText(lines.join(u'\n')); // one update: the memo is redrawn once
}

void TFormCmdLine::actEscExecute()
{
    close();
}

} // namespace kelvara
