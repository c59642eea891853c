/*
 * Constructs the basic panel; every behaviour comes from TQzpCustomPanel.
 */
#include "components/BasicPanel.h"

namespace kelvara
{

TQzpBasicPanel::TQzpBasicPanel(QWidget *Parent) : TQzpCustomPanel(Parent) {}

TQzpBasicPanel::~TQzpBasicPanel() = default;

} // namespace kelvara
