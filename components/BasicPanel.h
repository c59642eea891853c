#pragma once
// The basic panel: the gradient panel's background, borders and events without its lists of
// decorations. Its wheel events are the platform's (no second notification). The main
// window's settings column stands on it.
// Its appearance, painting and events are the gradient panel's own, shared through the
// panels' common classes.
#include "components/Panel.h"

namespace kelvara
{

using TQzpBasicPanelAppearance = TQzpPanelAppearance;
using TQzpBasicPanelBorders = TQzpPanelBorders;
using TQzpBasicPanelBorder = TQzpPanelBorder;

class TQzpBasicPanel : public TQzpCustomPanel
{
    Q_OBJECT
  public:
    explicit TQzpBasicPanel(QWidget *Parent = nullptr);
    ~TQzpBasicPanel() override;
};

} // namespace kelvara
