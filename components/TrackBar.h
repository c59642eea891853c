#pragma once
// A horizontal slider over a floating-point range: a minus box on the left and a plus box on
// the right step the position, a progress fill runs between one end of the track and the
// thumb, with optional tick marks and pictures under the track. The main window's volume.
#include "components/AdvSplitter.h" // the platform's TGradientDirection
#include "foundation/Colors.h"
#include "foundation/Rects.h"

#include <QImage>
#include <QPoint>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>

class QWheelEvent;

namespace kelvara
{

class TCanvas;

enum TQZNxTrackProgress : std::uint8_t { tpHidden, tpLeftToPosition, tpRightToPosition };
enum TQZNxTrackBarProgressFillMode : std::uint8_t {
    pfmDefault,
    pfmFull,
    pfmFullWithBorder,
    pfmHidden
};
// The appearance style of the styled controls.
enum TNxAppearanceStyle : std::uint8_t { stNative, stModern, stUserDefined };

// --- Geometry, as plain functions of the numbers ------------------------------------------

// The x of Value on a track starting at TrackLeft, TrackWidth pixels wide (rounded, halves to
// even). An empty range or track puts every value at the track's left.
std::int32_t TrackValueX(std::int32_t TrackLeft, std::int32_t TrackWidth, double Value, double Min,
                         double Max);
// Value rounded to the power of ten Precision (0 whole numbers, -1 tenths, 1 tens), halves to
// the even neighbour.
double RoundToPrecision(double Value, std::int32_t Precision);
// The value under X: Min + (X - TrackLeft) / TrackWidth * (Max - Min), rounded to Precision and
// limited to Max, then Min. Min when the range or the track is empty, so a click can never
// produce a value outside the range (or NaN).
double TrackPositionAtX(std::int32_t X, std::int32_t TrackLeft, std::int32_t TrackWidth, double Min,
                        double Max, std::int32_t Precision);

class TQZNxTrackBar6 : public QWidget
{
    Q_OBJECT

  public:
    // Sender, shift state, the current position, the mouse position, Allow (starts true).
    using TQZNxWheelEvent = std::function<void(TQZNxTrackBar6 *Sender, Qt::KeyboardModifiers Shift,
                                               double Position, QPoint MousePos, bool &Allow)>;
    using TQZNxMouseWheel = std::function<void(TQZNxTrackBar6 *Sender, QWheelEvent *Message)>;

    explicit TQZNxTrackBar6(QWidget *Parent = nullptr);

    // --- Range and position
    double Max() const { return FMax; }
    void SetMax(double Value);
    double Min() const { return FMin; }
    void SetMin(double Value);
    double Position() const { return FPosition; }
    // Limited to Max first, then Min; NaN is ignored. OnChange fires when the value changed.
    void SetPosition(double Value);
    double Step() const { return FStep; }
    void SetStep(double Value) { FStep = Value; }
    std::int32_t Precision() const { return FPrecision; }
    void SetPrecision(std::int32_t Value);

    // --- Appearance (colours $00BBGGRR; system colours resolve when painted)
    TNxAppearanceStyle Style() const { return FStyle; }
    void SetStyle(TNxAppearanceStyle Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Pictures drawn under the track, one per step; the bar keeps its own copies.
    const QVector<QImage> &Images() const { return FImages; }
    void SetImages(const QVector<QImage> &Value);
    std::int32_t ImagesDistance() const { return FImagesDistance; }
    void SetImagesDistance(std::int32_t Value);

    TColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(TColor Value);
    TColor ProgressColorTo() const { return FProgressColorTo; }
    void SetProgressColorTo(TColor Value);
    TQZNxTrackProgress ProgressLocation() const { return FProgressLocation; }
    void SetProgressLocation(TQZNxTrackProgress Value);
    TQZNxTrackBarProgressFillMode ProgressFillMode() const { return FProgressFillMode; }
    void SetProgressFillMode(TQZNxTrackBarProgressFillMode Value);
    TGradientDirection ProgressGradientDirection() const { return FProgressGradientDirection; }
    void SetProgressGradientDirection(TGradientDirection Value);
    TColor ProgressDisabledColor() const { return FProgressDisabledColor; }
    void SetProgressDisabledColor(TColor Value);
    TColor ProgressDisabledBorderColor() const { return FProgressDisabledBorderColor; }
    void SetProgressDisabledBorderColor(TColor Value);

    TColor SignsColor() const { return FSignsColor; }
    void SetSignsColor(TColor Value);
    TColor SignsRectColor() const { return FSignsRectColor; }
    void SetSignsRectColor(TColor Value);
    TColor SignsRectBackgroundColor() const { return FSignsRectBackgroundColor; }
    void SetSignsRectBackgroundColor(TColor Value);
    // The signs and their boxes' frame while the bar is disabled.
    TColor SignsDisabledColor() const { return FSignsDisabledColor; }
    void SetSignsDisabledColor(TColor Value);
    TColor SignsRectDisabledColor() const { return FSignsRectDisabledColor; }
    void SetSignsRectDisabledColor(TColor Value);
    std::int32_t SignsRectWidth() const { return FSignsRectWidth; }
    void SetSignsRectWidth(std::int32_t Value);
    std::int32_t SignsRectHeight() const { return FSignsRectHeight; }
    void SetSignsRectHeight(std::int32_t Value);
    std::int32_t SignsWidth() const { return FSignsWidth; }
    void SetSignsWidth(std::int32_t Value);
    std::int32_t SignsHeight() const { return FSignsHeight; }
    void SetSignsHeight(std::int32_t Value);
    bool SignMinusVisible() const { return FSignMinusVisible; }
    void SetSignMinusVisible(bool Value);
    bool SignPlusVisible() const { return FSignPlusVisible; }
    void SetSignPlusVisible(bool Value);
    bool SignsRectTransparent() const { return FSignsRectTransparent; }
    void SetSignsRectTransparent(bool Value);
    bool SignsTransparentBackground() const { return FSignsTransparentBackground; }
    void SetSignsTransparentBackground(bool Value);

    bool TickMarks() const { return FTickMarks; }
    void SetTickMarks(bool Value);
    TColor TickMarkColor() const { return FTickMarkColor; }
    void SetTickMarkColor(TColor Value);
    std::int32_t TickFrequency() const { return FTickFrequency; }
    void SetTickFrequency(std::int32_t Value);
    std::int32_t TickTopMargin() const { return FTickTopMargin; }
    void SetTickTopMargin(std::int32_t Value);
    std::int32_t TickSize() const { return FTickSize; }
    void SetTickSize(std::int32_t Value);

    TColor ThumbColor() const { return FThumbColor; }
    void SetThumbColor(TColor Value);
    TColor ThumbBorderColor() const { return FThumbBorderColor; }
    void SetThumbBorderColor(TColor Value);
    TColor ThumbHotColor() const { return FThumbHotColor; }
    void SetThumbHotColor(TColor Value);
    TColor ThumbHotBorderColor() const { return FThumbHotBorderColor; }
    void SetThumbHotBorderColor(TColor Value);
    TColor ThumbDisabledColor() const { return FThumbDisabledColor; }
    void SetThumbDisabledColor(TColor Value);
    TColor ThumbDisabledBorderColor() const { return FThumbDisabledBorderColor; }
    void SetThumbDisabledBorderColor(TColor Value);
    std::int32_t ThumbWidth() const { return FThumbWidth; }
    void SetThumbWidth(std::int32_t Value);
    std::int32_t ThumbHeight() const { return FThumbHeight; }
    void SetThumbHeight(std::int32_t Value);

    TColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TColor Value);
    TColor TrackColorTo() const { return FTrackColorTo; }
    void SetTrackColorTo(TColor Value);
    TColor TrackBorderColor() const { return FTrackBorderColor; }
    void SetTrackBorderColor(TColor Value);
    TGradientDirection TrackGradientDirection() const { return FTrackGradientDirection; }
    void SetTrackGradientDirection(TGradientDirection Value);
    TColor TrackDisabledColor() const { return FTrackDisabledColor; }
    void SetTrackDisabledColor(TColor Value);
    TColor TrackDisabledColorTo() const { return FTrackDisabledColorTo; }
    void SetTrackDisabledColorTo(TColor Value);
    TColor TrackDisabledBorderColor() const { return FTrackDisabledBorderColor; }
    void SetTrackDisabledBorderColor(TColor Value);
    std::int32_t TrackHeight() const { return FTrackHeight; }
    // Below 1 is stored as 1.
    void SetTrackHeight(std::int32_t Value);

    // --- Events
    std::function<void(TQZNxTrackBar6 *Sender)> OnChange;
    TQZNxWheelEvent OnMouseWheelDown, OnMouseWheelUp;
    TQZNxMouseWheel OnMouseWheel;

    // --- Geometry in client coordinates, recomputed on every use
    TRect ContentRect() const;
    TRect MinusRect() const;
    TRect PlusRect() const;
    TRect TrackRect() const;
    TRect TrackTouchRect() const;
    TRect ThumbRect() const;
    TRect ProgressRect() const;
    double GetPositionAtPos(std::int32_t X, std::int32_t Y) const;

    // The thumb is hovered / being dragged.
    bool Hover() const { return FHover; }
    bool Pressed() const { return FPressed; }

    QSize sizeHint() const override;

    // Paints the whole bar onto a canvas of the client's size (what paintEvent does).
    void PaintTo(TCanvas &Canvas);

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void changeEvent(QEvent *Event) override;

  private:
    QSize ThumbSize() const;
    void RepaintRect(const TRect &R);
    void PaintProgress(TCanvas &Canvas);
    void SetHoverPressed(bool Hover, bool Pressed);
    template <typename T> void Store(T &Field, T Value);

    QVector<QImage> FImages;
    std::int32_t FImagesDistance = 4;
    double FMax = 5.0, FMin = 1.0, FPosition = 1.0, FStep = 1.0;
    std::int32_t FPrecision = 0;
    TColor FColor = clBtnFace;
    TColor FProgressColor = clHighlight, FProgressColorTo = clNone;
    TQZNxTrackProgress FProgressLocation = tpLeftToPosition;
    TQZNxTrackBarProgressFillMode FProgressFillMode = pfmDefault;
    TGradientDirection FProgressGradientDirection = gdVertical;
    TColor FProgressDisabledColor = GrayColor(128), FProgressDisabledBorderColor = GrayColor(128);
    TColor FSignsColor = GrayColor(128), FSignsRectColor = GrayColor(128);
    TColor FSignsRectBackgroundColor = clBtnFace;
    TColor FSignsDisabledColor = clGrayText, FSignsRectDisabledColor = GrayColor(192);
    std::int32_t FSignsRectWidth = 14, FSignsRectHeight = 14, FSignsWidth = 8, FSignsHeight = 2;
    bool FSignMinusVisible = true, FSignPlusVisible = true;
    bool FSignsRectTransparent = false, FSignsTransparentBackground = false;
    bool FHover = false, FPressed = false;
    TNxAppearanceStyle FStyle = stUserDefined;
    bool FTickMarks = true;
    TColor FTickMarkColor = GrayColor(192);
    std::int32_t FTickFrequency = 1, FTickTopMargin = 3, FTickSize = 3;
    TColor FThumbColor = clHighlight, FThumbBorderColor = clHighlight, FThumbHotColor = clHighlight,
           FThumbHotBorderColor = clHighlight;
    TColor FThumbDisabledColor = GrayColor(128), FThumbDisabledBorderColor = GrayColor(128);
    std::int32_t FThumbWidth = 8, FThumbHeight = 13;
    TColor FTrackColor = GrayColor(128), FTrackColorTo = clNone, FTrackBorderColor = GrayColor(128);
    TGradientDirection FTrackGradientDirection = gdVertical;
    TColor FTrackDisabledColor = GrayColor(192), FTrackDisabledColorTo = clNone,
           FTrackDisabledBorderColor = GrayColor(128);
    std::int32_t FTrackHeight = 6;
};

} // namespace kelvara
