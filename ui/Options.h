#pragma once
// The options window: the language, the visual style, the file grid's font, row height and
// options, the open-on-icon-click option, the analysis mode, chapter splitting and the desktop
// launcher. It stores nothing itself: every control mirrors a value of the main window's file
// grid or of AppParams, and a change takes effect at once on every window.
#include "engine/Types.h"

#include <QDialog>
#include <QSpinBox>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace kelvara
{

class TFormMain;
class THeaderPanel;
class TListEscape;
class TQzpPanel;
class TQzpPngButton;

// The analysis list's items, 0 Full, 1 Quick, 2 None, against the enum's faNone, faQuick,
// faFull. No item (or one out of range) is faNone.
TFileAnalysis FileAnalysisOfItem(int Index);
int ItemOfFileAnalysis(TFileAnalysis Mode);
// The font list holds the installed families. The entry it shows for the grid's font: the
// saved family where it is installed, else the family the system draws it with (a Windows
// name it substitutes); -1 when neither is listed.
int FileListFontIndex(const QStringList &Installed, const QString &Family, const QString &Drawn);
// A family's own name: without the maker tag the font database adds where two makers share a
// name ("Nimbus Sans [urw]"), which it also gives as the family a font is drawn with.
QString FontFamilyName(const QString &Family);
// The installed families as the list shows them: each once under its own name, without the
// database's generic names (Monospace, Sans Serif, Serif), which are no families.
QStringList FontListFamilies(const QStringList &Families);

// An edit with its up-down: a value is applied only by a step (the arrows, the arrow keys,
// the wheel), taken from the text as it stands then. A number typed alone changes nothing.
class TUpDownSpinBox : public QSpinBox
{
    Q_OBJECT
  public:
    using QSpinBox::QSpinBox;
    void stepBy(int Steps) override;

  Q_SIGNALS:
    // The up-down's click, with the position it reached.
    void stepped(int Position);
};

class TFormOptions : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormOptions(TFormMain &Main);
    ~TFormOptions() override;

    void InitControls();
    void InitCbLanguage();
    void InitCbVisualStyles();
    void SetLang();
    void SetStyleColors(const QString &StyleName);
    void SetButtonsStyle();

    // The handlers.
    void cbLanguageChange();
    void cbVisualStylesChange();
    void cbFileListFontSelect(const QString &Family);
    void udFileListFontSizeClick(int Position);
    void udFileListRowHeightClick(int Position);
    void cbFileListFileAnalysisChange();
    void btnCreateShortcutOnDesktopClick();
    // Esc: the window closes, unless the key is for one of its open lists.
    void actEscExecute();

    // Shows a failure; tests replace it.
    std::function<void(TFormOptions *, const QString &)> ShowMessage;

    QGroupBox *gbLanguage = nullptr;
    QComboBox *cbLanguage = nullptr;
    QLabel *lblVisualStyle = nullptr;
    QComboBox *cbVisualStyles = nullptr;
    TQzpPngButton *btnCreateShortcutOnDesktop = nullptr;
    THeaderPanel *pnFileList = nullptr;
    QLabel *lblFileListFontName = nullptr, *lblFileListFontSize = nullptr,
           *lblFileListRowHeight = nullptr, *lblFileListAnalysis = nullptr;
    QComboBox *cbFileListFont = nullptr;
    TUpDownSpinBox *edFileListFontSize = nullptr, *edFileListRowHeight = nullptr;
    QCheckBox *chFileListAllowRowMoving = nullptr, *chFileListAllowColumnMoving = nullptr,
              *chFileListGridLines = nullptr, *chFileListFooter = nullptr,
              *chFileListRowIndicator = nullptr, *chFileListIconClickOpen = nullptr,
              *chSplitChapters = nullptr;
    QComboBox *cbFileListFileAnalysis = nullptr;
    TQzpPanel *pnBottom = nullptr;
    TQzpPngButton *btnOK = nullptr;
    QAction *actClose = nullptr, *actEsc = nullptr;

  protected:
    void showEvent(QShowEvent *Event) override;
    bool event(QEvent *Event) override;

  private:
    void BuildWindow();
    void ConnectHandlers();
    // A check box's change: the grid option or AppParams field it mirrors.
    void CheckBoxClick(QCheckBox *Box, bool Checked);

    TFormMain &FMain;
    TListEscape *FListEscape = nullptr;
};

} // namespace kelvara
