/*
 * Shows a conversion batch in a dialog: the engine's TProgressHandler parses each console line and
 * calls the IProgressView setters, which update the labels and the level bar. conev sets
 * FHandlingLine around the handler, so changes made during a line only mark FLineChanged and
 * ShowLine paints them in one synchronous repaint. Outside a line, Changed repaints at once. The
 * status colour is judged against a render of the panel's background behind lblStatus. It is
 * judged again on show and on style change, because the ground or the label's geometry may have
 * changed.
 */
#include "ui/Progress.h"

#include "components/Canvas.h"
#include "components/Panel.h"
#include "engine/AppStrings.h"
#include "engine/settings/SharedIni.h"
#include "foundation/MemIniFile.h"
#include "foundation/WindowRaise.h"
#include "ui/AccessLetters.h"
#include "ui/CaptionSetters.h"
#include "ui/Glyphs.h"
#include "ui/StyleAppliers.h"
#include "ui/StyleManager.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvara
{

namespace
{

// Section name of the settings INI, read by LoadSettings.
const QString kProgressSection = QStringLiteral("PROGRESS");

// Blends each RGB channel linearly and drops alpha: T=0 gives A, T=1 gives B, and red 1.0 towards
// black at T=0.25 gives 0.75.
QColor MixColors(const QColor &A, const QColor &B, double T)
{
    return QColor::fromRgbF(float(A.redF() + (B.redF() - A.redF()) * T),
                            float(A.greenF() + (B.greenF() - A.greenF()) * T),
                            float(A.blueF() + (B.blueF() - A.blueF()) * T));
}

// Wanted where it reads at 4.5:1 on every colour of the ground, else the colour nearest to it
// towards black or white that does (the status colours are the settings', the ground the
// style's).
QColor ReadableOn(const QColor &Wanted, const QImage &Ground)
{
    // Seeded the wrong way round on purpose, so the first pixel replaces both; after the scan they
    // hold the extremes by contrast against black.
    QColor darkest = Qt::white, lightest = Qt::black;
    for (int y = 0; y < Ground.height(); ++y)
        for (int x = 0; x < Ground.width(); ++x) {
            const QColor c = Ground.pixelColor(x, y);
            if (ContrastRatio(c, Qt::black) < ContrastRatio(darkest, Qt::black))
                darkest = c;
            if (ContrastRatio(c, Qt::black) > ContrastRatio(lightest, Qt::black))
                lightest = c;
        }
    // A null image skips both loops above; the darkest and lightest values are then only seeds, so
    // the wanted colour is kept as it is.
    if (Ground.isNull())
        return Wanted;
    // A colour reads only if it clears ReadableContrast against both extremes, so it reads on
    // every pixel between them.
    const auto reads = [&](const QColor &c) {
        return ContrastRatio(c, darkest) >= ReadableContrast &&
               ContrastRatio(c, lightest) >= ReadableContrast;
    };
    // Mixes in steps of 1/40, trying black then white at each step, so the smallest change in
    // either direction wins; i=0 is Wanted itself, and a tie in step favours black.
    constexpr int Steps = 40;
    for (int i = 0; i <= Steps; ++i)
        for (const QColor &end : {QColor(Qt::black), QColor(Qt::white)}) {
            const QColor c = MixColors(Wanted, end, double(i) / Steps);
            if (reads(c))
                return c;
        }
    // When no mix reads on both extremes, black or white is chosen, whichever stands further from
    // its own nearest extreme.
    return ContrastRatio(Qt::black, darkest) >= ContrastRatio(Qt::white, lightest)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

} // namespace

// --- TProgressLevelBar ------------------------------------------------------------------------

const TProgressLevelBar::TColors TProgressLevelBar::DesignedColors{};

TProgressLevelBar::TProgressLevelBar(QWidget *parent) : QWidget(parent)
{
    // Only the width grows with the layout; the height stays at sizeHint's 18.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TProgressLevelBar::SetPosition(int value)
{
    // Clamping happens before the comparison, so 150 and then 120 both become 100 and the second
    // call repaints nothing.
    value = std::clamp(value, 0, 100);
    if (value == FPosition)
        return;
    FPosition = value;
    update();
}

void TProgressLevelBar::SetColors(const TColors &colors)
{
    FColors = colors;
    update();
}

QSize TProgressLevelBar::sizeHint() const
{
    return QSize(200, 18);
}

void TProgressLevelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, ToQColor(FColors.Background));
    const QRect inner = all.adjusted(1, 1, -1, -1);
    // A 200-pixel bar has a 198-pixel inner part; at 50 % that fills 99 pixels, and integer
    // division rounds down.
    const int filled = inner.width() * FPosition / 100;
    if (filled > 0) {
        // With the designed limits 70 and 100, positions 0..69 use level 0, 70..99 level 1, and
        // only 100 uses level 2.
        const int level =
            FPosition < FColors.Level1Perc ? 0 : (FPosition < FColors.Level2Perc ? 1 : 2);
        QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
        gradient.setColorAt(0, ToQColor(FColors.Levels[level].Color));
        gradient.setColorAt(1, ToQColor(FColors.Levels[level].ColorTo));
        painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), gradient);
    }
    // The border and the percentage are drawn after the fill so they stay on top; the -1 keeps the
    // 1-pixel outline inside the widget.
    painter.setPen(ToQColor(FColors.Border));
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    painter.setPen(ToQColor(FColors.PercentFont));
    painter.drawText(inner, Qt::AlignCenter, QStringLiteral("%1%").arg(FPosition));
}

// --- TFormProgress ----------------------------------------------------------------------------

TFormProgress::TFormProgress(QWidget *parent, IEventPump *pump)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FHandler(this, pump)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowIcon(ProgramGlyphIcon(TGlyphKind::Program)); // no owner lends it the icon
    // Exposes the handler's timer; FHandler is constructed before this body runs, so the pointer
    // is valid here.
    tmAbort = &FHandler.tmAbort;

    pnMain = new TQzpPanel(this);
    pnMain->setObjectName(QStringLiteral("pnMain"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnMain);

    auto desc = [this](const char *name) {
        auto *label = new TQzpLabel(pnMain);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    // Generic lambda that gives back the label with the type it was given; bold marks the values
    // read most often.
    auto value = [this]<class Label>(Label *label, const char *name, bool bold) {
        label->setObjectName(QLatin1String(name));
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        return label;
    };
    lblStatusDesc = desc("lblStatusDesc");
    lblInputFileDesc = desc("lblInputFileDesc");
    lblOutputFileDesc = desc("lblOutputFileDesc");
    lblTimeDesc = desc("lblTimeDesc");
    lblSizeDesc = desc("lblSizeDesc");
    lblBitrateDesc = desc("lblBitrateDesc");
    lblSpeedDesc = desc("lblSpeedDesc");
    lblProgress = desc("lblProgress");
    lblStatus = value(new TQzpLabel(pnMain), "lblStatus", false);
    lblInputFile = value(new TQzpLabel(pnMain), "lblInputFile", false);
    lblOutputFile = value(new TQzpLabel(pnMain), "lblOutputFile", true);
    // These three span eight grid columns and may hold long paths, so they end in an ellipsis
    // rather than widening the window.
    for (TQzpLabel *label : {lblStatus, lblInputFile, lblOutputFile})
        label->SetEllipsisPosition(epEndEllipsis);
    lblTime = value(new TQzpLabel(pnMain), "lblTime", false);
    lblSize = value(new TQzpLabel(pnMain), "lblSize", false);
    lblBitrate = value(new TQzpLabel(pnMain), "lblBitrate", false);
    lblSpeed = value(new TQzpLabel(pnMain), "lblSpeed", true);

    pbFile = new TProgressLevelBar(pnMain);
    pbFile->setObjectName(QStringLiteral("pbFile"));
    chCloseAfterConversion = new QCheckBox(pnMain);
    chCloseAfterConversion->setObjectName(QStringLiteral("chCloseAfterConversion"));
    // Checked by default; LoadSettings may replace this from the INI.
    chCloseAfterConversion->setChecked(true);

    actAbort = new QAction(this);
    actAbort->setObjectName(QStringLiteral("actAbort"));
    actF8 = new QAction(this);
    actF8->setObjectName(QStringLiteral("actF8"));
    actF8->setShortcut(QKeySequence(Qt::Key_F8));
    actF8->setShortcutContext(Qt::WindowShortcut);
    // The action must belong to the window for its F8 shortcut to fire, since it is in no menu.
    addAction(actF8);
    btnAbort = new TQzpPngButton(pnMain);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    // Keeps Enter from pressing Abort, which a dialog would otherwise do with an auto-default
    // button.
    btnAbort->setAutoDefault(false);
    btnAbort->setMinimumWidth(90);
    btnAbort->SetAction(actAbort);
    connect(actAbort, &QAction::triggered, this, &TFormProgress::actAbortExecute);
    connect(actF8, &QAction::triggered, this, &TFormProgress::actF8Execute);

    auto *grid = new QGridLayout(pnMain);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->addWidget(lblStatusDesc, 0, 0);
    grid->addWidget(lblStatus, 0, 1, 1, 8);
    grid->addWidget(lblInputFileDesc, 1, 0);
    grid->addWidget(lblInputFile, 1, 1, 1, 8);
    grid->addWidget(lblOutputFileDesc, 2, 0);
    grid->addWidget(lblOutputFile, 2, 1, 1, 8);
    grid->addWidget(lblTimeDesc, 3, 0);
    grid->addWidget(lblTime, 3, 1);
    grid->addWidget(lblSizeDesc, 3, 2);
    grid->addWidget(lblSize, 3, 3);
    grid->addWidget(lblBitrateDesc, 3, 4);
    grid->addWidget(lblBitrate, 3, 5);
    grid->addWidget(lblSpeedDesc, 3, 6);
    grid->addWidget(lblSpeed, 3, 7);
    // Only the empty ninth column stretches, so the figures row stays packed to the left.
    grid->setColumnStretch(8, 1);
    grid->addWidget(lblProgress, 4, 0);
    grid->addWidget(pbFile, 4, 1, 1, 8);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chCloseAfterConversion);
    bottom->addStretch(1);
    bottom->addWidget(btnAbort);
    grid->addLayout(bottom, 5, 0, 1, 9);

    // FormCreate: a fixed height, at least 600 wide.
    SetInputFile(QString());
    // Clears the texts before sizeHint is measured, so the fixed height does not depend on
    // leftover text; the window is not visible yet, so Changed paints nothing.
    ClearStats();
    lblStatus->clear();
    lblOutputFile->clear();
    pbFile->SetPosition(0);
    setMinimumWidth(600);
    // The stored width is applied after this default; QWidget::resize holds a smaller stored width
    // at the 600 minimum.
    resize(640, sizeHint().height());
    setFixedHeight(sizeHint().height());
    LoadSettings();
    SetLang();
    // The Windows palette restores the bar as designed.
    FillProgressWindowsColors(VisualStyleColors[spWindows], TProgressLevelBar::DesignedColors);
    SetStyleColors(AppParams.StyleName);
    SetPngButtonFonts(btnAbort, QStringLiteral("Segoe UI"), 8);
    KeepFocusedBorderSeen(btnAbort->Appearance());
}

void TFormProgress::conev(std::uint32_t pID, const QString &OutputLine)
{
    {
        // The rollback restores FHandlingLine when the block ends, even if the handler throws, so
        // later setters repaint at once again.
        const QScopedValueRollback handling(FHandlingLine, true);
        FHandler.conev(pID, OutputLine);
    }
    ShowLine();
}

void TFormProgress::ShowLine()
{
    // The bar, the status and the figures come from one progress line: painted together now,
    // not the figures one line later, when the next line's pump gets to them.
    if (!FLineChanged)
        return;
    // The flag is cleared even when hidden, so a stale change cannot force a paint later.
    FLineChanged = false;
    if (!isVisible())
        return;
    // A figure that grew moves its neighbours: the row takes its new places first.
    pnMain->layout()->activate();
    // repaint paints synchronously, without waiting for an event pump.
    pnMain->repaint();
}

void TFormProgress::SetLineText(TQzpLabel *Label, const QString &Text)
{
    // An unchanged text is skipped, so lines that repeat the same figures cause no repaint.
    if (Label->text() == Text)
        return;
    Label->setText(Text);
    Changed();
}

void TFormProgress::Changed()
{
    if (FHandlingLine) {
        FLineChanged = true;
        return;
    }
    // Outside a line the batch goes on without a pump (a file's analysis, a tool that prints
    // nothing yet): what the screen shows is what is painted now.
    if (!isVisible())
        return;
    pnMain->layout()->activate();
    pnMain->repaint();
}

void TFormProgress::SetLang()
{
    const TProgressModuleStrings &s = AppStrings.Progress;
    SetLabelCaption(lblStatusDesc, s.lblStatus);
    SetLabelCaption(lblInputFileDesc, s.lblInputFile);
    SetLabelCaption(lblOutputFileDesc, s.lblOutputFile);
    SetLabelCaption(lblProgress, s.lblProgress);
    // Idle, the button closes the window: Abort only while a batch runs.
    FCloseAfterText = s.chCloseAfterConversion;
    if (Batch.ConversionRunning) {
        setWindowTitle(s.Caption);
        SetAbortText(s.btnAbort);
    } else {
        ShowProgressIdle(*this);
    }
    SetLabelCaption(lblTimeDesc, s.lblTime);
    SetLabelCaption(lblSizeDesc, s.lblSize);
    SetLabelCaption(lblBitrateDesc, s.lblBitrate);
    SetLabelCaption(lblSpeedDesc, s.lblSpeed);
}

void TFormProgress::LoadSettings()
{
    // Without an INI the controls keep their constructor defaults.
    if (AppParams.IniName.isEmpty() || !QFileInfo::exists(AppParams.IniName))
        return;
    const auto document = ReadSharedIni(AppParams.IniName, TIniEncoding::Utf8);
    const TQzpMemIniFile &ini = *document;
    // The current width is the fallback and the height stays as set, since the window has a fixed
    // height.
    resize(ini.ReadInteger(kProgressSection, QStringLiteral("Width"), width()), height());
    chCloseAfterConversion->setChecked(ini.ReadBool(kProgressSection,
                                                    QStringLiteral("CloseAfterConversion"),
                                                    chCloseAfterConversion->isChecked()));
}

void TFormProgress::SetStyleColors(const QString &StyleName)
{
    // A new style changes the panel's ground, so the status colour is judged again.
    FStyleName = StyleName;
    SetProgressBarStyleColors(pbFile, GetStyleColors(StyleName, VisualStyleColors));
    ShowStatusColor();
}

void TFormProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Laid out for the screen now: the status colour is judged on the ground it stands on.
    pnMain->layout()->activate();
    ShowStatusColor();
}

void TFormProgress::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Hidden by the program, not minimised by the window manager.
    if (!event->spontaneous())
        FPlace = geometry().topLeft();
}

void TFormProgress::actAbortExecute()
{
    FHandler.actAbortExecute();
}

void TFormProgress::tmAbortTimer()
{
    FHandler.tmAbortTimer();
}

void TFormProgress::actF8Execute()
{
    if (!Batch.ConversionRunning)
        close();
}

void TFormProgress::FormClose()
{
    // Closing during a batch aborts it through the action; closing the idle window does nothing
    // more.
    if (Batch.ConversionRunning)
        actAbort->trigger();
}

void TFormProgress::closeEvent(QCloseEvent *event)
{
    FormClose();
    // The close is accepted even during a batch: the abort has been triggered and the window only
    // hides.
    event->accept(); // the window hides; it lives as long as the application
}

void TFormProgress::reject()
{
    // Esc closes the idle window like any other; during a batch it neither closes nor aborts.
    actF8Execute();
}

// --- IProgressView ----------------------------------------------------------------------------

void TFormProgress::SetInputFile(const QString &text)
{
    SetLineText(lblInputFile, text);
}

void TFormProgress::SetOutputFile(const QString &text)
{
    SetLineText(lblOutputFile, text);
}

void TFormProgress::SetStatus(const QString &text)
{
    SetLineText(lblStatus, text);
}

void TFormProgress::SetStatusColor(TColor color)
{
    FStatusColor = color;
    ShowStatusColor();
}

void TFormProgress::ShowStatusColor()
{
    // The ground the panel paints where the status stands, without the label's text.
    QImage ground;
    // An invalid or empty geometry, as before the first layout, leaves the image null, and the
    // wanted colour is used unchanged.
    if (const QRect at = lblStatus->geometry(); at.isValid() && !at.isEmpty()) {
        ground = QImage(at.size(), QImage::Format_RGB32);
        ground.fill(Qt::magenta);
        // Renders only the panel's background for the label's rectangle, placed at the image
        // origin; the magenta fill stays where the panel paints nothing.
        pnMain->render(&ground, QPoint(), QRegion(at), QWidget::DrawWindowBackground);
    }
    QPalette palette = lblStatus->palette();
    const QColor shown = palette.color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, ReadableOn(ToQColor(FStatusColor), ground));
    lblStatus->setPalette(palette);
    // Only an actual colour change repaints; a repeated colour costs nothing.
    if (palette.color(QPalette::WindowText) != shown)
        Changed();
}

void TFormProgress::SetPosition(int percent)
{
    const int before = pbFile->Position();
    pbFile->SetPosition(percent);
    // Compares the clamped positions, so only a visible change of the bar counts.
    if (pbFile->Position() != before)
        Changed();
}

void TFormProgress::SetTime(const QString &text)
{
    SetLineText(lblTime, text);
}

void TFormProgress::SetSize(const QString &text)
{
    SetLineText(lblSize, text);
}

void TFormProgress::SetBitrate(const QString &text)
{
    SetLineText(lblBitrate, text);
}

void TFormProgress::SetSpeed(const QString &text)
{
    SetLineText(lblSpeed, text);
}

void TFormProgress::ClearStats()
{
    // Each label goes through SetLineText, so labels that are already empty cause no repaint.
    for (TQzpLabel *label : {lblTime, lblSize, lblBitrate, lblSpeed})
        SetLineText(label, QString());
}

void TFormProgress::SetCaption(const QString &text)
{
    setWindowTitle(text);
}

void TFormProgress::SetAppTitle(const QString &text)
{
    // Stored for AppTitle() and then announced; SetMainCaption only announces.
    FAppTitle = text;
    emit AppTitleChanged(text);
}

void TFormProgress::SetMainCaption(const QString &text)
{
    emit MainCaptionChanged(text);
}

void TFormProgress::ShowRestored()
{
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // The window's own place, as it was, given as the window's and not its frame's: the place
    // the first show centred it by names the frame, and a window manager that puts the frame
    // there again would open each later batch a title bar lower.
    if (!isVisible() && FPlace)
        setGeometry(QRect(*FPlace, size()));
    show();
}

void TFormProgress::ShowView()
{
    ShowRestored();
    RaiseWindow(this);
    // The button the keyboard works from, shown with its focus; Space or the access key aborts.
    if (!focusWidget())
        btnAbort->setFocus(Qt::ActiveWindowFocusReason);
}

void TFormProgress::HideView()
{
    hide();
}

bool TFormProgress::ViewVisible() const
{
    return isVisible();
}

void TFormProgress::SetAbortText(const QString &text)
{
    // Both controls by key, whatever letters the language file gives or leaves out.
    const QStringList lettered = WithAccessLetters({text, FCloseAfterText});
    // The list comes back in the order given: the Abort caption first, then the check box caption.
    SetActionCaption(actAbort, lettered[0]);
    SetCheckBoxCaption(chCloseAfterConversion, lettered[1]);
}

bool TFormProgress::CloseAfterConversion() const
{
    // The value the user left checked, or the INI's, or true by default.
    return chCloseAfterConversion->isChecked();
}

} // namespace kelvara
