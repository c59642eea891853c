/*
 * Declares a plain-text editor widget built on QPlainTextEdit, with its own state colours, a flash
 * helper and a caption label. TQzpCustomMemoAppearance holds four background/text colour pairs and
 * reports each real change through PropsChanged. ApplyStateColors chooses one pair by the widget's
 * state. The label accessors all forward to FBoundLabel, which is bound to the memo itself. The
 * event overrides are where the memo reacts to focus, hover, enabling, moves, resizes and keys.
 */
#pragma once
// A plain-text memo with a bound caption label, a move to the next control on Enter
// (TabOnEnter), four state colour pairs (normal, hot, focused, disabled) and a colour flash.
#include "components/AnchoredControls.h"
#include "components/BoundLabel.h"
#include "components/ComboBox.h"
#include "components/Common.h"
#include "components/Flash.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

namespace kelvara
{

class TQzpControlBoundLabel;
// Declared ahead because TQzpFlashMemo's constructor takes a TQzpMemo pointer before that class is
// defined.
class TQzpMemo;

// The memo's state colours; every change fires OnChange.
class TQzpCustomMemoAppearance : public TQzpPersistent
{
  public:
    // Every setter goes through Store, so setting a colour to the value it already has notifies
    // nobody.
    TColor NormalBgColor() const { return FNormalBgColor; }
    void SetNormalBgColor(TColor Value) { Store(FNormalBgColor, Value); }
    TColor NormalTextColor() const { return FNormalTextColor; }
    void SetNormalTextColor(TColor Value) { Store(FNormalTextColor, Value); }
    TColor FocusedBgColor() const { return FFocusedBgColor; }
    void SetFocusedBgColor(TColor Value) { Store(FFocusedBgColor, Value); }
    TColor FocusedTextColor() const { return FFocusedTextColor; }
    void SetFocusedTextColor(TColor Value) { Store(FFocusedTextColor, Value); }
    TColor HotBgColor() const { return FHotBgColor; }
    void SetHotBgColor(TColor Value) { Store(FHotBgColor, Value); }
    TColor HotTextColor() const { return FHotTextColor; }
    void SetHotTextColor(TColor Value) { Store(FHotTextColor, Value); }
    TColor DisabledBgColor() const { return FDisabledBgColor; }
    void SetDisabledBgColor(TColor Value) { Store(FDisabledBgColor, Value); }
    TColor DisabledTextColor() const { return FDisabledTextColor; }
    void SetDisabledTextColor(TColor Value) { Store(FDisabledTextColor, Value); }

  private:
    // Compares first, so an unchanged value is neither written nor reported; a real change passes
    // this appearance to PropsChanged as the changed object.
    void Store(TColor &Field, TColor Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        PropsChanged(this);
    }
    // All four backgrounds start as clWindow and three texts as clWindowText, so until colours are
    // set only the disabled text (clGrayText) differs between states.
    TColor FNormalBgColor = clWindow, FNormalTextColor = clWindowText;
    TColor FFocusedBgColor = clWindow, FFocusedTextColor = clWindowText;
    TColor FHotBgColor = clWindow, FHotTextColor = clWindowText;
    TColor FDisabledBgColor = clWindow, FDisabledTextColor = clGrayText;
};

// A flash object tied to one memo, passed in as Edit.
class TQzpFlashMemo : public TQzpFlashBase
{
    Q_OBJECT
  public:
    explicit TQzpFlashMemo(TQzpMemo *Edit);
};

class TQzpMemo : public QPlainTextEdit
{
    Q_OBJECT

  public:
    explicit TQzpMemo(QWidget *Parent = nullptr);
    ~TQzpMemo() override;

    // The label's position, spacing, visibility, adjustment and setup are all forwarded to
    // FBoundLabel; the memo keeps none of that state itself.
    TQzpControlBoundLabel *BoundLabel() const { return FBoundLabel.Label(); }
    TLabelPosition BoundLabelPosition() const { return FBoundLabel.Position(); }
    void SetBoundLabelPosition(TLabelPosition Value) { FBoundLabel.SetPosition(Value); }
    int BoundLabelSpacing() const { return FBoundLabel.Spacing(); }
    void SetBoundLabelSpacing(int Value) { FBoundLabel.SetSpacing(Value); }
    bool ShowLabel() const { return FBoundLabel.Show(); }
    void SetShowLabel(bool Value) { FBoundLabel.SetShow(Value); }
    void AdjustLabelBounds() { FBoundLabel.Adjust(); }
    void SetupInternalLabel() { FBoundLabel.Setup(); }

    bool TabOnEnter() const { return FTabOnEnter; }
    void SetTabOnEnter(bool Value) { FTabOnEnter = Value; }
    // The key arrives by non-const reference, so a handler can replace the character it is given.
    std::function<void(QWidget *Sender, QChar &Key)> OnKeyPress;
    bool MouseOver() const { return FMouseOver; }

    // Returned by reference, so callers change the state colours in place.
    TQzpCustomMemoAppearance &Appearance() { return FAppearance; }
    // The first state that holds: disabled, focused, mouse over, normal.
    void ApplyStateColors();

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    TQzpTagExt &TagExt() { return FTagExt; }
    TQzpAnchoredControls &AnchoredControls() { return FAnchoredControls; }
    TQzpFlashMemo *Flash() const { return FFlash; }
    void FlashBackground();

    void setVisible(bool Visible) override;

  protected:
    bool event(QEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

  private:
    // Built from the memo itself; as the first field it is constructed before the others and
    // destroyed after them.
    TBoundLabelLink FBoundLabel{*this};
    bool FTabOnEnter = false, FMouseOver = false;
    TQzpCustomMemoAppearance FAppearance;
    // A QPointer reads as null once the flash object is destroyed, so Flash() can return null.
    QPointer<TQzpFlashMemo> FFlash;
    // Start equal to the normal pair's defaults.
    TColor FColor = clWindow, FFontColor = clWindowText;
    TQzpTagExt FTagExt;
    // Given this widget; as the last field it is destroyed first.
    TQzpAnchoredControls FAnchoredControls{this};
};

} // namespace kelvara
