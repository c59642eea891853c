#pragma once
// The footer row under the file grid: one caption per shown column, kept under its header
// section as columns are resized, moved and scrolled.
#include "foundation/Colors.h"
#include "ui/FileGridColumns.h"

#include <QString>
#include <QWidget>
#include <array>

class QTableView;

namespace kelvara
{

class TGridFooter : public QWidget
{
  public:
    TGridFooter(QTableView *view, QWidget *parent);
    std::array<QString, GridColumnCount> Texts;
    // Set by the visual style; clNone draws no separators and no border.
    TColor Color = clBtnFace;
    TColor SplitterColor = clNone;
    TColor BorderColor = clNone;
    TColor NumberColor = clNone;

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QTableView *FView;
};

} // namespace kelvara
