/*
 * Implements the combo box's event handling and colours: move, resize, visibility and other events
 * reach the base class first and are then passed to the bound label and the anchored controls.
 * Background and text colours go into every palette colour group through SetEditColors. A flash
 * object recolours the background in steps and puts back its saved colour when it ends. Typed keys
 * reach HandleKey through keyPressEvent or, for an editable combo, through the event filter that
 * WatchLineEdit installs on the line edit.
 */
#include "components/ComboBox.h"

#include "components/Canvas.h"
#include "components/Common.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kelvara
{

// lpRight and any value not listed fall through to the last return, which centres the label
// vertically: a control at (10, 20) sized 100x24 with a 40x14 label and spacing 3 gives (113, 25),
// while lpAbove gives (10, 3).
QPoint BoundLabelPos(const QRect &Control, const QSize &LabelSize, TLabelPosition Position,
                     int Spacing)
{
    const int l = Control.x(), t = Control.y(), w = Control.width(), h = Control.height();
    const int lw = LabelSize.width(), lh = LabelSize.height();
    switch (Position) {
    case lpAbove:
        return QPoint(l, t - lh - Spacing);
    case lpBelow:
        return QPoint(l, t + h + Spacing);
    case lpLeft:
        return QPoint(l - lw - Spacing, t + (h - lh) / 2);
    case lpRight:
        break;
    }
    return QPoint(l + w + Spacing, t + (h - lh) / 2);
}

void SetEditColors(QWidget *W, TColor Background, TColor Text)
{
    QPalette p = W->palette();
    // All three groups get the same colours, so a disabled combo keeps whatever colours the
    // control itself sets.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, ToQColor(Background));
        p.setColor(g, QPalette::Text, ToQColor(Text));
    }
    W->setPalette(p);
}

// --- The flash ------------------------------------------------------------------------------

TQzpFlashQzpComboBox::TQzpFlashQzpComboBox(TQzpComboBox *Edit) : TQzpFlashBase(Edit)
{
    SetEnabled(true);
    // Three steps 150 apart; each step calls SetColor, which repaints through ApplyColors.
    SetFlashCount(3);
    SetFlashInterval(150);
    OnFlashColorChanged = [Edit](TQzpFlashBase *, TColor Color) { Edit->SetColor(Color); };
    // At the end the colour saved as original is restored, not the last step's colour.
    OnFlashFinished = [Edit](TQzpFlashBase *Sender) { Edit->SetColor(Sender->OriginalColor()); };
    SetFreeOnFlashFinished(false);
    SetOriginalColor(Edit->Color());
}

// --- The combo box --------------------------------------------------------------------------

TQzpComboBox::TQzpComboBox(QWidget *Parent) : QComboBox(Parent)
{
    SetupInternalLabel();
    FFlash = new TQzpFlashQzpComboBox(this);
    setMaxVisibleItems(16);
    ApplyColors();
}

TQzpComboBox::~TQzpComboBox()
{
    // The label is a sibling rather than a child, so it is deleted here.
    delete FBoundLabel.Label();
}

void TQzpComboBox::setVisible(bool Visible)
{
    QComboBox::setVisible(Visible);
    FBoundLabel.ControlVisibilityChanged(Visible);
}

void TQzpComboBox::setEditable(bool Editable)
{
    QComboBox::setEditable(Editable);
    WatchLineEdit();
}

bool TQzpComboBox::event(QEvent *Event)
{
    // Called for every event so that a line edit created after construction is found; it does
    // nothing once that edit is already watched.
    WatchLineEdit();
    const bool result = QComboBox::event(Event);
    FBoundLabel.ControlEvent(Event);
    return result;
}

void TQzpComboBox::moveEvent(QMoveEvent *Event)
{
    QComboBox::moveEvent(Event);
    AdjustLabelBounds();
    FAnchoredControls.UpdateAllControlsPos();
}

void TQzpComboBox::resizeEvent(QResizeEvent *Event)
{
    QComboBox::resizeEvent(Event);
    AdjustLabelBounds();
    FAnchoredControls.UpdateAllControlsPos();
}

void TQzpComboBox::changeEvent(QEvent *Event)
{
    QComboBox::changeEvent(Event);
    // A new application palette: system colours mean other values now (setting them again
    // changes the palette once more, which then finds them in place).
    if (Event->type() == QEvent::PaletteChange)
        SetEditColors(this, FColor, FFontColor);
    if (Event->type() == QEvent::EnabledChange) {
        // isEnabled(): a combo in a disabled panel counts as disabled, as Qt draws it.
        if (BoundLabel())
            BoundLabel()->setEnabled(isEnabled());
        // The enabled and disabled colours only become the background here, when the enabled state
        // changes.
        SetColor(isEnabled() ? FColorEnabled : FColorDisabled);
    }
}

void TQzpComboBox::SetColor(TColor Value)
{
    FColor = Value;
    ApplyColors();
}

void TQzpComboBox::SetFontColor(TColor Value)
{
    FFontColor = Value;
    ApplyColors();
}

void TQzpComboBox::ApplyColors()
{
    SetEditColors(this, FColor, FFontColor);
    WatchLineEdit();
}

// The new colour shows at the next change of the enabled state.
void TQzpComboBox::SetColorEnabled(TColor Value)
{
    if (FColorEnabled == Value)
        return;
    FColorEnabled = Value;
    // Only repaints; FColor keeps its old value.
    if (isEnabled())
        update();
}

void TQzpComboBox::SetColorDisabled(TColor Value)
{
    if (FColorDisabled == Value)
        return;
    FColorDisabled = Value;
    if (!isEnabled())
        update();
}

void TQzpComboBox::FlashBackground()
{
    // A disabled combo does not flash, and nothing happens once the flash object is gone.
    if (!FFlash || !isEnabled())
        return;
    // A restart during a flash keeps the colour to restore.
    if (!FFlash->Flashing())
        FFlash->SetOriginalColor(FColor);
    FFlash->Flash();
}

void TQzpComboBox::enterEvent(QEnterEvent *Event)
{
    QComboBox::enterEvent(Event);
    // The hover flag is only set while the application has an active window.
    if (QApplication::activeWindow())
        FMouseOver = true;
}

void TQzpComboBox::leaveEvent(QEvent *Event)
{
    QComboBox::leaveEvent(Event);
    FMouseOver = false;
}

bool TQzpComboBox::HandleKey(QKeyEvent *Event)
{
    const QString text = Event->text();
    if (!text.isEmpty() && OnKeyPress) {
        QChar key = text[0];
        OnKeyPress(this, key);
        // A handler that nulls the key consumes the event, so the base class never sees it; any
        // other change to the key is not passed on.
        if (key.isNull()) {
            Event->accept();
            return true;
        }
    }
    // Caught before the base class, which would insert the item.
    if (FTabOnEnter && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        Event->accept();
        // Shift+Enter moves focus back, plain Enter moves it forward.
        focusNextPrevChild(!(Event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    return false;
}

void TQzpComboBox::keyPressEvent(QKeyEvent *Event)
{
    if (!HandleKey(Event))
        QComboBox::keyPressEvent(Event);
}

void TQzpComboBox::WatchLineEdit()
{
    // An editable combo's keys arrive at its line edit.
    QLineEdit *edit = lineEdit();
    if (edit && FWatchedEdit != edit) {
        edit->installEventFilter(this);
        FWatchedEdit = edit;
    }
}

bool TQzpComboBox::eventFilter(QObject *Watched, QEvent *Event)
{
    // Returning true from HandleKey keeps the key from the line edit; false lets it type normally.
    if (Watched == lineEdit() && Event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent *>(Event));
    return QComboBox::eventFilter(Watched, Event);
}

} // namespace kelvara
