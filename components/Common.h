#pragma once
// The small settings objects the pack's controls share: a base with change notification and an
// update counter, typed tag values, a label bound to another control, gradient settings with a
// cached angle picture, and focus-rectangle settings.
//
// Usage (in a control):
//   TQzpGradientEx FGradient;                       // a member; the control owns it
//   FGradient.OnChange = [this](TPersistent *) { update(); };
//   void paintEvent(QPaintEvent *) override {
//       QPainter p(this); TCanvas canvas(p);
//       FGradient.Draw(canvas, {0, 0, width(), height()});
//   }
//   FGradient.BeginUpdate(); ...several setters...; FGradient.EndUpdate();  // setters still fire
//
//   // A bound label: the owner gives it its parent, places it from OnAdjustBounds and deletes
//   // it in its own destructor (hold it in a QPointer: the parent may delete it first).
//   FLabel = new TQzpControlBoundLabel(this);        // "SubLabel", showing this->objectName()
//   FLabel->setParent(parentWidget());
//   FLabel->OnAdjustBounds = [this](QObject *) { PlaceLabel(); };
//   FLabel->SetCaption(tr("Name:"));                // resizes, then OnAdjustBounds
#include "components/Canvas.h"
#include "components/Gradient.h"

#include <QDateTime>
#include <QLabel>
#include <functional>
#include <memory>

namespace kelvara
{

// A control event with the sender.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// Settings base: OnChange and an update counter that only governs EndUpdate.
class TQzpPersistent : public TPersistent
{
  public:
    int UpdateCounter() const { return FUpdateCounter; }
    void BeginUpdate() { ++FUpdateCounter; }
    // ResetUpdatingState sets the counter to 0, else it drops by one (never below 0); at 0,
    // CallOnChangeAfterUpdate fires OnChange with this object.
    void EndUpdate(bool CallOnChangeAfterUpdate = true, bool ResetUpdatingState = false);
    // Calls OnChange (Sender) when set.
    void PropsChanged(TPersistent *Sender);
    TChangeEvent OnChange;

  protected:
    int FUpdateCounter = 0;
};

// Typed values a control carries for its user; setters only store.
class TQzpTagExt : public TPersistent
{
  public:
    TQzpTagExt() : FDateValue(QDateTime::currentDateTime()) {}
    qint32 IntValue() const { return FIntValue; }
    void SetIntValue(qint32 Value) { FIntValue = Value; }
    const QString &StrValue() const { return FStrValue; }
    void SetStrValue(const QString &Value) { FStrValue = Value; }
    double RealValue() const { return FRealValue; }
    void SetRealValue(double Value) { FRealValue = Value; }
    const QDateTime &DateValue() const { return FDateValue; }
    void SetDateValue(const QDateTime &Value) { FDateValue = Value; }
    void *PointerValue() const { return FPointerValue; }
    void SetPointerValue(void *Value) { FPointerValue = Value; }

  private:
    qint32 FIntValue = 0;
    QString FStrValue;
    double FRealValue = 0;
    QDateTime FDateValue;
    void *FPointerValue = nullptr;
};

// A label that belongs to another control, which places it (Left and Top are its business).
// It sizes itself to its caption and font, then tells the owner through OnAdjustBounds.
class TQzpControlBoundLabel : public QLabel
{
    Q_OBJECT
  public:
    // Named Name, showing Owner's objectName; no parent until the owner gives it one.
    explicit TQzpControlBoundLabel(QWidget *Owner,
                                   const QString &Name = QStringLiteral("SubLabel"));

    QString Caption() const { return text(); }
    // Use this rather than setText, so the label resizes and the owner hears of it.
    void SetCaption(const QString &Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    int Left() const { return x(); }
    int Top() const { return y(); }
    // Keep the position.
    void SetWidth(int Value) { resize(Value, height()); }
    void SetHeight(int Value) { resize(width(), Value); }
    // Resizes to the caption (when AutoSize), then OnAdjustBounds.
    void AdjustBounds();

    TNotifyEvent OnAdjustBounds;

  protected:
    void changeEvent(QEvent *Event) override;

  private:
    bool FAutoSize = true;
};

// Gradient settings of a control, with the angle picture kept between paints.
class TQzpGradientEx : public TQzpPersistent
{
  public:
    TQzpGradientEx();

    int AngleDegree() const { return FAngleDegree; }
    int Balance() const { return FBalance; }
    TDgradBalanceMode BalanceMode() const { return FBalanceMode; }
    int MaxDegrade() const { return FMaxDegrade; }
    TDgradOrientation Orientation() const { return FOrientation; }
    int SpeedPercent() const { return FSpeedPercent; }
    TColor ColorFrom() const { return FColorFrom; }
    TColor ColorTo() const { return FColorTo; }
    // An equal or out-of-range value is ignored (never wrapped into the field); an accepted one
    // fires OnChange once. Ranges: AngleDegree 0..359, Balance and SpeedPercent 0..100,
    // MaxDegrade 1..255.
    void SetAngleDegree(int Value);
    void SetBalance(int Value);
    void SetBalanceMode(TDgradBalanceMode Value);
    void SetMaxDegrade(int Value);
    // The cache picture exists exactly while the orientation is dgdAngle.
    void SetOrientation(TDgradOrientation Value);
    void SetSpeedPercent(int Value);
    void SetColorFrom(TColor Value);
    void SetColorTo(TColor Value);

    // Clip the angle picture to the target (the picture is always kept inside it anyway).
    bool AngleClipRect = false;

    // Copies the published settings with one OnChange (none inside an outer update); neither
    // the cache nor AngleClipRect.
    void Assign(const TQzpGradientEx &Source);
    // Paints into Rect; an angle gradient reuses its cached picture while the settings and
    // the rectangle's diagonal stay the same.
    void Draw(TCanvas &Canvas, const TRect &Rect);

    const QImage *AngleViewCache() const { return FAngleViewCache.get(); }
    bool AngleViewModified() const { return FAngleViewModified; }

  private:
    void Changed();
    void SyncCache();

    std::unique_ptr<QImage> FAngleViewCache;
    bool FAngleViewModified = true;
    quint16 FBalance = 50;
    TColor FColorFrom = 0xFFFFFF;
    TColor FColorTo = clBtnFace;
    TDgradOrientation FOrientation = dgdVertical;
    quint16 FAngleDegree = 45;
    TDgradBalanceMode FBalanceMode = bmNormal;
    quint8 FMaxDegrade = 255;
    qint32 FSpeedPercent = 100;
};

enum TQzpFocusRectType { frtSystem, frtCustom, frtNone };

// Focus-rectangle settings of the PNG button. Every setter notifies, also for an unchanged
// value, and so does any change of the owned pen.
class TQzpFocusRectParams : public TQzpPersistent
{
  public:
    TQzpFocusRectParams();
    TPen &Pen() { return FPen; }
    const TPen &Pen() const { return FPen; }
    void SetPen(const TPen &Value) { FPen.Assign(Value); } // one OnChange, through the pen
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    TQzpFocusRectType FocusType() const { return FFocusType; }
    void SetFocusType(TQzpFocusRectType Value);

  private:
    TPen FPen;
    int FSpacing = 2;
    TQzpFocusRectType FFocusType = frtNone;
};

} // namespace kelvara
