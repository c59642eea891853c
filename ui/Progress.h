#pragma once
// The progress window: the file being converted, its position, size, bit rate and speed, the
// bar of the current file, and the Abort button of a batch. Its logic (parsing, abort) is the
// engine's TProgressHandler; the window shows what it is told through IProgressView.
#include "components/PngButton.h"
#include "components/Labels.h"
#include "engine/tools/Progress.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace kelvara
{

class TQzpPanel;

// The bar of the current file: 0..100, filled with a vertical gradient whose colours change
// with three levels of the position (below Level1Perc, below Level2Perc, the rest), and the
// percentage written in its middle.
class TProgressLevelBar : public QWidget
{
    Q_OBJECT
  public:
    struct TLevel {
        TColor Color;   // $00BBGGRR, top of the gradient
        TColor ColorTo; // bottom
    };
    struct TColors {
        TColor Background = 0x00F7F7F7;
        TColor Border = 0x00B99D7F;
        TColor PercentFont = 0x00000000;              // the percentage written on the bar
        // Mid-tone fills: 3:1 against the track, the black percentage 4.5:1 on both.
        TLevel Levels[3] = {{0x00D08C1B, 0x00CD8431}, // the blue of a running file
                            {0x00CC8A1A, 0x00C98130},
                            {0x00309330, 0x00378B37}}; // green near the end
        int Level1Perc = 70;
        int Level2Perc = 100;
    };
    // The colours the window was designed with; the Windows style restores them.
    static const TColors DesignedColors;

    explicit TProgressLevelBar(QWidget *parent = nullptr);

    int Position() const { return FPosition; }
    void SetPosition(int value); // clamped to 0..100
    const TColors &Colors() const { return FColors; }
    void SetColors(const TColors &colors);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    int FPosition = 0;
    TColors FColors = DesignedColors;
};

class TFormProgress : public QDialog, public IProgressView
{
    Q_OBJECT
  public:
    // FormCreate. pump: nullptr = QCoreApplication::processEvents (tests count it).
    explicit TFormProgress(QWidget *parent = nullptr, IEventPump *pump = nullptr);

    // The console runner's line handler; whoever creates the window installs it:
    //   ConsoleLineHandler = [f](std::uint32_t id, const QString &l) { f->conev(id, l); };
    void conev(std::uint32_t pID, const QString &OutputLine);

    void SetLang();
    // Section "PROGRESS" of the settings INI (AppParams.IniName), when it exists.
    void LoadSettings();
    // The style's palette onto the bar.
    void SetStyleColors(const QString &StyleName);

    void actAbortExecute();
    // Shown, and never left minimised: a dialog is often listed in no task bar.
    void ShowRestored();
    void tmAbortTimer();
    void actF8Execute();

    TProgressHandler &Handler() { return FHandler; }
    const QString &AppTitle() const { return FAppTitle; } // the last title set
    const QString &StyleName() const { return FStyleName; }

    // IProgressView
    void SetInputFile(const QString &text) override;
    void SetOutputFile(const QString &text) override;
    void SetStatus(const QString &text) override;
    void SetStatusColor(TColor color) override;
    void SetPosition(int percent) override;
    void SetTime(const QString &text) override;
    void SetSize(const QString &text) override;
    void SetBitrate(const QString &text) override;
    void SetSpeed(const QString &text) override;
    void ClearStats() override;
    void SetCaption(const QString &text) override;
    void SetAppTitle(const QString &text) override;
    void SetMainCaption(const QString &text) override;
    void ShowView() override;
    void HideView() override;
    bool ViewVisible() const override;
    void SetAbortText(const QString &text) override;
    bool CloseAfterConversion() const override;

    TQzpPanel *pnMain; // the gradient panel the window stands on
    TQzpLabel *lblStatusDesc, *lblInputFileDesc, *lblOutputFileDesc, *lblTimeDesc, *lblSizeDesc,
        *lblBitrateDesc, *lblSpeedDesc, *lblProgress;
    // lblStatus, lblInputFile and lblOutputFile end a long text in an ellipsis.
    TQzpLabel *lblStatus, *lblInputFile, *lblOutputFile;
    TQzpLabel *lblTime, *lblSize, *lblBitrate, *lblSpeed;
    TProgressLevelBar *pbFile;
    QCheckBox *chCloseAfterConversion;
    TQzpPngButton *btnAbort;
    QAction *actAbort, *actF8;
    QTimer *tmAbort; // the handler's escalation timer

  signals:
    // The application's title and the main window's caption, for the main window to show.
    void AppTitleChanged(const QString &text);
    void MainCaptionChanged(const QString &text);

  protected:
    void closeEvent(QCloseEvent *event) override; // FormClose
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;                       // Esc: closes only when no batch runs

  private:
    void FormClose();
    // The status in the colour asked for, or the nearest one that reads on the panel.
    void ShowStatusColor();
    // A value set; while a line is handled, FLineChanged when it differs from the one shown.
    void SetLineText(TQzpLabel *Label, const QString &Text);
    // A shown value changed: within a line it waits for ShowLine, else it is painted at once.
    void Changed();
    // Paints what the handled line changed, all at once.
    void ShowLine();

    TProgressHandler FHandler;
    bool FHandlingLine = false;
    bool FLineChanged = false;
    QString FAppTitle;
    QString FStyleName;
    QString FCloseAfterText; // the check box's caption before its access letter
    TColor FStatusColor = clWindowText;
    // Where the window stood when it was last hidden: it opens there again.
    std::optional<QPoint> FPlace;
};

} // namespace kelvara
