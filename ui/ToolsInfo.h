#pragma once
// The tools window: the tools report (which encoder, player, prober and media library the
// program really uses, with their checksums and versions) in a read-only memo, so that a user
// can read or copy it.
#include <QDialog>
#include <QString>

class QAction;
class QPlainTextEdit;

namespace kelvara
{

class TQzpPanel;
class TQzpPngButton;

class TFormToolsInfo : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormToolsInfo(QWidget *parent = nullptr);
    ~TFormToolsInfo() override;

    void SetLang();
    // Follows AppParams.StyleName: a style change reaches the window before its own call.
    void SetStyleColors(const QString &StyleName);
    // The button whose look the close button copies under the Windows style (the main
    // window's template button); none keeps the button's own look.
    void SetTemplateButton(const TQzpPngButton *Button);

    // Replaces the memo's text with the report and shows the window (not modal).
    void ShowReport(const QString &Report);

    QPlainTextEdit *me = nullptr;
    TQzpPanel *pnBottom = nullptr;
    TQzpPngButton *btnClose = nullptr;
    QAction *actClose = nullptr;
    QAction *actEsc = nullptr;
    QAction *actSelectAll = nullptr;

  public slots:
    void actCloseExecute();
    void actEscExecute();
    void actSelectAllExecute();

  private:
    const TQzpPngButton *FTemplateButton = nullptr;
};

} // namespace kelvara
