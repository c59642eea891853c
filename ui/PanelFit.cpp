#include "ui/PanelFit.h"

#include "components/FlipPanel.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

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

int FullHeight(TQZNxFlipPanel &Panel)
{
    if (QLayout *body = Panel.Body()->layout())
        body->activate(); // a changed text's hint is only known once the layout is redone
    return Panel.HeaderHeight() + Panel.Body()->sizeHint().height() + Panel.InnerMargins().Top +
           Panel.InnerMargins().Bottom + 2 * Panel.BorderWidth();
}

// Limits an open panel to the room its column leaves below the control above it, once the
// change that moved either (a resize, opening the panel, a refit) is done.
class TPanelWithin : public QObject
{
  public:
    TPanelWithin(TQZNxFlipPanel &Panel, QWidget &Area, const QWidget &Above)
        : QObject(&Panel), FPanel(Panel), FArea(Area), FAbove(Above)
    {
        Area.installEventFilter(this);
        Panel.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Resize && !FPending) {
            FPending = true;
            QMetaObject::invokeMethod(
                this, [this] { Fit(); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void Fit()
    {
        FPending = false;
        if (!FPanel.Expanded())
            return;
        // A body that scrolls is as high as its fields, and its bar for the width below them
        // where the column is narrower than they; it scrolls down only where it has less.
        auto *scroll =
            FPanel.Body()->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        int full = FullHeight(FPanel);
        if (scroll && scroll->widget() &&
            scroll->widget()->minimumSizeHint().width() > scroll->width())
            full += scroll->horizontalScrollBar()->sizeHint().height();
        FPanel.SetFullHeight(full);
        const QLayout *column = FArea.layout();
        const int spacing = column ? std::max(0, column->spacing()) : 0;
        const QMargins m = column ? column->contentsMargins() : QMargins();
        const int room =
            FArea.height() - m.top() - m.bottom() - spacing - FAbove.minimumSizeHint().height();
        const int least = FPanel.HeaderHeight() + FPanel.InnerMargins().Top;
        const int height = std::min(full, std::max(room, least));
        if (scroll)
            scroll->setVerticalScrollBarPolicy(height < full ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
        if (FPanel.Height() != height)
            FPanel.SetHeight(height);
    }

    TQZNxFlipPanel &FPanel;
    QWidget &FArea;
    const QWidget &FAbove;
    bool FPending = false;
};

} // namespace

void FitFlipPanelHeight(TQZNxFlipPanel &Panel)
{
    const int full = FullHeight(Panel);
    if (Panel.Expanded())
        Panel.SetHeight(full);
    Panel.SetFullHeight(full);
}

void KeepFlipPanelFitted(TQZNxFlipPanel &Panel, std::function<void()> Changed)
{
    FitFlipPanelHeight(Panel);
    new TPanelFitter(Panel, std::move(Changed));
}

void KeepFlipPanelWithin(TQZNxFlipPanel &Panel, QWidget &Area, const QWidget &Above)
{
    new TPanelWithin(Panel, Area, Above);
}

} // namespace kelvara
