/*
 * Runs an update check in a non-modal dialog that stays on top. actCheckNowExecute, called
 * directly or from the one-second single-shot timer, resets the display, and StartDownload issues
 * one GET for the version file. The first address and every redirect must pass
 * IsAllowedVersionAddress. ReadReply collects the body up to kVersionReplyLimit. ReplyFinished
 * packs the status, body and flags into a TVersionReply for EvaluateVersionReply, and ShowResult
 * turns the verdict into memo text, colours and the download button. FReply marks the one live
 * request: every reply handler does nothing unless its reply is still FReply. Closing, hiding and
 * destruction all abort the check.
 */
#include "ui/CheckUpdate.h"

#include "components/Canvas.h"
#include "components/ComboBox.h"
#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/Types.h"
#include "platform/Shell.h"
#include "ui/CaptionSetters.h"
#include "ui/Glyphs.h"
#include "ui/ReadOnlyLook.h"
#include "ui/StyleAppliers.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QSslConfiguration>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvara
{

namespace
{

// The environment's proxy for every host but a literal loopback address.
class TProxyFactory : public QNetworkProxyFactory
{
  public:
    // Both the peer host name and the URL's host are tested, so a loopback target is caught
    // whichever one the query fills in.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &Query) override
    {
        if (IsLoopbackHost(Query.peerHostName()) || IsLoopbackHost(Query.url().host()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(Query);
    }
};

QLabel *plainLabel(QWidget *Parent, const char *Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(QLatin1String(Name));
    label->setTextFormat(Qt::PlainText); // server text never becomes rich text
    return label;
}

} // namespace

// The address is built from parts, so ProductHost is always the host and the path stays fixed.
QUrl VersionFileAddress()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(AppStrings.ProductHost);
    url.setPath(QStringLiteral("/version.ini"));
    return url;
}

QUrl DownloadPageAddress()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(AppStrings.ProductHost);
    url.setPath(QStringLiteral("/download/"));
    return url;
}

TFormCheckUpdate::TFormCheckUpdate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormCheckUpdate"));
    setWindowIcon(ProgramGlyphIcon(TGlyphKind::Program)); // no owner lends it the icon
    setModal(false);
    setWindowTitle(QStringLiteral("Check for updates"));

    lblUserVersionDesc = plainLabel(this, "lblUserVersionDesc");
    lblUserVersion = plainLabel(this, "lblUserVersion");
    lblLatestVersionDesc = plainLabel(this, "lblLatestVersionDesc");
    lblLatestVersion = plainLabel(this, "lblLatestVersion");
    for (QLabel *l : {lblUserVersion, lblLatestVersion}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // The latest-version label stays empty until a reply names a version.
    lblUserVersion->setText(QLatin1String(kProgramVersion));
    lblLatestVersion->clear();

    me = new QPlainTextEdit(this);
    me->setObjectName(QStringLiteral("me"));
    me->setReadOnly(true);
    KeepReadOnlyLook(me);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long lines wrap
    me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    me->document()->setDocumentMargin(6);
    me->clear();
    // Without a configured monospace family the memo keeps its inherited font; a size of zero or
    // less keeps the family's default size.
    if (!AppParams.MonospaceFont.Name.isEmpty()) {
        QFont f(AppParams.MonospaceFont.Name);
        if (AppParams.MonospaceFont.Size > 0)
            f.setPointSize(AppParams.MonospaceFont.Size);
        f.setStyleHint(QFont::Monospace);
        me->setFont(f);
    }

    pnBottom = new TQzpPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));

    actCheckNow = new QAction(this);
    actGoToDownloadPage = new QAction(this);
    actClose = new QAction(this);
    actEsc = new QAction(this);
    // An action's shortcut fires only once the action is added to a widget; the window context
    // makes Escape work wherever the focus is in the dialog.
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actEsc->setShortcutContext(Qt::WindowShortcut);
    addAction(actEsc);
    const std::pair<QAction *, const char *> names[] = {
        {actCheckNow, "actCheckNow"},
        {actGoToDownloadPage, "actGoToDownloadPage"},
        {actClose, "actClose"},
        {actEsc, "actEsc"}};
    for (const auto &[a, name] : names)
        a->setObjectName(QLatin1String(name));
    connect(actCheckNow, &QAction::triggered, this, &TFormCheckUpdate::actCheckNowExecute);
    connect(actGoToDownloadPage, &QAction::triggered, this,
            &TFormCheckUpdate::actGoToDownloadPageExecute);
    connect(actClose, &QAction::triggered, this, &TFormCheckUpdate::actCloseExecute);
    connect(actEsc, &QAction::triggered, this, &TFormCheckUpdate::actEscExecute);

    btnCheckNow = new TQzpPngButton(pnBottom);
    btnGoToDownloadPage = new TQzpPngButton(pnBottom);
    btnClose = new TQzpPngButton(pnBottom);
    const std::tuple<TQzpPngButton *, QAction *, const char *> buttons[] = {
        {btnCheckNow, actCheckNow, "btnCheckNow"},
        {btnGoToDownloadPage, actGoToDownloadPage, "btnGoToDownloadPage"},
        {btnClose, actClose, "btnClose"}};
    for (const auto &[b, a, name] : buttons) {
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->SetAction(a);
        SetPngButtonFonts(b, QStringLiteral("Segoe UI"), 8);
    }
    auto *row = new QHBoxLayout(pnBottom);
    row->addWidget(btnCheckNow);
    row->addWidget(btnGoToDownloadPage);
    row->addStretch(1);
    row->addWidget(btnClose);

    auto *versions = new QGridLayout;
    versions->setContentsMargins(10, 10, 10, 4);
    versions->setHorizontalSpacing(8);
    versions->addWidget(lblUserVersionDesc, 0, 0);
    versions->addWidget(lblUserVersion, 0, 1);
    versions->addWidget(lblLatestVersionDesc, 1, 0);
    versions->addWidget(lblLatestVersion, 1, 1);
    versions->setColumnStretch(1, 1);
    auto *memoBox = new QVBoxLayout;
    memoBox->setContentsMargins(10, 4, 10, 10);
    memoBox->addWidget(me);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(versions);
    layout->addLayout(memoBox, 1);
    layout->addWidget(pnBottom);

    tmCheckUpdate = new QTimer(this);
    tmCheckUpdate->setObjectName(QStringLiteral("tmCheckUpdate"));
    // The timer is single-shot, so each start gives at most one automatic check, one second later.
    tmCheckUpdate->setInterval(1000);
    tmCheckUpdate->setSingleShot(true);
    connect(tmCheckUpdate, &QTimer::timeout, this, &TFormCheckUpdate::tmCheckUpdateTimer);
    FDeadline = new QTimer(this);
    FDeadline->setSingleShot(true);
    // This is the overall deadline. The flag marks the reply as not reached, and the abort makes
    // the reply emit finished, so ReplyFinished still runs once and reports no answer.
    connect(FDeadline, &QTimer::timeout, this, [this] {
        FDeadlinePassed = true;
        if (FReply)
            FReply->abort();
    });

    FNet = new QNetworkAccessManager(this);
    FNet->setProxyFactory(new TProxyFactory); // the manager owns it

    // The download button is shown only after an UpdateAvailable verdict.
    SetDownloadVisible(false);
    SetLang();
    // The failure and update colours must be set before SetStatusColors and SetStyleColors read
    // the status values.
    StatusFailed = {RGBToColor(250, 218, 218), RGBToColor(79, 11, 11)};
    StatusUpdateAvailable = {RGBToColor(230, 240, 227), RGBToColor(29, 47, 26)};
    SetStatusColors(StatusNone);
    SetStyleColors(AppParams.StyleName);
    setFixedSize(460, 300);
}

TFormCheckUpdate::~TFormCheckUpdate()
{
    AbortCheck();
}

void TFormCheckUpdate::SetSslConfiguration(const QSslConfiguration &Config)
{
    // A copy is kept and applied to every later request; without one, requests use Qt's default
    // SSL configuration.
    FSsl = std::make_unique<QSslConfiguration>(Config);
}

void TFormCheckUpdate::SetLang()
{
    const TCheckUpdateModuleStrings &s = AppStrings.CheckUpdate;
    setWindowTitle(s.Caption);
    SetActionCaption(actClose, s.actClose, true);
    // The descriptions; the version labels keep their values.
    lblUserVersionDesc->setText(s.lblUserVersion);
    lblLatestVersionDesc->setText(s.lblLatestVersion);
    SetActionCaption(actCheckNow, s.CheckNow);
    SetActionCaption(actGoToDownloadPage, s.btnDownload);
    actGoToDownloadPage->setToolTip(s.GoToDownloadPage);
}

void TFormCheckUpdate::SetStyleColors(const QString &StyleName)
{
    // The buttons take the style's look (the main window's designed one under Windows). Under
    // Windows the memo is flat and borderless and the bottom panel shows its top border.
    SetWindowButtonsStyle({btnCheckNow, btnGoToDownloadPage, btnClose}, StyleName);
    const bool windowsStyle = IsWindowsStyle(StyleName);
    me->setFrameShape(windowsStyle ? QFrame::NoFrame : QFrame::Box);
    pnBottom->Appearance().SetDrawBorder(windowsStyle);
    // Reapplies the status now shown, so the memo keeps its status colours under the new frame
    // style.
    SetStatusColors(FStatusShown);
}

void TFormCheckUpdate::SetStatusColors(const TStatusColors &Status)
{
    FStatusShown = Status;
    SetEditColors(me, ColorToRGB(Status.Background), ColorToRGB(Status.Font));
}

void TFormCheckUpdate::SetMemoText(const QString &Text)
{
    QString t = Text;
    // Language strings may carry CR LF; only LF is kept as the line break.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    me->setPlainText(t);
}

void TFormCheckUpdate::SetDownloadVisible(bool Visible)
{
    actGoToDownloadPage->setVisible(Visible);
    btnGoToDownloadPage->setVisible(Visible);
}

void TFormCheckUpdate::ClearStatus()
{
    // Unlike actCheckNowExecute, this leaves lblLatestVersion as it is.
    AbortCheck();
    SetStatusColors(StatusNone);
    me->clear();
    SetDownloadVisible(false);
    actCheckNow->setEnabled(true);
}

void TFormCheckUpdate::AbortCheck()
{
    // Stopping the deadline keeps a timeout left from this request from firing during the next
    // one.
    FDeadline->stop();
    if (QNetworkReply *reply = FReply.data()) {
        FReply = nullptr; // first: the abort's own finished signal is then stale
        // Disconnecting this dialog drops the redirect, readyRead and finished handlers before the
        // abort can emit them.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Any partial body is dropped, so the next request starts from zero bytes.
    FBody.clear();
}

void TFormCheckUpdate::tmCheckUpdateTimer()
{
    tmCheckUpdate->stop();
    actCheckNowExecute();
}

void TFormCheckUpdate::actCheckNowExecute()
{
    tmCheckUpdate->stop(); // a click before the timer: one check, one answer
    AbortCheck();
    me->clear();
    SetStatusColors(StatusNone);
    actCheckNow->setEnabled(false);
    SetDownloadVisible(false);
    lblLatestVersion->clear();
    SetMemoText(FormatLangStr(AppStrings.CheckUpdate.CheckingUpdates, QString()));
    // VersionFileUrl, when set, replaces the built address; either address goes through the same
    // check in StartDownload.
    StartDownload(VersionFileUrl.isEmpty() ? VersionFileAddress() : VersionFileUrl);
}

void TFormCheckUpdate::StartDownload(const QUrl &Url)
{
    // A refused address never reaches the network. ShowResult gets a default result, which also
    // enables the check action again and emits checkFinished.
    if (!IsAllowedVersionAddress(Url)) {
        ShowResult({});
        return;
    }
    FBody.clear();
    // Both flags belong to one request; a FDeadlinePassed left from the last check would otherwise
    // mark this reply as not reached.
    FLimitReached = FDeadlinePassed = false;
    QNetworkRequest request(Url);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // With this policy Qt follows a redirect only after redirectAllowed is emitted; without that
    // emit the redirect is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // TransferTimeoutMs limits a stall with no data; DeadlineMs, started below, limits the whole
    // exchange.
    request.setTransferTimeout(TransferTimeoutMs);
    if (FSsl)
        request.setSslConfiguration(*FSsl);
    QNetworkReply *reply = FNet->get(request);
    FReply = reply;
    // A redirect must follow the same address rule as the first request.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &Target) {
        // This identity test, repeated in every handler, ignores a reply that a new check or
        // AbortCheck has already replaced.
        if (reply != FReply)
            return;
        // The target is resolved against the reply's current URL, so a relative redirect is
        // checked as a full address.
        if (IsAllowedVersionAddress(reply->url().resolved(Target)))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == FReply)
            ReadReply();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == FReply)
            ReplyFinished();
    });
    // The deadline counts from the moment the request is issued, and ReplyFinished or AbortCheck
    // stops it.
    FDeadline->start(DeadlineMs);
}

void TFormCheckUpdate::ReadReply()
{
    if (!FReply || FLimitReached)
        return;
    // Only what still fits is read: with a limit of 100 and 90 bytes already held, at most 10 more
    // are taken, so the body never exceeds the limit.
    FBody += FReply->read(kVersionReplyLimit - FBody.size());
    if (FBody.size() >= kVersionReplyLimit) {
        FLimitReached = true;
        FReply->abort(); // its finished signal completes the check
    }
}

void TFormCheckUpdate::ReplyFinished()
{
    // The reply is taken before FReply is cleared, because ReadReply reads only while FReply is
    // set; this last call collects any bytes still buffered.
    QNetworkReply *reply = FReply.data();
    ReadReply();
    FReply = nullptr;
    FDeadline->stop();
    TVersionReply r;
    // This is 0 when no HTTP status arrived, for example when the connection was refused.
    r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.Body = FBody;
    r.CutAtLimit = FLimitReached;
    // An HTTP error still counts as reaching the server. A 404 sets an error but makes httpError
    // true, so Reached is true; a connection failure has status 0 and is not reached.
    const bool httpError = r.Status >= 300 && reply->error() != QNetworkReply::NoError &&
                           reply->error() != QNetworkReply::OperationCanceledError;
    // Our own abort at the limit is a complete answer; Qt's timeout, the deadline and a
    // refused redirect are no answer at all.
    r.Reached = !FDeadlinePassed &&
                (FLimitReached || reply->error() == QNetworkReply::NoError || httpError);
    reply->deleteLater();
    FBody.clear();
    // FReply is already cleared, so a new check started from checkFinished inside ShowResult does
    // not see this reply.
    ShowResult(EvaluateVersionReply(r));
}

void TFormCheckUpdate::ShowResult(const TVersionCheckResult &Result)
{
    const TCheckUpdateModuleStrings &s = AppStrings.CheckUpdate;
    // An empty version leaves the label as it is; actCheckNowExecute has already cleared it for
    // this check.
    if (!Result.LastVersion.isEmpty())
        lblLatestVersion->setText(Result.LastVersion);
    switch (Result.Verdict) {
    case TUpdateVerdict::ConnectionFailed:
        SetMemoText(FormatLangStr(s.ConnectionFailed, QString()));
        SetStatusColors(StatusFailed);
        break;
    case TUpdateVerdict::CannotCheck:
        SetMemoText(FormatLangStr(s.CannotCheck, QString()));
        SetStatusColors(StatusFailed);
        break;
    case TUpdateVerdict::NoUpdates:
        SetMemoText(FormatLangStr(s.NoUpdates, QString()));
        SetStatusColors(StatusNoUpdates);
        break;
    case TUpdateVerdict::UpdateAvailable:
        // Only this verdict shows the download button; the two appended lines are fixed English
        // text that SetLang does not translate.
        SetMemoText(FormatLangStr(s.UpdatesAvailable, QString()) + QStringLiteral("\n\n") +
                    QStringLiteral("Latest version: ") + Result.LastVersion +
                    QStringLiteral("\nRelease date: ") + Result.ReleaseDate);
        SetStatusColors(StatusUpdateAvailable);
        SetDownloadVisible(true);
        break;
    }
    // Every verdict, and a refused address too, enables the check action again and emits
    // checkFinished.
    actCheckNow->setEnabled(true);
    emit checkFinished();
}

void TFormCheckUpdate::actGoToDownloadPageExecute()
{
    // The page of our own host, whatever the reply said.
    platform::OpenWebAddress(DownloadPageAddress().toString());
}

void TFormCheckUpdate::actCloseExecute()
{
    close();
}

void TFormCheckUpdate::actEscExecute()
{
    close();
}

void TFormCheckUpdate::closeEvent(QCloseEvent *Event)
{
    tmCheckUpdate->stop();
    // Closing with close() sends a hide event as well, so AbortCheck can run twice. With no reply
    // it only stops the deadline and clears the body.
    AbortCheck();
    actCheckNow->setEnabled(true);
    QDialog::closeEvent(Event);
}

void TFormCheckUpdate::hideEvent(QHideEvent *Event)
{
    tmCheckUpdate->stop();
    // Hiding without closing also aborts, so a hidden dialog never finishes a check in the
    // background.
    AbortCheck();
    actCheckNow->setEnabled(true);
    QDialog::hideEvent(Event);
}

} // namespace kelvara
