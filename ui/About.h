#pragma once
// The About window: one markup label whose text is a template with placeholders for the
// program's name, version, date, licence, maker, home page and donation text, the versions of
// the encoder and the media library in use, and the credits of the libraries this build uses.
#include "engine/analysis/Analysis.h"

#include <QDialog>
#include <QKeySequence>
#include <QMap>
#include <QString>

class QAction;

namespace kelvara
{

class TVwHTMLText2;

// The versions of the encoder and the media library the window shows.
struct TAboutToolVersions {
    QString FFmpeg;
    QString MediaInfo;
};
// The builds the program expects (ToolSettings).
TAboutToolVersions ExpectedToolVersions();
// The versions the tools in use report: the encoder (AppParams.ffmpeg) answering "-version",
// the media library (AppParams.MediaInfoDll) its own version; the expected build where a tool
// reports none. run starts the encoder (the console runner when empty).
TAboutToolVersions FoundToolVersions(const TToolRunner &run = {});

// The template as designed, with CR LF line ends.
QString AboutTemplate();
// The placeholders' values (names upper case, without the percent signs). Values that go into
// text position are escaped for the markup; the link targets are fully percent-encoded.
QMap<QString, QString> AboutValues(const TAboutToolVersions &Versions = ExpectedToolVersions());
// One pass over Template: each placeholder (case ignored) is replaced at its first occurrence,
// "%APP_URL%" at every occurrence; replaced text is never read again, and an unknown or
// already used name stays as it is.
QString FillPlaceholders(const QString &Template, const QMap<QString, QString> &Values);

class TFormAbout : public QDialog
{
    Q_OBJECT
  public:
    // CloseKey: the key that opens the window (the main window's About action) closes it too.
    explicit TFormAbout(QWidget *parent = nullptr, const QKeySequence &CloseKey = {});

    void SetLang();
    void FillAboutText();
    // The window keeps its own colours under every style.
    void SetStyleColors(const QString &StyleName);

    TVwHTMLText2 *htt = nullptr;
    QString httText; // the template; the label holds the filled copy
    QAction *actClose = nullptr, *actEsc = nullptr;

  public slots:
    void actCloseExecute();
    void actEscExecute();

  protected:
    // The versions are looked up whenever the window opens: the tools may have changed.
    void showEvent(QShowEvent *Event) override;

  private:
    void FitHeight();
    TAboutToolVersions FVersions = ExpectedToolVersions();
};

} // namespace kelvara
