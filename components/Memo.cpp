/*
 * Runs the memo, a plain-text editor whose background and text colours follow its state (disabled,
 * focused, hovered or normal) from an appearance object, with a bound label, anchored controls and
 * a background flash. ApplyStateColors picks the colours in that priority order and calls SetColor
 * and SetFontColor only for values that differ. Both setters write FColor and FFontColor into the
 * widget through SetEditColors. OnKeyPress can swallow a key, and Enter moves the focus when
 * FTabOnEnter is set.
 */
#include "components/Memo.h"

#include "components/Common.h"

#include <QApplication>
#include <QKeyEvent>

namespace kelvara
{

// The flash sets the memo's colour through SetColor and restores its original colour when it ends.
// It is not freed after finishing, so FlashBackground can reuse it.
TQzpFlashMemo::TQzpFlashMemo(TQzpMemo *Edit) : TQzpFlashBase(Edit)
{
    SetEnabled(true);
    SetFlashCount(3);
    SetFlashInterval(150);
    OnFlashColorChanged = [Edit](TQzpFlashBase *, TColor Color) { Edit->SetColor(Color); };
    OnFlashFinished = [Edit](TQzpFlashBase *Sender) { Edit->SetColor(Sender->OriginalColor()); };
    SetFreeOnFlashFinished(false);
    SetOriginalColor(Edit->Color());
}

TQzpMemo::TQzpMemo(QWidget *Parent) : QPlainTextEdit(Parent)
{
    SetupInternalLabel();
    // Tab moves on, as in every other field: a tab typed here would end up in a tag.
    setTabChangesFocus(true);
    // Any appearance change recomputes the colours for the current state.
    FAppearance.OnChange = [this](TPersistent *) { ApplyStateColors(); };
    FFlash = new TQzpFlashMemo(this);
    SetColor(FAppearance.NormalBgColor());
    SetFontColor(FAppearance.NormalTextColor());
}

TQzpMemo::~TQzpMemo()
{
    // The memo deletes its bound label along with itself.
    delete FBoundLabel.Label();
}

void TQzpMemo::setVisible(bool Visible)
{
    QPlainTextEdit::setVisible(Visible);
    FBoundLabel.ControlVisibilityChanged(Visible);
}

bool TQzpMemo::event(QEvent *Event)
{
    // The bound label sees each event after the editor has handled it.
    const bool result = QPlainTextEdit::event(Event);
    FBoundLabel.ControlEvent(Event);
    return result;
}

void TQzpMemo::moveEvent(QMoveEvent *Event)
{
    QPlainTextEdit::moveEvent(Event);
    AdjustLabelBounds();
    FAnchoredControls.UpdateAllControlsPos();
}

void TQzpMemo::resizeEvent(QResizeEvent *Event)
{
    QPlainTextEdit::resizeEvent(Event);
    AdjustLabelBounds();
    FAnchoredControls.UpdateAllControlsPos();
}

void TQzpMemo::changeEvent(QEvent *Event)
{
    QPlainTextEdit::changeEvent(Event);
    // A new application palette: system colours mean other values now (setting them again
    // changes the palette once more, which then finds them in place).
    if (Event->type() == QEvent::PaletteChange)
        SetEditColors(this, FColor, FFontColor);
    if (Event->type() == QEvent::EnabledChange) {
        // The bound label follows the memo's enabled state.
        if (BoundLabel())
            BoundLabel()->setEnabled(isEnabled());
        ApplyStateColors();
    }
}

void TQzpMemo::SetColor(TColor Value)
{
    FColor = Value;
    SetEditColors(this, FColor, FFontColor);
}

void TQzpMemo::SetFontColor(TColor Value)
{
    FFontColor = Value;
    SetEditColors(this, FColor, FFontColor);
}

void TQzpMemo::ApplyStateColors()
{
    const TQzpCustomMemoAppearance &a = FAppearance;
    TColor bg = a.NormalBgColor(), text = a.NormalTextColor();
    if (!isEnabled()) {
        bg = a.DisabledBgColor();
        text = a.DisabledTextColor();
    } else if (hasFocus()) {
        bg = a.FocusedBgColor();
        text = a.FocusedTextColor();
    } else if (FMouseOver) {
        bg = a.HotBgColor();
        text = a.HotTextColor();
    }
    if (bg != FColor)
        SetColor(bg);
    if (text != FFontColor)
        SetFontColor(text);
}

void TQzpMemo::focusInEvent(QFocusEvent *Event)
{
    // The focus colours are set before the base handler, without checking the enabled state.
    SetColor(FAppearance.FocusedBgColor());
    SetFontColor(FAppearance.FocusedTextColor());
    QPlainTextEdit::focusInEvent(Event);
}

void TQzpMemo::focusOutEvent(QFocusEvent *Event)
{
    // The normal colours return even when the pointer is still over the memo; the hot colours come
    // back on the next enter.
    SetColor(FAppearance.NormalBgColor());
    SetFontColor(FAppearance.NormalTextColor());
    QPlainTextEdit::focusOutEvent(Event);
}

void TQzpMemo::enterEvent(QEnterEvent *Event)
{
    QPlainTextEdit::enterEvent(Event);
    // The hover colours apply only while an application window is active; otherwise the flag is
    // left unchanged.
    if (QApplication::activeWindow()) {
        FMouseOver = true;
        ApplyStateColors();
    }
}

void TQzpMemo::leaveEvent(QEvent *Event)
{
    QPlainTextEdit::leaveEvent(Event);
    FMouseOver = false;
    ApplyStateColors();
}

void TQzpMemo::FlashBackground()
{
    if (!FFlash || !isEnabled())
        return;
    // A flash that is already running keeps the colour it started from, so repeated calls never
    // save a flash colour as the one to restore.
    if (!FFlash->Flashing())
        FFlash->SetOriginalColor(FColor);
    FFlash->Flash();
}

void TQzpMemo::keyPressEvent(QKeyEvent *Event)
{
    const QString text = Event->text();
    if (!text.isEmpty() && OnKeyPress) {
        QChar key = text[0];
        // The first character is passed by reference, and setting it to the null character
        // swallows the key. Any other replacement has no effect, since the event is passed on
        // unchanged.
        OnKeyPress(this, key);
        if (key.isNull()) {
            Event->accept();
            return;
        }
    }
    // Caught before the base class, which would insert the line break.
    if (FTabOnEnter && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        // Shift+Enter moves the focus to the previous control.
        Event->accept();
        // The memo's own focusNextPrevChild keeps the focus when it is told to take Tab as text.
        QWidget::focusNextPrevChild(!(Event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

} // namespace kelvara
