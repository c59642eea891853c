/*
 * Builds and drives a non-modal, stay-on-top dialog that reports on one media file: file name and
 * folder links, general and audio-stream facts, the encoder's stream list, a MediaInfo text page
 * and an FFprobe tree. The constructor lays out the widgets, applies fonts and language, clears
 * everything, then restores size and tab from the settings file. UpdateList fills the panels from
 * a TVideoFileInfo, lets the window paint and only then runs the prober; the counter FUpdateNo
 * makes an older fill give way to a newer one begun during that paint. Copy and Save build a text
 * report from the labels, the stream grid, the texts and a fresh analysis of the shown file.
 */
#include "ui/FileInfo.h"

#include "components/Canvas.h"
#include "components/LinkLabel.h"
#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/analysis/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/analysis/FFprobe.h"
#include "engine/PROCS.h"
#include "engine/settings/SharedIni.h"
#include "engine/tools/ToolPaths.h"
#include "engine/analysis/ToolsReport.h"
#include "foundation/Dialogs.h"
#include "foundation/HashCRC32.h"
#include "foundation/MemIniFile.h"
#include "foundation/Strings.h"
#include "platform/Shell.h"
#include "ui/CaptionSetters.h"
#include "ui/HeaderPanel.h"
#include "ui/Main.h"
#include "ui/ReadOnlyLook.h"
#include "ui/StyleAppliers.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <optional>

namespace kelvara
{

namespace
{

// A custom role on the detail tree's text item that holds the node's kind. DetailCellColors reads
// it back to pick the row's colours.
constexpr int KindRole = Qt::UserRole + 1;

// Suspends a widget's painting for a scope, also when a step fails.
class TUpdatesSuspended
{
  public:
    // Remembers the earlier setting instead of assuming it was on, so nested suspensions unwind
    // correctly: the inner one puts back false, the outer one true.
    explicit TUpdatesSuspended(QWidget *w) : FWidget(w), FWas(w->updatesEnabled())
    {
        w->setUpdatesEnabled(false);
    }
    ~TUpdatesSuspended() { FWidget->setUpdatesEnabled(FWas); }
    TUpdatesSuspended(const TUpdatesSuspended &) = delete;
    TUpdatesSuspended &operator=(const TUpdatesSuspended &) = delete;

  private:
    QWidget *FWidget;
    bool FWas;
};

// The selected variant of a coloured cell, shifted differently in dark and light styles.
TColor SelectedShift(TColor c, bool dark)
{
    return ShiftColorHsl(c, 0, 20, dark ? 10 : -16);
}

// A coloured cell's grid line is derived from the cell colour itself, so each kind colour gets a
// matching line.
TColor GridLineOf(TColor c, bool dark)
{
    return ChangeColorBrightness(c, dark ? 22 : 15, false);
}

// Paints each cell in the colours its window gives it, with its own grid-line frame.
class TInfoCellDelegate : public QStyledItemDelegate
{
  public:
    using TColorsOf = std::function<TInfoCellColors(const QModelIndex &, bool selected)>;
    TInfoCellDelegate(QObject *parent, TColorsOf colorsOf)
        : QStyledItemDelegate(parent), FColorsOf(std::move(colorsOf))
    {
    }

    // Paints everything itself instead of calling the base paint: fill, a one-pixel frame, then
    // single-line text. A selection shows only through the colours FColorsOf returns.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        // initStyleOption copies the index's text, font and state into opt; option as passed in
        // lacks the cell's text.
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        const TInfoCellColors c = FColorsOf(index, selected);
        painter->fillRect(option.rect, ToQColor(c.Cell));
        painter->save();
        painter->setPen(ToQColor(c.GridLine));
        // Shrinking the rectangle by one pixel keeps the frame inside the cell's own area.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(ToQColor(c.Text));
        // The text is inset 4 px on the left and 3 on the right and elided to that width, so long
        // details end in an ellipsis instead of running into the next cell.
        const QRect textRect = option.rect.adjusted(4, 0, -3, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

  private:
    TColorsOf FColorsOf;
};

QLabel *NewValueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // File names, tags and codec texts come from the file: never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(8); // a long value is cut, the window keeps its width
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel *NewCaptionLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    // Captions are right-aligned so they sit against their values in the next column.
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void SetLabelColor(QLabel *l, TColor c)
{
    QPalette p = l->palette();
    // WindowText is the palette role a QLabel draws its text with.
    p.setColor(QPalette::WindowText, ToQColor(c));
    l->setPalette(p);
}

} // namespace

TInfoCellColors StreamRowColors(const TGridPalette &Grid, int Kind, bool Selected, bool Dark,
                                bool Auric)
{
    TInfoCellColors c;
    // Selected rows in an Auric style get text colour 0; every other case uses the window text
    // colour.
    c.Text = Selected && Auric ? TColor(0) : ColorToRGB(clWindowText);
    // Only audio, video and subtitle rows get a kind colour. The dereference relies on
    // ProbeKindColor having a value for these three kinds.
    if (Kind == pnkAudio || Kind == pnkVideo || Kind == pnkSubtitle) {
        const TColor kind = *ProbeKindColor(Kind, Dark);
        c.Cell = Selected ? SelectedShift(kind, Dark) : kind;
        c.GridLine = GridLineOf(c.Cell, Dark);
    } else {
        // All other stream rows use the grid palette's window and selection colours unchanged.
        c.Cell = Selected ? Grid.Selection : Grid.Window;
        c.GridLine = Grid.GridLine;
    }
    return c;
}

TInfoCellColors ProbeRowColors(TColor GridCell, TColor GridSelection, TColor GridLine, int Kind,
                               bool Selected, bool Dark)
{
    TInfoCellColors c;
    c.Text = ColorToRGB(clWindowText);
    // pnkOther rows use the tree's plain cell colours. Any other kind without a colour of its own
    // falls back to GridCell, yet still gets the shifted selection and the derived line.
    if (Kind == pnkOther) {
        c.Cell = Selected ? GridSelection : GridCell;
        c.GridLine = GridLine;
        return c;
    }
    const TColor base = ProbeKindColor(Kind, Dark).value_or(GridCell);
    c.Cell = Selected ? SelectedShift(base, Dark) : base;
    c.GridLine = GridLineOf(c.Cell, Dark);
    return c;
}

// --- TFormFileInfo ----------------------------------------------------------------------------

TFormFileInfo::TFormFileInfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormFileInfo"));
    // Non-modal, so the main window stays usable while the dialog shows.
    setModal(false);
    // PaintPump processes pending events except user input, so the window repaints while clicks
    // and keys wait. It is a replaceable member, and every call below checks it for null.
    PaintPump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    BuildWindow();

    // Creation (FormCreate)
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!AppParams.MonospaceFont.Name.isEmpty())
        mono.setFamily(AppParams.MonospaceFont.Name);
    if (AppParams.MonospaceFont.Size > 0)
        mono.setPointSize(AppParams.MonospaceFont.Size);
    mono.setStyleHint(QFont::Monospace);
    meMediaInfo->setFont(mono);
    resize(661, 671);
    setMinimumSize(560, 620);
    // The window can grow at most 300 px wider than its default width.
    setMaximumWidth(661 + 300);
    for (TQzpPngButton *b : {btnCopy, btnSave, btnClose})
        SetPngButtonFonts(b, font().family(), 9);
    SetLinkLabelFonts(lblFileName, QStringLiteral("Segoe UI"), 9);
    SetLinkLabelFonts(lblDirectory, QStringLiteral("Segoe UI"), 9);
    SetGridFont(ngFFmpeg, QStringLiteral("Segoe UI"), 8);
    SetGridFont(ngDetails, QStringLiteral("Segoe UI"), 8);
    meMediaInfo->clear();
    meDetails.clear();
    // AskSaveFileName is a replaceable hook; by default it opens this window's own save dialog.
    AskSaveFileName = [](TFormFileInfo *w, const QString &proposed) {
        return w->DefaultAskSaveFileName(proposed);
    };
    SetLang();
    // ClearAll leaves Copy and Save disabled until a file is actually shown.
    ClearAll();

    // The Windows look is this window's design: its link colours, and (until the windows
    // that own them fill them) the header panels' and grids' colours.
    TStyleColors &win = VisualStyleColors[spWindows];
    // The link label's default colours are copied into the Windows style table, so that style
    // reproduces this window's own link look.
    win[scLinkNormal] = lblFileName->FontNormal().Color();
    win[scLinkHot] = lblFileName->FontHot().Color();
    win[scLinkDisabled] = lblFileName->FontDisabled().Color();
    win[scLinkVisitedNormal] = lblFileName->FontVisitedNormal().Color();
    win[scLinkVisitedHot] = lblFileName->FontVisitedHot().Color();
    // The panel and grid colours are filled only while all three entries are still 0, so colours
    // another window has already put there are kept.
    if (win[scHeaderPanelColor] == 0 && win[scHeaderPanelHeaderColor] == 0 &&
        win[scHeaderPanelBorderColor] == 0)
        FillHeaderPanelWindowsColors(win);
    if (win[scGridBackground] == 0 && win[scGridCell] == 0 && win[scGridLines] == 0)
        FillGridWindowsColors(win);

    // Loading happens after the widgets exist, because it resizes the window and picks the tab.
    // The style colours are applied last, onto finished widgets.
    LoadSettingsFromIni();
    SetStyleColors(AppParams.StyleName);
}

TFormFileInfo::~TFormFileInfo() = default;

void TFormFileInfo::BuildWindow()
{
    // --- Top: file name and folder
    pnTop = new TQzpPanel(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    lblFileNameDesc = NewCaptionLabel(pnTop, "lblFileNameDesc");
    lblDirectoryDesc = NewCaptionLabel(pnTop, "lblDirectoryDesc");
    lblFileName = new TQzpLinkLabel(pnTop);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblDirectory = new TQzpLinkLabel(pnTop);
    lblDirectory->setObjectName(QStringLiteral("lblDirectory"));
    for (TQzpLinkLabel *l : {lblFileName, lblDirectory}) {
        l->setTextFormat(Qt::PlainText);
        l->SetEllipsisPosition(epPathEllipsis);
        // The targets are local paths: opened as files, never taken for an address.
        l->SetClickActionType(catExecuteAction);
        // Opens the label's URL, which only UpdateList sets (the file, and its folder).
        // ShowPending and ClearAll leave the URL empty, so a click then does nothing.
        l->OnClick = [](TQzpLinkLabel *label) {
            if (!label->URL().isEmpty())
                platform::OpenPath(label->URL());
        };
    }
    // Captions go in column 0 and the links in column 1, which takes all the spare width.
    auto *top = new QGridLayout(pnTop);
    top->setContentsMargins(10, 8, 10, 6);
    top->setHorizontalSpacing(6);
    top->setVerticalSpacing(3);
    top->addWidget(lblFileNameDesc, 0, 0);
    top->addWidget(lblFileName, 0, 1);
    top->addWidget(lblDirectoryDesc, 1, 0);
    top->addWidget(lblDirectory, 1, 1);
    top->setColumnStretch(1, 1);

    // --- General information
    pnGeneralInfoBg = new TQzpPanel(this);
    pnGeneralInfoBg->setObjectName(QStringLiteral("pnGeneralInfoBg"));
    pnGeneralInfo = new THeaderPanel(pnGeneralInfoBg);
    pnGeneralInfo->setObjectName(QStringLiteral("pnGeneralInfo"));
    auto *bg = new QVBoxLayout(pnGeneralInfoBg);
    bg->setContentsMargins(8, 2, 8, 6);
    bg->addWidget(pnGeneralInfo);

    // Lays caption/value pairs into a two-column grid, one pair per row in the given order. Column
    // 0 keeps at least 150 px, so shorter captions line up across panels.
    const auto fillRows = [](QWidget *panel,
                             std::initializer_list<std::pair<QLabel *, QLabel *>> rows) {
        auto *g = new QGridLayout(panel);
        g->setContentsMargins(8, 4, 8, 4);
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(2);
        int r = 0;
        for (const auto &[caption, value] : rows) {
            g->addWidget(caption, r, 0);
            g->addWidget(value, r, 1);
            ++r;
        }
        g->setColumnStretch(1, 1);
        g->setColumnMinimumWidth(0, 150);
    };
// Assigns both the caption member (name followed by Desc) and the value member and yields them as
// a pair, so each label's object name equals its member name.
#define PAIR(parent, name)                                                                         \
    std::pair<QLabel *, QLabel *>{name##Desc = NewCaptionLabel(parent, #name "Desc"),              \
                                  name = NewValueLabel(parent, #name)}
    fillRows(pnGeneralInfo, {PAIR(pnGeneralInfo, lblFileSize), PAIR(pnGeneralInfo, lblDuration),
                             PAIR(pnGeneralInfo, lblOverallBitrate), PAIR(pnGeneralInfo, lblFormat),
                             PAIR(pnGeneralInfo, lblEncodedApplication),
                             PAIR(pnGeneralInfo, lblNumberOfDataStreams),
                             PAIR(pnGeneralInfo, lblNumberOfAudioStreams)});

    // --- Pages
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    // The pages get their parent from addTab. The Basic page's title is set by SetLang; the
    // MediaInfo and FFprobe titles are fixed.
    tsBasic = new QWidget;
    tsBasic->setObjectName(QStringLiteral("tsBasic"));
    tsMediaInfo = new QWidget;
    tsMediaInfo->setObjectName(QStringLiteral("tsMediaInfo"));
    tsFFprobe = new QWidget;
    tsFFprobe->setObjectName(QStringLiteral("tsFFprobe"));
    pc->addTab(tsBasic, QString());
    pc->addTab(tsMediaInfo, QStringLiteral("MediaInfo"));
    pc->addTab(tsFFprobe, QStringLiteral("FFprobe"));

    // Basic page: the audio stream, then the encoder's stream list.
    pnStreamsInfo = new TQzpPanel(tsBasic);
    pnStreamsInfo->setObjectName(QStringLiteral("pnStreamsInfo"));
    pnAudioStream = new THeaderPanel(pnStreamsInfo);
    pnAudioStream->setObjectName(QStringLiteral("pnAudioStream"));
    fillRows(pnAudioStream,
             {PAIR(pnAudioStream, lblAudioCodec), PAIR(pnAudioStream, lblAudioProfile),
              PAIR(pnAudioStream, lblAudioBitrate), PAIR(pnAudioStream, lblChannels),
              PAIR(pnAudioStream, lblSamplingRate), PAIR(pnAudioStream, lblBitsPerSample),
              PAIR(pnAudioStream, lblAudioFrames), PAIR(pnAudioStream, lblVideoDelay),
              PAIR(pnAudioStream, lblAudioLanguage), PAIR(pnAudioStream, lblAudioStreamSize),
              PAIR(pnAudioStream, lblAudioEncodedLibrary),
              PAIR(pnAudioStream, lblAudioStreamIndex)});
#undef PAIR
    // The stream list sits in the header strip's right end.
    cbAudioStreamNo = new QComboBox(pnAudioStream);
    cbAudioStreamNo->setObjectName(QStringLiteral("cbAudioStreamNo"));
    // The combo's height follows the header strip's height, 2 px shorter so it fits inside the
    // strip.
    cbAudioStreamNo->setFixedSize(64, pnAudioStream->HeaderHeight() - 2);
    pnAudioStream->installEventFilter(this);
    // A change of stream re-analyses the file for that stream. cbAudioStreamNoChange ignores
    // changes made while UpdatingControls is set.
    connect(cbAudioStreamNo, &QComboBox::currentIndexChanged, this,
            [this] { cbAudioStreamNoChange(); });
    auto *si = new QVBoxLayout(pnStreamsInfo);
    si->setContentsMargins(4, 6, 4, 4);
    si->addWidget(pnAudioStream);

    pnDataStreams = new TQzpPanel(tsBasic);
    pnDataStreams->setObjectName(QStringLiteral("pnDataStreams"));
    lblDataStreams = new QLabel(pnDataStreams);
    lblDataStreams->setObjectName(QStringLiteral("lblDataStreams"));
    lblDataStreams->setTextFormat(Qt::PlainText);
    lblDataStreams->setAutoFillBackground(true);
    lblDataStreams->setFixedHeight(20);
    ngFFmpeg = new QTableView(pnDataStreams);
    ngFFmpeg->setObjectName(QStringLiteral("ngFFmpeg"));
    // Two columns, the stream and its details, addressed as colStreamNo and colStreamInfo.
    ngFFmpegModel = new QStandardItemModel(0, 2, ngFFmpeg);
    ngFFmpeg->setModel(ngFFmpegModel);
    ngFFmpeg->setShowGrid(false); // each cell draws its own grid line
    ngFFmpeg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngFFmpeg->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngFFmpeg->setSelectionMode(QAbstractItemView::SingleSelection);
    ngFFmpeg->verticalHeader()->hide();
    ngFFmpeg->verticalHeader()->setDefaultSectionSize(19);
    ngFFmpeg->horizontalHeader()->setStretchLastSection(true);
    ngFFmpeg->setColumnWidth(colStreamNo, 150);
    // Each cell's colours come from its row's details text, through StreamCellColors.
    ngFFmpeg->setItemDelegate(
        new TInfoCellDelegate(ngFFmpeg, [this](const QModelIndex &i, bool selected) {
            return StreamCellColors(i.row(), selected);
        }));
    auto *ds = new QVBoxLayout(pnDataStreams);
    ds->setContentsMargins(4, 0, 4, 4);
    ds->setSpacing(0);
    ds->addWidget(lblDataStreams);
    ds->addWidget(ngFFmpeg, 1);

    auto *basic = new QVBoxLayout(tsBasic);
    basic->setContentsMargins(0, 0, 0, 0);
    basic->setSpacing(0);
    basic->addWidget(pnStreamsInfo);
    basic->addWidget(pnDataStreams, 1);

    meMediaInfo = new QPlainTextEdit(tsMediaInfo);
    meMediaInfo->setObjectName(QStringLiteral("meMediaInfo"));
    meMediaInfo->setReadOnly(true);
    KeepReadOnlyLook(meMediaInfo);
    meMediaInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *mi = new QVBoxLayout(tsMediaInfo);
    mi->setContentsMargins(0, 0, 0, 0);
    mi->addWidget(meMediaInfo);

    ngDetails = new QTreeView(tsFFprobe);
    ngDetails->setObjectName(QStringLiteral("ngDetails"));
    // The first column holds the node text; the second item of each row carries the kind as text,
    // and colTypeInt is hidden.
    ngDetailsModel = new QStandardItemModel(0, 2, ngDetails);
    ngDetails->setModel(ngDetailsModel);
    ngDetails->setColumnHidden(colTypeInt, true);
    ngDetails->setHeaderHidden(true);
    ngDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngDetails->setUniformRowHeights(true);
    ngDetails->setItemDelegate(
        new TInfoCellDelegate(ngDetails, [this](const QModelIndex &i, bool selected) {
            return DetailCellColors(i, selected);
        }));
    auto *fp = new QVBoxLayout(tsFFprobe);
    fp->setContentsMargins(0, 0, 0, 0);
    fp->addWidget(ngDetails);

    // --- Buttons
    actCopyToClipboard = new QAction(this);
    actSave = new QAction(this);
    actClose = new QAction(this);
    // Esc is a window-wide shortcut with no button of its own; it closes the window as Close does.
    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actEsc->setShortcutContext(Qt::WindowShortcut);
    addAction(actEsc);
    connect(actCopyToClipboard, &QAction::triggered, this,
            &TFormFileInfo::actCopyToClipboardExecute);
    connect(actSave, &QAction::triggered, this, &TFormFileInfo::actSaveExecute);
    connect(actClose, &QAction::triggered, this, &TFormFileInfo::actCloseExecute);
    connect(actEsc, &QAction::triggered, this, &TFormFileInfo::actEscExecute);

    pnBottom = new TQzpPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    pnBottom->setFixedHeight(41);
    const auto makeButton = [this](QAction *action, const char *name) {
        auto *b = new TQzpPngButton(pnBottom);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, no button becomes the dialog's default when it takes focus, so
        // Enter presses nothing.
        b->setAutoDefault(false);
        b->setFixedSize(110, 27);
        b->SetAction(action);
        return b;
    };
    btnCopy = makeButton(actCopyToClipboard, "btnCopy");
    btnSave = makeButton(actSave, "btnSave");
    btnClose = makeButton(actClose, "btnClose");
    auto *buttons = new QHBoxLayout(pnBottom);
    buttons->setContentsMargins(8, 7, 8, 7);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnTop);
    layout->addWidget(pnGeneralInfoBg);
    // Only the tab widget stretches; the top, general-info and bottom strips keep their own
    // heights.
    layout->addWidget(pc, 1);
    layout->addWidget(pnBottom);
}

bool TFormFileInfo::eventFilter(QObject *watched, QEvent *event)
{
    // After each resize of the panel, the combo is kept 2 px from its right edge and 1 px from its
    // top.
    if (watched == pnAudioStream && event->type() == QEvent::Resize)
        cbAudioStreamNo->move(pnAudioStream->width() - cbAudioStreamNo->width() - 2, 1);
    return QDialog::eventFilter(watched, event);
}

void TFormFileInfo::SetLang()
{
    const TFileInfoModuleStrings &s = AppStrings.FileInfo;
    setWindowTitle(s.Caption);
    ngFFmpegModel->setHorizontalHeaderLabels({s.ColumnTitle_Stream, s.ColumnTitle_Details});
    // A trailing colon is cut because the strip adds the tool's name after the caption: "Data
    // streams:" becomes "  Data streams   (FFmpeg)".
    QString data = s.lblDataStreams;
    if (data.endsWith(u':'))
        data.chop(1);
    lblDataStreams->setText(QStringLiteral("  ") + data + QStringLiteral("   (FFmpeg)"));
    pnGeneralInfo->SetCaption(s.gbGeneralInfo);
    pnAudioStream->SetCaption(s.gbAudioStream);
    const std::pair<QLabel *, const QString *> captions[] = {
        {lblFileNameDesc, &s.lblFileName},
        {lblDirectoryDesc, &s.lblDirectory},
        {lblFileSizeDesc, &s.lblFileSize},
        {lblDurationDesc, &s.lblDuration},
        {lblOverallBitrateDesc, &s.lblOverallBitrate},
        {lblFormatDesc, &s.lblFormat},
        {lblEncodedApplicationDesc, &s.lblEncodedApplication},
        {lblNumberOfDataStreamsDesc, &s.lblNumberOfDataStreams},
        {lblNumberOfAudioStreamsDesc, &s.lblNumberOfAudioStreams},
        {lblAudioCodecDesc, &s.lblAudioCodec},
        {lblAudioProfileDesc, &s.lblAudioProfile},
        {lblAudioBitrateDesc, &s.lblAudioBitrate},
        {lblChannelsDesc, &s.lblChannels},
        {lblSamplingRateDesc, &s.lblSamplingRate},
        {lblBitsPerSampleDesc, &s.lblBitsPerSample},
        {lblAudioFramesDesc, &s.lblAudioFrames},
        {lblVideoDelayDesc, &s.lblVideoDelay},
        {lblAudioLanguageDesc, &s.lblAudioLanguage},
        {lblAudioStreamSizeDesc, &s.lblAudioStreamSize},
        {lblAudioEncodedLibraryDesc, &s.lblAudioEncodedLibrary},
        {lblAudioStreamIndexDesc, &s.lblAudioStreamIndex},
    };
    for (const auto &[label, text] : captions)
        label->setText(*text);
    SetActionCaption(actClose, s.actClose, true);
    SetActionCaption(actSave, s.actSave, true);
    SetActionCaption(actCopyToClipboard, s.actCopy, true);
    btnCopy->setText(s.btnCopy);
    // The filter names both letter cases of the extension, since a file system may tell them
    // apart.
    SaveDialogFilter = s.dlgSaveFilter + QStringLiteral(" (*.txt *.TXT)");
    pc->setTabText(pc->indexOf(tsBasic), s.tabBasicInfo);
    // A repaint request rather than nested event processing inside a language change.
    ngFFmpeg->viewport()->update();
}

// Resets every value label, both links and their URLs, both grids and both texts. The emptied URL
// is what disables Copy and Save through UpdateActions.
void TFormFileInfo::ClearAll()
{
    for (QLabel *l : {lblFileSize, lblDuration, lblOverallBitrate, lblFormat, lblEncodedApplication,
                      lblNumberOfDataStreams, lblNumberOfAudioStreams, lblAudioCodec,
                      lblAudioProfile, lblAudioBitrate, lblChannels, lblSamplingRate,
                      lblBitsPerSample, lblAudioFrames, lblVideoDelay, lblAudioLanguage,
                      lblAudioStreamSize, lblAudioEncodedLibrary, lblAudioStreamIndex})
        l->clear();
    for (TQzpLinkLabel *l : {lblFileName, lblDirectory}) {
        l->clear();
        l->SetURL(QString());
    }
    ngFFmpegModel->removeRows(0, ngFFmpegModel->rowCount());
    ngDetailsModel->removeRows(0, ngDetailsModel->rowCount());
    meMediaInfo->clear();
    meDetails.clear();
    UpdateActions();
}

void TFormFileInfo::UpdateActions()
{
    // A file counts as shown only once lblFileName has a URL, which only UpdateList sets; a
    // pending file leaves both actions off.
    const bool shown = !ShownFileName().isEmpty();
    actCopyToClipboard->setEnabled(shown);
    actSave->setEnabled(shown);
}

QString TFormFileInfo::ShownFileName() const
{
    return lblFileName->URL();
}

// Shows the name and folder at once, before any analysis, and lets the window paint. It returns
// false when a fill began during that paint. Example: FUpdateNo is 4 on entry, a fill during
// PaintPump raises it to 5, and the caller learns its file has been superseded.
bool TFormFileInfo::ShowPending(const QString &FileName)
{
    ClearAll();
    const QFileInfo fi(FileName);
    lblFileName->setText(fi.fileName());
    lblDirectory->setText(fi.path());
    const unsigned updateNo = FUpdateNo;
    if (PaintPump)
        PaintPump();
    return updateNo == FUpdateNo;
}

void TFormFileInfo::UpdateList(TVideoFileInfo &vfi, int AudioStreamNo)
{
    // Each fill takes a new number; the check after the paint below compares against it.
    const unsigned updateNo = ++FUpdateNo;
    // Held in optionals so painting can resume midway, with reset() before the prober runs,
    // instead of at the end of the scope.
    std::optional<TUpdatesSuspended> detailsSuspended(std::in_place, ngDetails);
    std::optional<TUpdatesSuspended> memoSuspended(std::in_place, meMediaInfo);
    ClearAll();

    meMediaInfo->setPlainText(NarrowMediaInfoReport(vfi.MediaInfoFull));

    const int n = vfi.NumberOfAudioStreams;
    // A negative stream number means the first stream.
    if (AudioStreamNo < 0)
        AudioStreamNo = 1;
    {
        // TUpdatingControls guards the refill, so the index changes it causes do not run
        // cbAudioStreamNoChange and start a nested re-analysis.
        const TUpdatingControls updating;
        cbAudioStreamNo->clear();
        for (int i = 1; i <= n; ++i)
            cbAudioStreamNo->addItem(QString::number(i));
        // Selects AudioStreamNo's entry when it exists; otherwise no entry is selected. With 3
        // streams and AudioStreamNo 5, the index is -1; with no streams it is -1 too.
        cbAudioStreamNo->setCurrentIndex(AudioStreamNo - 1 < n ? AudioStreamNo - 1 : -1);
        // The list is enabled only when there is a choice, that is, more than one audio stream.
        cbAudioStreamNo->setEnabled(n > 1);
    }

    const QFileInfo fi(vfi.FileName);
    lblFileName->setText(fi.fileName());
    // The URL carries the full path for opening and marks the file as shown; the text carries only
    // the name.
    lblFileName->SetURL(vfi.FileName);
    lblDirectory->setText(fi.path());
    lblDirectory->SetURL(fi.path());

    const TGeneralInfoTexts g = GeneralInfoTexts(vfi);
    lblFileSize->setText(g.FileSize);
    lblDuration->setText(g.Duration);
    lblOverallBitrate->setText(g.OverallBitrate);
    lblFormat->setText(g.Format);
    lblEncodedApplication->setText(g.EncodedApplication);
    lblNumberOfDataStreams->setText(g.NumberOfDataStreams);
    lblNumberOfAudioStreams->setText(g.NumberOfAudioStreams);

    const TAudioStreamTexts a = AudioStreamTexts(vfi, AudioStreamNo);
    lblAudioCodec->setText(a.Codec);
    lblAudioProfile->setText(a.Profile);
    lblAudioBitrate->setText(a.Bitrate);
    lblChannels->setText(a.Channels);
    lblSamplingRate->setText(a.SamplingRate);
    lblBitsPerSample->setText(a.BitsPerSample);
    lblAudioFrames->setText(a.Frames);
    lblVideoDelay->setText(a.VideoDelay);
    lblAudioLanguage->setText(a.Language);
    lblAudioStreamSize->setText(a.StreamSize);
    lblAudioEncodedLibrary->setText(a.EncodedLibrary);
    lblAudioStreamIndex->setText(a.StreamIndex);

    // One grid row per stream line, with the stream in the first column and the details in the
    // second; StreamCellColors later reads the details to colour the row.
    for (const TStreamLine &line : StreamLines(vfi)) {
        auto *stream = new QStandardItem(line.Stream);
        auto *details = new QStandardItem(line.Details);
        ngFFmpegModel->appendRow({stream, details});
    }

    // What is known shows while the prober reads the file; a newer fill started meanwhile
    // has the window.
    UpdateActions();
    memoSuspended.reset();
    detailsSuspended.reset();
    if (PaintPump)
        PaintPump();
    // FUpdateNo is raised only by UpdateList, so a different value means another fill ran during
    // the paint; returning here keeps this fill's prober output from overwriting it.
    if (updateNo != FUpdateNo)
        return;

    // The prober runs synchronously. Its text is kept in meDetails for the report, and its tree
    // fills the FFprobe page.
    TFFProbe ffp;
    ffp.ReadFile(GetFFprobeExe(AppParams), vfi.FileName);
    meDetails = ffp.AsText(QStringLiteral("  "));
    FillDetailList(&ffp);
    UpdateActions();
}

void TFormFileInfo::ShowRowFileInfo(TVideoFileInfo &vfi)
{
    // The title joins the caption, the file's name and its size, with "   ::   " between them.
    setWindowTitle(AppStrings.FileInfo.Caption + QStringLiteral("   ::   ") +
                   QFileInfo(vfi.FileName).fileName() + QStringLiteral("   ::   ") +
                   FileSizeToStr(vfi.FileSize, QStringLiteral(" bytes")));
    // Showing a row always starts at the first audio stream.
    UpdateList(vfi, 1);
}

void TFormFileInfo::FillDetailList(const TFFProbe *ffp)
{
    const TUpdatesSuspended suspended(ngDetails);
    ngDetailsModel->removeRows(0, ngDetailsModel->rowCount());
    // A null prober just leaves the tree empty.
    if (!ffp)
        return;
    std::vector<QModelIndex> collapsed;
    // Recursive: each node becomes a row with a text item and a kind item under its parent, and
    // its children go under the text item. The nodes to collapse are collected along the way.
    std::function<void(QStandardItem *, const TProbeNode &)> add = [&](QStandardItem *parent,
                                                                       const TProbeNode &node) {
        auto *text = new QStandardItem(node.Text);
        text->setData(node.Kind, KindRole);
        auto *kind = new QStandardItem(QString::number(node.Kind));
        parent->appendRow({text, kind});
        for (const TProbeNode &child : node.Children)
            add(text, child);
        // text->index() is valid only after appendRow has placed the item in the model, so it is
        // read after the children are added.
        if (node.Collapsed)
            collapsed.push_back(text->index());
    };
    for (const TProbeNode &root : ProbeTree(ffp))
        add(ngDetailsModel->invisibleRootItem(), root);
    // Expanding everything first and then collapsing the marked nodes leaves the tree fully open
    // except those; collapsing first would be undone by expandAll.
    ngDetails->expandAll();
    for (const QModelIndex &i : collapsed)
        ngDetails->collapse(i);
}

TInfoCellColors TFormFileInfo::StreamCellColors(int Row, bool Selected) const
{
    // The row's kind is read from its details text; a missing item counts as empty text.
    const QString details = ngFFmpegModel->item(Row, colStreamInfo)
                                ? ngFFmpegModel->item(Row, colStreamInfo)->text()
                                : QString();
    return StreamRowColors(FGridPalette, StreamDetailsKind(details), Selected, AppParams.DarkStyle,
                           IsAuricStyle(AppParams.StyleName));
}

TInfoCellColors TFormFileInfo::DetailCellColors(const QModelIndex &Index, bool Selected) const
{
    // Any cell takes the kind stored on its row's tree column, so the whole row shares one colour.
    const QModelIndex first = Index.siblingAtColumn(colTree);
    const int kind = first.data(KindRole).toInt();
    return ProbeRowColors(FDetailsCell, FDetailsSelection, FDetailsGridLine, kind, Selected,
                          AppParams.DarkStyle);
}

void TFormFileInfo::SetGridPalette(const TGridPalette &Palette)
{
    FGridPalette = Palette;
    // Only a repaint is requested; the delegate reads FGridPalette on each paint.
    ngFFmpeg->viewport()->update();
}

void TFormFileInfo::SetTemplateButton(const TQzpPngButton *Button)
{
    FTemplateButton = Button;
    // The button style is reapplied at once, so a template given after construction takes effect.
    SetButtonsStyle();
}

void TFormFileInfo::SetStyleColors(const QString &StyleName)
{
    const TStyleColors C = GetStyleColors(StyleName, VisualStyleColors);
    SetHeaderPanelStyleColors(pnGeneralInfo, C);
    SetHeaderPanelStyleColors(pnAudioStream, C);
    SetGridStyleColors(ngFFmpeg, C);
    SetLinkLabelStyleColors(lblFileName, C);
    SetLinkLabelStyleColors(lblDirectory, C);
    QPalette p = lblDataStreams->palette();
    p.setColor(QPalette::Window, ToQColor(C[scHeaderPanelHeaderColor]));
    lblDataStreams->setPalette(p);

    // The style name's first word, upper-cased, decides: empty or WINDOWS is the Windows look, and
    // the four named dark kinds give the codec and language labels their own colours.
    const QString word = GetFirstWord(StyleName.trimmed().toUpper());
    const bool windows = word.isEmpty() || word == QLatin1String("WINDOWS");
    const bool darkKind = word == QLatin1String("AURIC") || word == QLatin1String("CARBON") ||
                          word == QLatin1String("CHARCOAL") || word == QLatin1String("TABLETDARK");
    // Only the Windows look draws a border around the bottom strip.
    pnBottom->Appearance().SetDrawBorder(windows);
    SetLabelColor(lblAudioCodec, darkKind ? RGBToColor(102, 255, 102) : RGBToColor(0, 128, 0));
    SetLabelColor(lblAudioLanguage, darkKind ? RGBToColor(141, 191, 245) : RGBToColor(0, 0, 255));
    SetButtonsStyle();

    SetGridStyleColors(ngDetails, C);
    // These colours are kept for DetailCellColors, because the tree's delegate paints from them
    // rather than from the widget palette.
    FDetailsCell = C[scGridCell];
    FDetailsSelection = C[scGridSelection];
    FDetailsGridLine = C[scGridLines];
    // Dark styles replace only the cell and grid-line colours; the selection keeps the style's own
    // colour.
    if (IsDarkStyle(StyleName)) {
        // Light from the tree's ground, yet dark enough that the styles' light text reads on it
        // at 4.5:1 (the streams' root and the rows of other kinds).
        FDetailsCell = GrayColor(70);
        FDetailsGridLine = ChangeColorBrightness(FDetailsCell, 12, false);
    }
    ngDetails->viewport()->update();
}

void TFormFileInfo::SetButtonsStyle()
{
    SetWindowButtonsStyle({btnCopy, btnSave, btnClose}, AppParams.StyleName);
    // The template button's look overrides the standard button style, and only under the Windows
    // look.
    if (FTemplateButton && IsWindowsStyle(AppParams.StyleName))
        for (TQzpPngButton *b : {btnCopy, btnSave, btnClose})
            b->Appearance().Assign(FTemplateButton->Appearance());
}

void TFormFileInfo::cbAudioStreamNoChange()
{
    // Ignored while UpdateList refills the combo.
    if (UpdatingControls)
        return;
    const QString path = ShownFileName();
    // With no shown file (an empty URL) there is nothing to re-analyse.
    if (path.isEmpty())
        return;
    TVideoFileInfo r;
    // The file is analysed afresh for the chosen stream, and UpdateList then runs the prober again
    // as well.
    AnalyzeWithFFmpeg(path, GetFFmpegExe(AppParams), r);
    // currentIndex counts from 0; UpdateList takes a stream number that counts from 1.
    UpdateList(r, cbAudioStreamNo->currentIndex() + 1);
}

QString TFormFileInfo::GetInfoAsText()
{
    const QString path = ShownFileName();
    if (path.isEmpty())
        return QString();
    TFileInfoReportInput in;
    in.FilePath = path;
    // Captions and values are listed in the same order, so the report pairs them by position.
    in.Captions = {lblFileSizeDesc->text(),
                   lblDurationDesc->text(),
                   lblOverallBitrateDesc->text(),
                   lblFormatDesc->text(),
                   lblEncodedApplicationDesc->text(),
                   lblNumberOfDataStreamsDesc->text(),
                   lblNumberOfAudioStreamsDesc->text()};
    in.Values = {lblFileSize->text(),
                 lblDuration->text(),
                 lblOverallBitrate->text(),
                 lblFormat->text(),
                 lblEncodedApplication->text(),
                 lblNumberOfDataStreams->text(),
                 lblNumberOfAudioStreams->text()};
    TAudioStreamTexts &c = in.AudioCaptions;
    // CodecAlone gets the same caption as Codec.
    c.Codec = c.CodecAlone = lblAudioCodecDesc->text();
    c.Profile = lblAudioProfileDesc->text();
    c.Bitrate = lblAudioBitrateDesc->text();
    c.Channels = lblChannelsDesc->text();
    c.SamplingRate = lblSamplingRateDesc->text();
    c.BitsPerSample = lblBitsPerSampleDesc->text();
    c.Frames = lblAudioFramesDesc->text();
    c.VideoDelay = lblVideoDelayDesc->text();
    c.Language = lblAudioLanguageDesc->text();
    c.StreamSize = lblAudioStreamSizeDesc->text();
    c.EncodedLibrary = lblAudioEncodedLibraryDesc->text();
    c.StreamIndex = lblAudioStreamIndexDesc->text();
    // Reads every stream row from the grid; UpdateList sets both items of each row.
    for (int r = 0; r < ngFFmpegModel->rowCount(); ++r)
        in.StreamRows.push_back({ngFFmpegModel->item(r, colStreamNo)->text(),
                                 ngFFmpegModel->item(r, colStreamInfo)->text()});
    in.MediaInfoText = meMediaInfo->toPlainText();
    // meDetails is empty until UpdateList's prober step has run for the shown file.
    in.ProbeText = meDetails;
    // A file that has gone since leaves the cleared record: size 0, no audio blocks.
    AnalyzeWithFFmpeg(path, GetFFmpegExe(AppParams), in.Record);
    in.ToolsText = ToolsInfoText(20);
    // The CRC is passed as a function, not a value, so the report computes it itself.
    in.Crc = [](const QString &f) { return GetFileCrc32(f); };
    return FileInfoReportText(in);
}

bool TFormFileInfo::SaveReportTo(const QString &FileName, const QString &Report) const
{
    if (FileName.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The report is written as UTF-8, preceded by the UTF-8 byte order mark.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + Report.toUtf8();
    // A short write and a failed commit both count as failure.
    return f.write(bytes) == bytes.size() && f.commit();
}

void TFormFileInfo::actCopyToClipboardExecute()
{
    if (ShownFileName().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(GetInfoAsText());
}

void TFormFileInfo::actSaveExecute()
{
    const QString path = ShownFileName();
    if (path.isEmpty())
        return;
    const QFileInfo fi(path);
    // The proposed name keeps the media file's extension and appends "_info.txt": /music/a.m4a
    // gives /music/a.m4a_info.txt.
    const QString proposed = fi.path() + u'/' + fi.fileName() + QStringLiteral("_info.txt");
    // A null hook behaves like a cancelled dialog.
    const QString target = AskSaveFileName ? AskSaveFileName(this, proposed) : QString();
    if (target.isEmpty())
        return;
    // The message shows the path the user chose, with the application's name as title and an error
    // icon.
    if (!SaveReportTo(target, GetInfoAsText()))
        MsgBox(FormatLangStr(AppStrings.Main.CannotSaveFile, target), QStringLiteral("Kelvara"),
               this, MB_ICONERROR);
}

QString TFormFileInfo::DefaultAskSaveFileName(const QString &Proposed)
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    // Overwrite confirmation stays on.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    dlg.setOptions(dlg.options() | QFileDialog::HideNameFilterDetails);
    dlg.setNameFilter(SaveDialogFilter);
    const QFileInfo fi(Proposed);
    dlg.setDirectory(fi.path());
    dlg.selectFile(fi.fileName());
    // Cancel, or an accepted dialog with nothing selected, returns an empty name, which
    // actSaveExecute treats as a cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

void TFormFileInfo::actCloseExecute()
{
    // close() passes through closeEvent, which saves the settings.
    close();
}

void TFormFileInfo::actEscExecute()
{
    close();
}

void TFormFileInfo::closeEvent(QCloseEvent *event)
{
    // Settings are saved on every close, whether from the buttons, Esc or the title bar.
    SaveSettingsToIni();
    QDialog::closeEvent(event);
}

void TFormFileInfo::SaveSettingsToIni()
{
    // Without a settings file name, settings are neither written nor read.
    if (AppParams.IniName.isEmpty())
        return;
    TQzpMemIniFile ini(AppParams.IniName, TIniEncoding::Utf8);
    const QString section = QStringLiteral("FileInfo");
    ini.WriteInteger(section, QStringLiteral("Width"), width());
    ini.WriteInteger(section, QStringLiteral("Height"), height());
    // The tab is stored by name, not by index.
    QString tab = QStringLiteral("Basic");
    if (pc->currentWidget() == tsMediaInfo)
        tab = QStringLiteral("MediaInfo");
    else if (pc->currentWidget() == tsFFprobe)
        tab = QStringLiteral("FFprobe");
    ini.WriteString(section, QStringLiteral("ActiveTab"), tab);
    ini.UpdateFile(); // a settings file that cannot be written keeps its old state
}

void TFormFileInfo::LoadSettingsFromIni()
{
    // A missing settings file keeps the size and tab set in the constructor.
    if (AppParams.IniName.isEmpty() || !QFileInfo(AppParams.IniName).isFile())
        return;
    const auto document = ReadSharedIni(AppParams.IniName, TIniEncoding::Utf8);
    const TQzpMemIniFile &ini = *document;
    const QString section = QStringLiteral("FileInfo");
    // The current size is the default, so absent keys leave it unchanged.
    resize(ini.ReadInteger(section, QStringLiteral("Width"), width()),
           ini.ReadInteger(section, QStringLiteral("Height"), height()));
    const QString tab =
        ini.ReadString(section, QStringLiteral("ActiveTab"), QStringLiteral("basic")).toLower();
    if (tab == QLatin1String("mediainfo"))
        pc->setCurrentWidget(tsMediaInfo);
    else if (tab == QLatin1String("ffprobe"))
        pc->setCurrentWidget(tsFFprobe);
    else
        pc->setCurrentWidget(tsBasic);
}

} // namespace kelvara
