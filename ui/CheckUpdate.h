#pragma once
// The update check: compares the program's version with the one the product's web site
// publishes in a small INI text and shows the result in a coloured memo. The reply is
// untrusted: it is parsed and shown as plain text, and the download page is never taken
// from it.
#include "engine/tools/VersionCheck.h"
#include "foundation/Colors.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QAction;
class QLabel;
class QNetworkAccessManager;
#include <QNetworkReply>
class QPlainTextEdit;
class QSslConfiguration;
class QTimer;

namespace kelvara
{

class TQzpPanel;
class TQzpPngButton;

// Background and font of the memo in one state (system colours allowed).
struct TStatusColors {
    TColor Background = clBtnFace;
    TColor Font = clWindowText;
};

// The version file of the product's host, and its download page; read at each use so a
// changed host takes effect.
QUrl VersionFileAddress();
QUrl DownloadPageAddress();

class TFormCheckUpdate : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormCheckUpdate(QWidget *parent = nullptr);
    ~TFormCheckUpdate() override;

    void SetLang();
    void SetStyleColors(const QString &StyleName);
    void SetStatusColors(const TStatusColors &Status);
    // StatusNone colours, an empty memo, the download action hidden; a running check ends.
    void ClearStatus();
    // True while a check waits for its answer.
    bool Checking() const { return FReply != nullptr; }

    // Tests point these at a local server and shorten the waits.
    QUrl VersionFileUrl;           // empty: VersionFileAddress()
    int TransferTimeoutMs = 15000; // without any data
    int DeadlineMs = 30000;        // the whole check
    // Tests add their own certificate authority; unset: the system's.
    void SetSslConfiguration(const QSslConfiguration &Config);

    QLabel *lblUserVersionDesc = nullptr, *lblUserVersion = nullptr;
    QLabel *lblLatestVersionDesc = nullptr, *lblLatestVersion = nullptr;
    QPlainTextEdit *me = nullptr;
    TQzpPanel *pnBottom = nullptr;
    TQzpPngButton *btnCheckNow = nullptr, *btnGoToDownloadPage = nullptr, *btnClose = nullptr;
    QAction *actCheckNow = nullptr, *actGoToDownloadPage = nullptr, *actClose = nullptr,
            *actEsc = nullptr;
    QTimer *tmCheckUpdate = nullptr;

    TStatusColors StatusNone, StatusFailed, StatusNoUpdates, StatusUpdateAvailable;

  private:
    // The status colours shown, as given: system colours among them follow a style change.
    TStatusColors FStatusShown;

  public:

  signals:
    // The latest check has shown its answer.
    void checkFinished();

  public slots:
    void tmCheckUpdateTimer();
    void actCheckNowExecute();
    void actGoToDownloadPageExecute();
    void actCloseExecute();
    void actEscExecute();

  protected:
    void closeEvent(QCloseEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

  private:
    void StartDownload(const QUrl &Url);
    void ReadReply();
    void ReplyFinished();
    void ShowResult(const TVersionCheckResult &Result);
    void AbortCheck();
    void SetMemoText(const QString &Text);
    void SetDownloadVisible(bool Visible);

    QNetworkAccessManager *FNet = nullptr;
    QPointer<QNetworkReply> FReply;
    QByteArray FBody;
    bool FLimitReached = false; // our own abort at the limit, apart from Qt's timeout
    bool FDeadlinePassed = false;
    QTimer *FDeadline = nullptr;
    std::unique_ptr<QSslConfiguration> FSsl;
};

} // namespace kelvara
