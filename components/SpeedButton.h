#pragma once
// A light button that takes no focus: a PNG glyph, a caption, four per-state looks (face,
// text, border colour and width, transparency) and a width that follows the caption. A
// release of any mouse button inside it clicks it.
//
// Usage:
//   auto *info = new TQzpBasicSpeedButton(parent);
//   info->SetCaption(QStringLiteral("Info"));   // the width follows: 4 + text + 12
//   info->OnClick = [](QObject *) { ... };
#include "components/AdvSplitter.h"
#include "components/AnchoredControls.h"
#include "components/Canvas.h"
#include "components/Common.h"
#include "components/Graphics.h"
#include "components/PngSupport.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;

namespace kelvara
{

enum TQzpBasicSpeedButtonState { bssNormal, bssOver, bssDown, bssDisabled };

// Where a parent places the button: the platform's Align values, declared beside the splitter.
// Client, top and bottom leave the width to the parent.
using TQzpAlign = TSplitterAlign;

class TQzpBasicSpeedButtonStateParams : public TPersistent
{
  public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    bool TransparentBorder() const { return FTransparentBorder; }
    void SetTransparentBorder(bool Value);
    bool TransparentBackground() const { return FTransparentBackground; }
    void SetTransparentBackground(bool Value);

    TChangeEvent OnChange;

  private:
    void Changed();

    TColor FFontColor = 0;
    TColor FBorderColor = 0;
    int FBorderWidth = 1;
    bool FTransparentBorder = false;
    bool FTransparentBackground = false;
    TColor FColor = 0;
};

class TQzpBasicSpeedButtonAppearance : public TPersistent
{
  public:
    TQzpBasicSpeedButtonAppearance();

    TQzpBasicSpeedButtonStateParams &Normal() { return FNormal; }
    TQzpBasicSpeedButtonStateParams &Hot() { return FHot; }
    TQzpBasicSpeedButtonStateParams &Down() { return FDown; }
    TQzpBasicSpeedButtonStateParams &Disabled() { return FDisabled; }

    TQzpBlendIntensity GlyphDisabledBlendIntensity() const { return FGlyphDisabledBlendIntensity; }
    void SetGlyphDisabledBlendIntensity(TQzpBlendIntensity Value);
    TQzpGrayscaleIntensity GlyphDisabledGrayscaleIntensity() const
    {
        return FGlyphDisabledGrayscaleIntensity;
    }
    void SetGlyphDisabledGrayscaleIntensity(TQzpGrayscaleIntensity Value);
    std::uint8_t GlyphHotGammaFactor() const { return FGlyphHotGammaFactor; }
    void SetGlyphHotGammaFactor(std::uint8_t Value);
    bool MoveWhenDown() const { return FMoveWhenDown; }
    void SetMoveWhenDown(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);

    TChangeEvent OnChange;

  private:
    void Changed();

    TQzpBlendIntensity FGlyphDisabledBlendIntensity = biNormal;
    TQzpGrayscaleIntensity FGlyphDisabledGrayscaleIntensity = gi90Percent;
    TQzpBasicSpeedButtonStateParams FNormal, FHot, FDown, FDisabled;
    std::uint8_t FGlyphHotGammaFactor = 130;
    bool FMoveWhenDown = false;
    bool FShowCaption = true;
};

// A disabled glyph's copy: greyed out and made translucent by the amounts of the intensities,
// as far as Options ask for it; the glyph itself when they ask for nothing.
QImage SpeedButtonDisabledGlyph(const QImage &Glyph, TPngOptions Options,
                                TQzpGrayscaleIntensity Grayscale, TQzpBlendIntensity Blend);

class TQzpBasicSpeedButton : public QWidget
{
    Q_OBJECT
  public:
    explicit TQzpBasicSpeedButton(QWidget *Parent = nullptr);
    ~TQzpBasicSpeedButton() override;

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TQzpBasicSpeedButtonAppearance &Appearance() { return *FAppearance; }
    const QImage &PngImage() const { return FPngImage; }
    void SetPngImage(const QImage &Value);
    TPngOptions PngOptions() const { return FPngOptions; }
    void SetPngOptions(TPngOptions Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value);
    int AutoWidthMargin() const { return FAutoWidthMargin; }
    void SetAutoWidthMargin(std::int8_t Value);
    bool AutoWidthRightJustify() const { return FAutoWidthRightJustify; }
    void SetAutoWidthRightJustify(bool Value);
    TQzpAlign Align() const { return FAlign; }
    void SetAlign(TQzpAlign Value);
    TQzpTagExt &TagExt() { return *FTagExt; }
    TQzpAnchoredControls &AnchoredControls() { return *FAnchoredControls; }
    TQzpBasicSpeedButtonState ButtonState() const { return FButtonState; }

    // Caption, hint and glyph follow the action; a click triggers it.
    void SetAction(QAction *Action);

    // The automatic width of the caption now (0 when none applies).
    int CalcAutoWidth() const;

    void Click();
    std::function<void(QObject *Sender)> OnClick, OnMouseEnter, OnMouseLeave;

    // The paint with the state given (tests render each state directly).
    void PaintButton(TCanvas &Canvas, TQzpBasicSpeedButtonState State);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    // Space or Enter clicks a button that has the focus (none takes it unless its owner says).
    void keyPressEvent(QKeyEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

  private:
    void ActionChange();
    // Width step of the paint, done whenever what it depends on changes: Qt cannot resize a
    // widget inside its paint, and a layout would undo it anyway.
    void ApplyAutoWidth();

    std::unique_ptr<TQzpTagExt> FTagExt;
    TQzpBasicSpeedButtonState FButtonState = bssNormal;
    QString FCaption;
    bool FMouseInControl = false;
    std::unique_ptr<TQzpBasicSpeedButtonAppearance> FAppearance;
    bool FImageFromAction = false;
    QImage FPngImage;
    TPngOptions FPngOptions = pngBlendOnDisabled | pngGrayscaleOnDisabled;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FAutoWidth = true;
    std::int8_t FAutoWidthMargin = 6;
    bool FAutoWidthRightJustify = false;
    std::unique_ptr<TQzpAnchoredControls> FAnchoredControls;
    TQzpAlign FAlign = alNone;
    QPointer<QAction> FAction;
};

} // namespace kelvara
