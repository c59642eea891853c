#pragma once
// A combo box with a caption label bound to one of its sides, a move to the next control on
// Enter (TabOnEnter), an enabled and a disabled background colour and a colour flash. The
// label is a sibling outside any layout: the window leaves its room free.
#include "components/AnchoredControls.h"
#include "components/BoundLabel.h"
#include "components/Common.h"
#include "components/Flash.h"
#include "foundation/Colors.h"

#include <QComboBox>
#include <QPointer>
#include <cstdint>
#include <functional>

namespace kelvara
{

class TQzpControlBoundLabel;
class TQzpComboBox;

// Base (the edit's background) and Text in every colour group, so the control's own state
// rules decide its colours and Qt's disabled palette does not.
void SetEditColors(QWidget *W, TColor Background, TColor Text);

// The combo box's flash: the steps colour the control's background.
class TQzpFlashQzpComboBox : public TQzpFlashBase
{
    Q_OBJECT
  public:
    explicit TQzpFlashQzpComboBox(TQzpComboBox *Edit);
};

class TQzpComboBox : public QComboBox
{
    Q_OBJECT

  public:
    explicit TQzpComboBox(QWidget *Parent = nullptr);
    ~TQzpComboBox() override;

    // Null once the label is gone.
    TQzpControlBoundLabel *BoundLabel() const { return FBoundLabel.Label(); }
    TLabelPosition BoundLabelPosition() const { return FBoundLabel.Position(); }
    void SetBoundLabelPosition(TLabelPosition Value) { FBoundLabel.SetPosition(Value); }
    int BoundLabelSpacing() const { return FBoundLabel.Spacing(); }
    void SetBoundLabelSpacing(int Value) { FBoundLabel.SetSpacing(Value); }
    bool ShowLabel() const { return FBoundLabel.Show(); }
    void SetShowLabel(bool Value) { FBoundLabel.SetShow(Value); }
    // Places the label again (its OnAdjustBounds).
    void AdjustLabelBounds() { FBoundLabel.Adjust(); }
    void SetupInternalLabel() { FBoundLabel.Setup(); }

    bool TabOnEnter() const { return FTabOnEnter; }
    void SetTabOnEnter(bool Value) { FTabOnEnter = Value; }
    // Every typed character; setting Key to 0 swallows it.
    std::function<void(QWidget *Sender, QChar &Key)> OnKeyPress;
    bool MouseOver() const { return FMouseOver; }

    // The background ($00BBGGRR) and the text colour.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    TColor ColorEnabled() const { return FColorEnabled; }
    void SetColorEnabled(TColor Value);
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor Value);

    TQzpTagExt &TagExt() { return FTagExt; }
    TQzpAnchoredControls &AnchoredControls() { return FAnchoredControls; }

    // Null after a flash object released itself.
    TQzpFlashQzpComboBox *Flash() const { return FFlash; }
    void FlashBackground();

    // Also watches the new line edit for TabOnEnter.
    void setEditable(bool Editable);
    // Only the control's own visibility moves the label.
    void setVisible(bool Visible) override;

  protected:
    bool event(QEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    bool HandleKey(QKeyEvent *Event);
    void ApplyColors();
    void WatchLineEdit();

    TBoundLabelLink FBoundLabel{*this};
    bool FTabOnEnter = false, FMouseOver = false;
    QPointer<TQzpFlashQzpComboBox> FFlash;
    TColor FColor = clWindow, FFontColor = clWindowText;
    TColor FColorEnabled = clWindow, FColorDisabled = 0xF0F0F0;
    QPointer<QObject> FWatchedEdit;
    TQzpTagExt FTagExt;
    TQzpAnchoredControls FAnchoredControls{this};
};

} // namespace kelvara
