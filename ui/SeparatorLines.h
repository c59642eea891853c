#pragma once
// The thin lines that close the settings panels under the Windows look, where the panels draw
// no border of their own: one pixel high, in the panels' header colour.
#include "foundation/Colors.h"

#include <QWidget>

namespace kelvara
{

class TQZNxFlipPanel;

class TSeparatorLine : public QWidget
{
  public:
    explicit TSeparatorLine(const char *Name, QWidget *Parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

  protected:
    void paintEvent(QPaintEvent *Event) override;

  private:
    TColor FColor = clBtnShadow;
};

// A line named Name at the foot of Panel's body.
TSeparatorLine *AddSeparatorLine(TQZNxFlipPanel &Panel, const char *Name);

} // namespace kelvara
