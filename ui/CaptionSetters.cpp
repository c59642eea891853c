/*
 * Routes each caption setter through one template. The template ignores a null control, calls
 * setTitle for group boxes and setText for everything else, then repaints. The bound-label setters
 * write to the control's label instead. SetGridFont changes a view's font family, and its point
 * size when one is given, in the cells and in the header of tables and trees.
 */
#include "ui/CaptionSetters.h"

#include "components/PngButton.h"
#include "components/ComboBox.h"
#include "components/Common.h"
#include "components/LinkLabel.h"
#include "components/Memo.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <type_traits>

namespace kelvara
{

namespace
{

template <class Control> void SetCaption(Control *control, const QString &text)
{
    // A null control makes every setter do nothing.
    if (!control)
        return;
    // This branch is chosen at compile time: QGroupBox has no setText, so the other branch must
    // never be instantiated for it.
    if constexpr (std::is_base_of_v<QGroupBox, Control>)
        control->setTitle(text);
    else
        control->setText(text);
    control->update();
}

} // namespace

void SetLabelCaption(QLabel *label, const QString &text)
{
    SetCaption(label, text);
}

void SetActionCaption(QAction *action, const QString &text, bool setHint)
{
    if (!action)
        return;
    action->setText(text);
    if (setHint)
        action->setToolTip(text);
}

void SetCheckBoxCaption(QCheckBox *checkBox, const QString &text)
{
    SetCaption(checkBox, text);
}

void SetGroupBoxCaption(QGroupBox *groupBox, const QString &text)
{
    SetCaption(groupBox, text);
}

void SetFlatGroupBoxCaption(QGroupBox *groupBox, const QString &text)
{
    SetCaption(groupBox, text);
}

void SetPngButtonCaption(TQzpPngButton *button, const QString &text)
{
    SetCaption(button, text);
}

void SetPngButtonText(TQzpPngButton *button, const QString &text)
{
    SetCaption(button, text);
}

void SetQzpLabelCaption(TQzpLabel *label, const QString &text)
{
    SetCaption(label, text);
}

void SetLinkLabelCaption(TQzpLinkLabel *label, const QString &text)
{
    SetCaption(label, text);
}

namespace
{

template <class Control> void SetBoundLabelCaption(Control *control, const QString &text)
{
    // Nothing happens when the control is null or has no bound label.
    if (!control || !control->BoundLabel())
        return;
    control->BoundLabel()->SetCaption(text); // resizes and places it
}

} // namespace

void SetComboLabelCaption(TQzpComboBox *comboBox, const QString &text)
{
    SetBoundLabelCaption(comboBox, text);
}

void SetComboLabelCaption(TQzpMemo *memo, const QString &text)
{
    SetBoundLabelCaption(memo, text);
}

void SetGridFont(QAbstractItemView *grid, const QString &fontName, int fontSize)
{
    if (!grid)
        return;
    QFont font = grid->font();
    font.setFamily(fontName);
    // A size of zero or less keeps the grid's current point size and changes only the family.
    if (fontSize > 0)
        font.setPointSize(fontSize);
    grid->setFont(font);
    // Only table and tree views get their header font set here; any other view gets only the cell
    // font.
    if (auto *table = qobject_cast<QTableView *>(grid))
        table->horizontalHeader()->setFont(font);
    else if (auto *tree = qobject_cast<QTreeView *>(grid))
        tree->header()->setFont(font);
}

} // namespace kelvara
