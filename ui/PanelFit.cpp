#include "ui/PanelFit.h"

#include "components/FlipPanel.h"

#include <QEvent>
#include <QLayout>

namespace kelvara
{

namespace
{

class TPanelFitter : public QObject
{
  public:
    TPanelFitter(TQZNxFlipPanel &Panel, std::function<void()> Changed)
        : QObject(&Panel), FPanel(Panel), FChanged(std::move(Changed))
    {
        Panel.Body()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::LayoutRequest) {
            FitFlipPanelHeight(FPanel);
            if (FChanged)
                FChanged();
        }
        return false;
    }

  private:
    TQZNxFlipPanel &FPanel;
    std::function<void()> FChanged;
};

} // namespace

void FitFlipPanelHeight(TQZNxFlipPanel &Panel)
{
    if (QLayout *body = Panel.Body()->layout())
        body->activate(); // a changed text's hint is only known once the layout is redone
    const int full = Panel.HeaderHeight() + Panel.Body()->sizeHint().height() +
                     Panel.InnerMargins().Top + Panel.InnerMargins().Bottom +
                     2 * Panel.BorderWidth();
    if (Panel.Expanded())
        Panel.SetHeight(full);
    Panel.SetFullHeight(full);
}

void KeepFlipPanelFitted(TQZNxFlipPanel &Panel, std::function<void()> Changed)
{
    FitFlipPanelHeight(Panel);
    new TPanelFitter(Panel, std::move(Changed));
}

} // namespace kelvara
