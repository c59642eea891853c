#pragma once
// The push button of every window: a QPushButton with a PNG glyph, an owner-drawn look with
// five per-state appearances (border, face, two stacked gradients, font, transparency), a pen
// for the default-button border, a focus rectangle, and the 36 colour maps that fill all those
// colours at once. Appearance().DefaultDrawing() chooses the application style's own look with
// the glyph instead; under an active visual style the style-hook look draws it.
//
// Usage:
//   auto *b = new TQzpPngButton(parent);
//   b->SetAction(actClose);                         // caption, hint, enabled state, glyph
//   SetPngButtonFonts(b, QStringLiteral("Segoe UI"), 8);
//   SetPngButtonColorMapForStyle(b, styleName);     // "Windows": the system look
#include "components/AnchoredControls.h"
#include "components/Canvas.h"
#include "components/Common.h"
#include "components/PngButtonColorMaps.h"
#include "components/PngSupport.h"
#include "components/StyleServices.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>

class QAction;

namespace kelvara
{

// One state's look of the owner-drawn painting.
class TQzpItemStateParams : public TPersistent
{
  public:
    TQzpItemStateParams();

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFont &Font() { return FFont; }
    const TFont &Font() const { return FFont; }
    TPen &Border() { return FBorder; }
    const TPen &Border() const { return FBorder; }
    bool GradientEnabled() const { return FGradientEnabled; }
    void SetGradientEnabled(bool Value);
    TQzpGradientEx &UpperGradient() { return *FUpperGradient; }
    const TQzpGradientEx &UpperGradient() const { return *FUpperGradient; }
    TQzpGradientEx &BottomGradient() { return *FBottomGradient; }
    const TQzpGradientEx &BottomGradient() const { return *FBottomGradient; }
    int UpperGradientPercent() const { return FUpperGradientPercent; }
    void SetUpperGradientPercent(int Value); // stored as a byte (0..255)
    int BorderToGradientMargin() const { return FBorderToGradientMargin; }
    void SetBorderToGradientMargin(int Value);
    bool TransparentBackground() const { return FTransparentBackground; }
    void SetTransparentBackground(bool Value);
    bool TransparentFrame() const { return FTransparentFrame; }
    void SetTransparentFrame(bool Value);

    // Any change of the state, its font, pen or either gradient.
    TChangeEvent OnChange;

  private:
    void Changed();

    TColor FColor = 0;
    TFont FFont;
    TPen FBorder;
    bool FGradientEnabled = true;
    std::unique_ptr<TQzpGradientEx> FUpperGradient, FBottomGradient;
    std::uint8_t FUpperGradientPercent = 0;
    int FBorderToGradientMargin = 2;
    bool FTransparentBackground = false;
    bool FTransparentFrame = false;
};

// The five state sets and the settings shared by them; the constructor sets the default look
// (equal to map cmtAero).
class TQzpButtonAppearance : public TPersistent
{
  public:
    TQzpButtonAppearance();

    TQzpItemStateParams &Normal() { return FNormal; }
    TQzpItemStateParams &Hot() { return FHot; }
    TQzpItemStateParams &Down() { return FDown; }
    TQzpItemStateParams &Focused() { return FFocused; }
    TQzpItemStateParams &Disabled() { return FDisabled; }
    const TQzpItemStateParams &Normal() const { return FNormal; }
    const TQzpItemStateParams &Hot() const { return FHot; }
    const TQzpItemStateParams &Down() const { return FDown; }
    const TQzpItemStateParams &Focused() const { return FFocused; }
    const TQzpItemStateParams &Disabled() const { return FDisabled; }

    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TQzpFocusRectParams &FocusRect() { return FFocusRect; }
    const TQzpFocusRectParams &FocusRect() const { return FFocusRect; }
    TPen &BorderWhenDefault() { return FBorderWhenDefault; }
    const TPen &BorderWhenDefault() const { return FBorderWhenDefault; }
    std::uint8_t GlyphDisabledGrayscaleFactor() const { return FGlyphDisabledGrayscaleFactor; }
    void SetGlyphDisabledGrayscaleFactor(std::uint8_t Value);
    std::uint8_t GlyphDisabledBlendFactor() const { return FGlyphDisabledBlendFactor; }
    void SetGlyphDisabledBlendFactor(std::uint8_t Value);
    // The hot glyph's gamma is this value / 100.
    std::uint8_t GlyphHotGammaFactor() const { return FGlyphHotGammaFactor; }
    void SetGlyphHotGammaFactor(std::uint8_t Value);
    bool MoveWhenDown() const { return FMoveWhenDown; }
    void SetMoveWhenDown(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);

    // A named copy of every setting of Source; handlers are not copied.
    void Assign(const TQzpButtonAppearance &Source);
    void PropsChanged();

    TChangeEvent OnChange;

  private:
    TQzpItemStateParams FNormal, FHot;
    bool FDefaultDrawing = false;
    TQzpFocusRectParams FFocusRect;
    TPen FBorderWhenDefault;
    TQzpItemStateParams FDown, FDisabled;
    std::uint8_t FGlyphDisabledGrayscaleFactor = 255;
    std::uint8_t FGlyphDisabledBlendFactor = 127;
    bool FMoveWhenDown = false;
    std::uint8_t FGlyphHotGammaFactor = 130;
    TQzpItemStateParams FFocused;
    bool FShowCaption = true;
};

// Which state set the owner-drawn painting uses.
enum class TPngButtonDrawState { Normal, Hot, Down, Focused, Disabled };
TPngButtonDrawState ChoosePngButtonState(bool Enabled, bool Over, bool Pressed, bool Focused);

// What a paint of the button depends on beyond its settings.
struct TPngButtonPaintFlags {
    bool Enabled = true;
    bool Over = false;      // the mouse is over the button
    bool Pressed = false;   // isDown()
    bool Focus = false;     // hasFocus(): the draw request's focus ("default") flag
    bool IsFocused = false; // isDefault(): the active default button
};

class TQzpPngButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit TQzpPngButton(QWidget *Parent = nullptr);
    ~TQzpPngButton() override;

    const QImage &PngImage() const { return FPngImage; }
    // Copied in as a glyph (ARGB32, no colour space); a null image empties the glyph.
    void SetPngImage(const QImage &Value);
    TPngOptions PngOptions() const { return FPngOptions; }
    void SetPngOptions(TPngOptions Value);
    bool ImageFromAction() const { return FImageFromAction; }

    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);

    TQzpTagExt &TagExt() { return *FTagExt; }
    TQzpButtonAppearance &Appearance() { return *FAppearance; }
    const TQzpButtonAppearance &Appearance() const { return *FAppearance; }
    TQzpPngButtonColorMapType ColorMapType() const { return FColorMapType; }
    // A predefined map is applied at once; cmtCustom changes no colour.
    void SetColorMapType(TQzpPngButtonColorMapType Value);
    // Writes the map's 37 colours into the appearance; nothing else changes.
    void ApplyColorMap(const TQzpPngButtonColorMap &ColorMap);
    TQzpAnchoredControls &AnchoredControls() { return *FAnchoredControls; }
    TStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value);

    // Links the button to an action: a click triggers it; its caption, hint and enabled state
    // follow it, and its icon gives the glyph while the glyph is empty or came from an action.
    void SetAction(QAction *Action);
    QAction *Action() const { return FAction; }

    // Never fired while the style services are enabled, which Qt always is.
    std::function<void(QObject *Sender)> OnMouseEnter, OnMouseLeave;

    // The flags of a paint now, from the button's real state.
    TPngButtonPaintFlags PaintFlags() const;
    // The three looks, with the flags given (tests render each state directly).
    void PaintOwnerDrawn(TCanvas &Canvas, const TPngButtonPaintFlags &Flags);
    void PaintSystemLook(QPainter &Painter, const TPngButtonPaintFlags &Flags);
    void PaintStyleHook(QPainter &Painter, const TPngButtonPaintFlags &Flags);

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

  private:
    void ActionChange();
    void DrawGlyphAndCaptionClassic(QPainter &Painter, const QRect &Content,
                                    const TPngButtonPaintFlags &Flags);

    bool bOver = false;
    QImage FPngImage;
    TPngOptions FPngOptions = pngBlendOnDisabled;
    bool FImageFromAction = false;
    bool FMouseInControl = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    std::unique_ptr<TQzpTagExt> FTagExt;
    std::unique_ptr<TQzpButtonAppearance> FAppearance;
    TQzpPngButtonColorMapType FColorMapType = cmtCustom;
    std::unique_ptr<TQzpAnchoredControls> FAnchoredControls;
    TStyleElements FStyleElements = DefaultStyleElements;
    QPointer<QAction> FAction;
    // The action's caption and hint as last copied.
    QString FActionText, FActionHint;
    bool FActionTextsCopied = false;
};

// Adapts a button to a visual style by name: "Windows" or no name gives the system look with
// every style element; another name the owner-drawn look, with the map of its prefix if any.
void SetPngButtonColorMapForStyle(TQzpPngButton *Button, const QString &StyleName);
// Name and size of the button's font and of its five state fonts.
void SetPngButtonFonts(TQzpPngButton *Button, const QString &FontName, int FontSize);

} // namespace kelvara
