#pragma once
// The simple panel: a flat or two-colour background, up to four one-pixel border lines in one
// colour and pen style, and its own caption at a margin from the left or right edge or
// centred. The main window puts the audio track and volume controls on two of them.
#include "components/Panel.h"

namespace kelvara
{

// Setters of all but BackgroundColor store only a changed value; each notifies.
class TQzpSimplePanelAppearance : public TPersistent
{
  public:
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    // clNone: a flat background; else a gradient from BackgroundColor at the top to it.
    TColor BackroundColorTo() const { return FBackroundColorTo; }
    void SetBackroundColorTo(TColor Value);
    // clNone: no borders.
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    bool DrawTopBorder() const { return FDrawTopBorder; }
    void SetDrawTopBorder(bool Value);
    bool DrawBottomBorder() const { return FDrawBottomBorder; }
    void SetDrawBottomBorder(bool Value);
    bool DrawLeftBorder() const { return FDrawLeftBorder; }
    void SetDrawLeftBorder(bool Value);
    bool DrawRightBorder() const { return FDrawRightBorder; }
    void SetDrawRightBorder(bool Value);
    TPenStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TPenStyle Value);
    void Assign(const TQzpSimplePanelAppearance &Source);
    TChangeEvent OnChange;

  private:
    template <class T> void Set(T &Field, T Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    void Changed();
    TColor FBackgroundColor = clBtnFace;
    TColor FBackroundColorTo = clNone;
    TColor FBorderColor = 0x00808080;
    bool FDrawTopBorder = true, FDrawBottomBorder = true, FDrawLeftBorder = true,
         FDrawRightBorder = true;
    TPenStyle FBorderStyle = psSolid;
};

class TQzpSimplePanel : public TQzpBasePanel
{
    Q_OBJECT
  public:
    explicit TQzpSimplePanel(QWidget *Parent = nullptr);
    ~TQzpSimplePanel() override;

    TQzpSimplePanelAppearance &Appearance() { return FAppearance; }

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    int CaptionMargin() const { return FCaptionMargin; }
    void SetCaptionMargin(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // ParentBackground on: the background is not painted; the borders and the caption are.
    TStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value) { FStyleElements = Value; }
    // The palette's Window role; it follows BackgroundColor.
    TColor Color() const { return FColor; }

    // Where the caption's text cell goes in R for a text of W x H.
    static TPoint CaptionPos(TAlignment Alignment, int CaptionMargin, const TRect &R, int W, int H);

  protected:
    void DrawBackground(TCanvas &Canvas, const TRect &R) override;
    void DrawCaption(TCanvas &Canvas, const TRect &R) override;
    void PropsChanged();

  private:
    // Sets Color only when it differs, so painting never changes the palette.
    void SyncColor();

    TQzpSimplePanelAppearance FAppearance;
    QString FCaption;
    bool FShowCaption = true;
    int FCaptionMargin = 6;
    TAlignment FAlignment = taCenter;
    TStyleElements FStyleElements = DefaultStyleElements;
    TColor FColor = clBtnFace;
};

} // namespace kelvara
