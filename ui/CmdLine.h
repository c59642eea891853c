#pragma once
// The command-line window: the encoder's path, its parameters and the output file of the
// selected grid row, in a read-only memo with a fixed-pitch font. The main window fills it.
#include <QDialog>
#include <QString>

class QAction;
class QPlainTextEdit;

namespace kelvara
{

class TFormCmdLine : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormCmdLine(QWidget *parent = nullptr);

    void SetLang();
    // The three texts as lines 1 to 3, in one update of the memo; a line break inside a text
    // (the parameters' CR LF before "-vn") starts a new line.
    void SetMemoText(const QString &ffmpeg, const QString &Params, const QString &fOut);

    QPlainTextEdit *me = nullptr;
    QAction *actEsc = nullptr;

  public slots:
    void actEscExecute();
};

} // namespace kelvara
