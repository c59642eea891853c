#pragma once
// An empty widget that holds, in a layout, the room of a combo box's bound label. The label is
// a sibling outside any layout, so without the room the layout would put other controls under
// it. The room follows the label's width, so a new language needs no extra step.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kelvara
{

class TQzpComboBox;

class TBoundLabelRoom : public QWidget
{
    Q_OBJECT

  public:
    // LayoutGap answers the layout's spacing between the room and the combo box: the label's
    // own spacing already holds part of it.
    TBoundLabelRoom(TQzpComboBox *Combo, std::function<int()> LayoutGap, QWidget *Parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    // Held as plain widgets: the label and the combo box send events while they are destroyed,
    // when they are no longer of their own class.
    QPointer<QWidget> FCombo, FLabel;
    std::function<int()> FLayoutGap;
};

} // namespace kelvara
