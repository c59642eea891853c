#pragma once
// A panel with a caption strip on top and a one-pixel frame: the grouping box of the options
// and file-information windows. Its four colours are what a visual style recolours.
#include "foundation/Colors.h"

#include <QFrame>
#include <QString>

namespace kelvara
{

class THeaderPanel : public QFrame
{
    Q_OBJECT
  public:
    // The colours the panel is designed with; the Windows style brings them back.
    static constexpr TColor DesignedColor = 0x00F0F0F0;
    static constexpr TColor DesignedHeaderColor = 0x00E8E8E8;
    static constexpr TColor DesignedBorderColor = 0x00D2D2D2;

    explicit THeaderPanel(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor HeaderLineColor() const { return FHeaderLineColor; }
    void SetHeaderLineColor(TColor Value);
    // The strip's height in pixels, the line under it included.
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int Value);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void SetColorField(TColor &Field, TColor Value);
    void UpdateMargins();

    QString FCaption;
    TColor FColor = DesignedColor;
    TColor FHeaderColor = DesignedHeaderColor;
    TColor FBorderColor = DesignedBorderColor;
    TColor FHeaderLineColor = DesignedBorderColor;
    int FHeaderHeight = 22;
};

} // namespace kelvara
