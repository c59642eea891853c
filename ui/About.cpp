/*
 * Builds the About dialog and fills its text. AboutTemplate reads the text resource with CRLF line
 * ends. AboutValues gathers the values for its %NAME% placeholders: program details, escaped
 * credits read from an ini resource, percent-encoded link targets and the tool versions.
 * FillPlaceholders merges the two. The dialog keeps the template in httText and refills its HTML
 * view when it is built, on SetLang and on every show, where showEvent first asks the tools for
 * their versions. After each fill, FitHeight makes the fixed-size window taller when the text
 * needs more room than the design gives it.
 */
#include "ui/About.h"

#include "components/HTMLText2.h"
#include "components/HTMLText2Tokens.h"
#include "engine/AppStrings.h"
#include "engine/analysis/MediaInfoLib.h"
#include "engine/tags/Metadata.h"
#include "engine/tools/ToolPaths.h"
#include "engine/analysis/ToolsReport.h"
#include "engine/Types.h"
#include "foundation/MemIniFile.h"
#include "foundation/TextFile.h"
#include "ui/Glyphs.h"
#include "ui/MainCommands.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <taglib/taglib.h>
#include <zlib.h>

namespace kelvara
{

namespace
{

// The window's designed size in pixels, and the margin kept around the HTML view on every side.
constexpr int kClientWidth = 698, kClientHeight = 589, kMargin = 3;

QString resourceText(const QString &Name)
{
    QFile f(Name);
    // A resource that is missing or cannot be read gives an empty string, so the window then shows
    // empty or unfilled text instead of failing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DecodeText(f.readAll());
}

// An address as a link target: fully percent-encoded, so no "<", ">" or blank can end the tag.
QString linkTarget(const QString &Address)
{
    const QUrl url(Address, QUrl::StrictMode);
    // An address that strict parsing rejects gives an empty target, never the raw text.
    if (!url.isValid())
        return {};
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

// Builds one list item per key in the Credits section, in the order ReadSection returns them, and
// joins the items with CRLF.
QString credits(const TIniDocument &Ini)
{
    const QString taglib = QStringLiteral("%1.%2.%3")
                               .arg(TAGLIB_MAJOR_VERSION)
                               .arg(TAGLIB_MINOR_VERSION)
                               .arg(TAGLIB_PATCH_VERSION);
    QStringList items;
    for (const QString &key : Ini.ReadSection(QStringLiteral("Credits"))) {
        QString item = Ini.ReadString(QStringLiteral("Credits"), key, QString());
        // The library version placeholders in an entry are replaced with the versions the program
        // was built against.
        item.replace(QLatin1String("%QT_VERSION%"), QLatin1String(QT_VERSION_STR));
        item.replace(QLatin1String("%TAGLIB_VERSION%"), taglib);
        item.replace(QLatin1String("%ZLIB_VERSION%"), QLatin1String(ZLIB_VERSION));
        const QString name = item.section(u'|', 0, 0).trimmed();
        // The name is everything before the first '|', and the address everything after it, later
        // '|' signs included. An entry without '|' gives an empty address and an empty link
        // target.
        const QString address = item.section(u'|', 1).trimmed();
        // No closing tag: a closing list tag would add a bullet of its own.
        items << QStringLiteral("<li>") + EscapeMarkupText(name) + QStringLiteral(": <a:") +
                     linkTarget(address) + u'>' + EscapeMarkupText(address) +
                     QStringLiteral("</a>");
    }
    return items.join(QStringLiteral("\r\n"));
}

} // namespace

TAboutToolVersions ExpectedToolVersions()
{
    return {ToolSettings.FFmpegVersion, ToolSettings.MediaInfoVersion};
}

// Starts from the configured versions and replaces each one only when its tool answers with a
// non-empty version. An absent ffmpeg or a failed answer keeps the configured value.
TAboutToolVersions FoundToolVersions(const TToolRunner &run)
{
    TAboutToolVersions v = ExpectedToolVersions();
    if (QFileInfo(AppParams.ffmpeg).isFile()) {
        // A default-constructed runner falls back to RunToolDefault, so callers may pass none.
        const TToolRunner runner = run ? run : TToolRunner(RunToolDefault);
        const auto found = ToolVersionFromOutput(runner(AppParams.ffmpeg, {"-version"}));
        if (found && !found->ProductVersion.isEmpty())
            v.FFmpeg = found->ProductVersion;
    }
    // The MediaInfo version comes from the library itself, not from running a program.
    const auto library =
        MediaInfoVersionFromAnswer(MediaInfoLibraryVersion(AppParams.MediaInfoDll));
    if (library && !library->ProductVersion.isEmpty())
        v.MediaInfo = library->ProductVersion;
    return v;
}

QString AboutTemplate()
{
    QString t = resourceText(QStringLiteral(":/about/About.txt"));
    // Line ends are first turned into LF, so CRLF in the resource does not become CR CR LF in the
    // second step.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\n', QLatin1String("\r\n"));
    return t;
}

QMap<QString, QString> AboutValues(const TAboutToolVersions &Versions)
{
    TIniDocument ini;
    ini.SetText(resourceText(QStringLiteral(":/about/Credits.ini")));
    const QString home = TagHomePage();
    const QString donation = WebAddresses().Donation; // the window's one table of addresses
    // The pointer size in bits: 8-byte pointers give "64".
    const QString bits = QString::number(sizeof(void *) * 8);
    return {
        {QStringLiteral("APP_NAME"), QStringLiteral("Kelvara")},
        {QStringLiteral("APP_VERSION"), QStringLiteral("1.5  %1-bit").arg(bits)},
        {QStringLiteral("APP_DATE"), QStringLiteral("2021.02.11")},
        {QStringLiteral("APP_LICENSE"),
         EscapeMarkupText(ini.ReadString(QStringLiteral("About"), QStringLiteral("License"), {}))},
        {QStringLiteral("APP_AUTHOR"),
         EscapeMarkupText(ini.ReadString(QStringLiteral("About"), QStringLiteral("Author"), {}))},
        {QStringLiteral("FFMPEG_VERSION"), EscapeMarkupText(Versions.FFmpeg)},
        {QStringLiteral("MEDIAINFO_VERSION"), EscapeMarkupText(Versions.MediaInfo)},
        // A link target and its visible text at once: encoded, it is safe in both places.
        {QStringLiteral("APP_URL"), linkTarget(home)},
        {QStringLiteral("DONATION"), EscapeMarkupText(AppStrings.About.Donation)},
        {QStringLiteral("DONATION_URL"), linkTarget(donation)},
        {QStringLiteral("CREDITS"), credits(ini)},
    };
}

// Scans from each '%' to the next one and replaces a known name, in any letter case, with its
// value. Each name is replaced once only, except APP_URL, which may appear any number of times.
// Unknown names, repeats and a '%' with no partner are copied as they stand. For example,
// "a%b%APP_URL%" gives "a%b" followed by the encoded home address.
QString FillPlaceholders(const QString &Template, const QMap<QString, QString> &Values)
{
    QString out;
    QSet<QString> used;
    qsizetype i = 0;
    const qsizetype n = Template.size();
    while (i < n) {
        const qsizetype open = Template.indexOf(u'%', i);
        if (open < 0) {
            out += QStringView(Template).mid(i);
            break;
        }
        out += QStringView(Template).mid(i, open - i);
        const qsizetype close = Template.indexOf(u'%', open + 1);
        // With no closing '%' the name is empty, which never matches, so the lone '%' is copied
        // and the rest of the text follows unchanged.
        const QString name =
            close < 0 ? QString() : Template.mid(open + 1, close - open - 1).toUpper();
        const auto it = Values.constFind(name);
        if (close >= 0 && it != Values.cend() && (name == u"APP_URL" || !used.contains(name))) {
            out += it.value();
            used.insert(name);
            i = close + 1;
        } else {
            out += u'%'; // the closing sign may open the next placeholder
            i = open + 1;
        }
    }
    return out;
}

// Builds a non-modal dialog that stays on top, with its own palette and font, the styled HTML
// view, and the two close shortcuts. It fills the text before fixing its size.
TFormAbout::TFormAbout(QWidget *parent, const QKeySequence &CloseKey)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowIcon(ProgramGlyphIcon(TGlyphKind::Program)); // no owner lends it the icon
    setModal(false);
    setWindowTitle(QStringLiteral("About"));
    // Its own colours under every style, the text with them.
    QPalette p = palette();
    // All three colour groups get the same colours, so the window looks the same whether it is
    // active, inactive or disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, QColor(88, 141, 103));
        p.setColor(g, QPalette::WindowText, QColor(0, 0, 0));
    }
    setPalette(p);
    // Without auto-fill the palette's window colour would not be painted behind the view.
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    setFont(f);

    htt = new TVwHTMLText2(this);
    htt->setObjectName(QStringLiteral("htt"));
    // Changes between BeginUpdate and EndUpdate are applied together instead of one by one.
    htt->BeginUpdate();
    htt->StyleLinkNormal().SetFontColor(RGBToColor(1, 92, 184));
    htt->StyleLinkHover().SetFontColor(RGBToColor(230, 0, 0));
    htt->StyleLinkHover().SetUnderline(true);
    const int headerPoints[3] = {18, 15, 12}; // 24, 20 and 16 pixels at 96 pixels an inch
    TVHTagHeaderParams *headers[3] = {&htt->TagH1Params(), &htt->TagH2Params(),
                                      &htt->TagH3Params()};
    for (int i = 0; i < 3; ++i) {
        TFont &hf = headers[i]->Font();
        hf.SetName(QStringLiteral("Arial"));
        hf.SetSize(headerPoints[i]);
        hf.SetStyle(fsBold);
    }
    // Only the third header level is given an explicit colour.
    htt->TagH3Params().Font().SetColor(RGBToColor(0, 0, 0));
    htt->SetExtraLineSpacing(1);
    htt->TagLIParams().SetMargin(26);
    htt->Border().Pen().SetColor(RGBToColor(63, 63, 63));
    htt->Border().SetVisible(true);
    htt->EndUpdate();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(htt);

    actClose = new QAction(this);
    actClose->setObjectName(QStringLiteral("actClose"));
    // The close key comes from the caller; Escape is always added as a second way to close.
    actClose->setShortcut(CloseKey);
    actEsc = new QAction(this);
    actEsc->setObjectName(QStringLiteral("actEsc"));
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {actClose, actEsc}) {
        // Window context lets either shortcut work wherever the focus is inside the dialog, as
        // long as the dialog is the active window.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(actClose, &QAction::triggered, this, &TFormAbout::actCloseExecute);
    connect(actEsc, &QAction::triggered, this, &TFormAbout::actEscExecute);

    httText = AboutTemplate();
    // The size is fixed before SetLang, so the first FitHeight measures against the designed size.
    setFixedSize(kClientWidth, kClientHeight);
    SetLang();
}

void TFormAbout::SetLang()
{
    // Refilling the text on a language change brings in the translated donation caption.
    setWindowTitle(AppStrings.About.Caption);
    FillAboutText();
}

void TFormAbout::FillAboutText()
{
    htt->SetText(FillPlaceholders(httText, AboutValues(FVersions)));
    FitHeight();
}

void TFormAbout::showEvent(QShowEvent *Event)
{
    // The tools are asked for their versions on every show, and the text is refilled before the
    // base class shows the window, so the first paint already carries them.
    FVersions = FoundToolVersions();
    FillAboutText();
    QDialog::showEvent(Event);
}

// The window goes back to its designed size first, so repeated calls never add to an earlier
// growth. If the view is 583 pixels tall and the text needs 620, the window grows by 37.
void TFormAbout::FitHeight()
{
    // Substituted fonts can make the text taller than the design: the window grows to show it.
    setFixedSize(kClientWidth, kClientHeight);
    layout()->activate(); // the label's designed size first, so its text wraps as it will
    htt->RebuildLayout();
    const int room = htt->height();
    if (htt->TextHeight() > room)
        setFixedHeight(height() + htt->TextHeight() - room);
}

// Does nothing, so a style change leaves the colours set in the constructor in place.
void TFormAbout::SetStyleColors(const QString &) {}

// Both shortcuts end in the same close call.
void TFormAbout::actCloseExecute()
{
    close();
}

void TFormAbout::actEscExecute()
{
    close();
}

} // namespace kelvara
