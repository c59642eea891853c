#pragma once
// Caption setters used by every window's language method, one per kind of control, so a
// changed language shows at once; and the grid's font. The component pack's own controls
// get their setters beside them.
#include <QString>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QAbstractItemView;
class QTableView;

namespace kelvara
{

class TQzpPngButton;
class TQzpComboBox;
class TQzpLabel;
class TQzpLinkLabel;
class TQzpMemo;

void SetLabelCaption(QLabel *label, const QString &text);
// With setHint the tool tip becomes the same text.
void SetActionCaption(QAction *action, const QString &text, bool setHint = false);
void SetCheckBoxCaption(QCheckBox *checkBox, const QString &text);
void SetGroupBoxCaption(QGroupBox *groupBox, const QString &text);
// A flat group box is a QGroupBox with its flat look.
void SetFlatGroupBoxCaption(QGroupBox *groupBox, const QString &text);
// The PNG button's caption; both names are in use by the windows.
void SetPngButtonCaption(TQzpPngButton *button, const QString &text);
void SetPngButtonText(TQzpPngButton *button, const QString &text);

void SetQzpLabelCaption(TQzpLabel *label, const QString &text);
void SetLinkLabelCaption(TQzpLinkLabel *label, const QString &text);
// The bound label's text; the label takes its new size and its place beside the control.
void SetComboLabelCaption(TQzpComboBox *comboBox, const QString &text);
void SetComboLabelCaption(TQzpMemo *memo, const QString &text);

// The grid's cells and column headers get the font (tables and trees).
void SetGridFont(QAbstractItemView *grid, const QString &fontName, int fontSize);

} // namespace kelvara
