/*
 * Keeps the disabled ground of a combo box and a memo equal to the application palette's disabled
 * Base colour. Each Keep function applies the colour at once. It then attaches a TOnPaletteChange
 * filter, owned by the widget, that applies it again on every palette change.
 */
#include "ui/DisabledGround.h"

#include "components/ComboBox.h"
#include "components/Memo.h"

#include <QApplication>
#include <QEvent>
#include <functional>

namespace kelvara
{

namespace
{

// Read from the application palette rather than the widget's, so the widget's own colours never
// feed back into the value.
TColor StyleDisabledGround()
{
    return ToTColor(QApplication::palette().color(QPalette::Disabled, QPalette::Base));
}

// Runs Apply on each palette change of Watched (a style switch reaches it so).
class TOnPaletteChange : public QObject
{
  public:
    TOnPaletteChange(QWidget &Watched, std::function<void()> Apply)
        : QObject(&Watched), FApply(std::move(Apply))
    {
        Watched.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::ApplicationPaletteChange ||
            Event->type() == QEvent::PaletteChange)
            FApply();
        // Always false: the palette event still reaches the widget itself.
        return false;
    }

  private:
    std::function<void()> FApply;
};

} // namespace

void KeepStyleDisabledGround(TQzpComboBox &Combo)
{
    const auto apply = [&Combo] {
        const TColor ground = StyleDisabledGround();
        Combo.SetColorDisabled(ground);
        // A combo that is already disabled is recoloured only when its colour differs from the new
        // ground.
        if (!Combo.isEnabled() && Combo.Color() != ground)
            Combo.SetColor(ground);
    };
    apply();
    // The filter is a child of Combo and is deleted with it, so the lambda's reference to Combo is
    // valid for as long as the filter runs.
    new TOnPaletteChange(Combo, apply);
}

void KeepStyleDisabledGround(TQzpMemo &Memo)
{
    const auto apply = [&Memo] {
        if (Memo.Appearance().DisabledBgColor() != StyleDisabledGround())
            Memo.Appearance().SetDisabledBgColor(StyleDisabledGround());
    };
    apply();
    new TOnPaletteChange(Memo, apply);
}

} // namespace kelvara
