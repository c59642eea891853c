#pragma once
// The error window: the error log of the batches in an editable memo, which the user can
// clear or save. It is the log's view (AddErrorLogEntry appends to it) and the window the
// batch captions and shows after a batch with failures.
#include "components/PngButton.h"
#include "engine/batch/Batch.h"
#include "engine/PROCS.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QPlainTextEdit;

namespace kelvara
{

class TQzpPanel;

class TFormErrors : public QDialog, public TErrorLogView, public IBatchErrorWindow
{
    Q_OBJECT
  public:
    explicit TFormErrors(QWidget *parent = nullptr);
    ~TFormErrors() override;

    void SetLang();
    void SetStyleColors(const QString &StyleName);

    // The memo's lines: an empty memo has none, a final line break adds none.
    QStringList LogLines() const;
    // What Save writes: UTF-8 with a byte-order mark, every line ended by CR LF.
    static QByteArray LogFileBytes(const QStringList &lines);
    // Writes the memo to fileName (atomically); false when it could not be written.
    bool SaveLogTo(const QString &fileName) const;

    // Asks for the file to save to; empty: cancelled. The default is the save dialog; tests
    // replace it.
    std::function<QString(TFormErrors *)> AskSaveFileName;

    // TErrorLogView
    void AppendLines(const QStringList &lines) override;
    void Clear() override;

    // The window shown over the others (the progress window while it is up); the error
    // window opens above it. Empty or nullptr: none.
    std::function<QWidget *()> FrontWindow;

    // IBatchErrorWindow
    void SetErrorCaption(const QString &caption) override;
    void ShowErrors() override;
    void ShowErrorsModal() override;

    QPlainTextEdit *me = nullptr;
    TQzpPanel *pnBottom = nullptr; // the gradient panel holding the buttons
    TQzpPngButton *btnClearLog = nullptr;
    TQzpPngButton *btnSaveLog = nullptr;
    TQzpPngButton *btnClose = nullptr;
    QAction *actClearLog = nullptr;
    QAction *actSaveLog = nullptr;
    QAction *actClose = nullptr;
    QAction *actEsc = nullptr;

    // The save dialog's settings.
    QString SaveDialogDir;
    QString SaveDialogFileName = QStringLiteral("Kelvara_Errors.log");
    QString SaveDialogFilter;

  protected:
    void showEvent(QShowEvent *event) override;

  public slots:
    void actClearLogExecute();
    void actSaveLogExecute();
    void actCloseExecute();
    void actEscExecute();

  private:
    // The log's lines shown from their start, the newest entry in sight.
    void ScrollToLineStarts();

    QString DefaultAskSaveFileName();
    void TakeFrontOwner();
};

} // namespace kelvara
