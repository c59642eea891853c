/*
 * A label widget that lays out a small tagged text into positioned words and link records, paints
 * them, and tracks the mouse over links. Each settings object fires OnChange on a real change, and
 * the constructor wires all of them to ParamsChanged, which rebuilds the layout and repaints.
 * RebuildLayout collects TVHLayoutSettings, runs TBuilder with a measurer that uses the painting
 * fonts, keeps the words, lines and link data, then auto-sizes. Painting draws only the visible
 * part of the text bitmap between the background and the border. Mouse moves update hover state,
 * cursor and the enter and leave events, and a left click inside the label reports the hovered
 * link.
 */
#include "components/HTMLText2.h"

#include "foundation/Conversion.h"
#include "foundation/Math.h"
#include "platform/Shell.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <optional>

namespace kelvara
{

namespace
{

// Keeps 64-bit coordinate sums such as Left plus bitmap width from wrapping when they go back into
// int.
int Stored(qint64 v)
{
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Fire(const TChangeEvent &event, TPersistent *sender)
{
    if (event)
        event(sender);
}

// A size of zero or below becomes 8 points.
TVHFont FromTFont(const TFont &font)
{
    TVHFont f;
    f.Name = font.Name();
    f.Size = font.Size() > 0 ? font.Size() : 8;
    const TFontStyles s = font.Style();
    f.Bold = s & fsBold;
    f.Italic = s & fsItalic;
    f.Underline = s & fsUnderline;
    f.StrikeOut = s & fsStrikeOut;
    f.Color = font.Color();
    return f;
}

// Measures with the fonts the label draws with, so layout and painting agree.
class TQtTextMeasure : public ITextMeasure
{
  public:
    // One QFontMetrics is kept for the last font asked for and rebuilt only when the font differs,
    // so a run of words in the same font reuses it.
    QSize TextExtent(const TVHFont &font, const QString &text) override
    {
        if (!Metrics || !(font == Font)) {
            Font = font;
            Metrics.emplace(TVwHTMLText2::ToQFont(font));
        }
        return QSize(Metrics->horizontalAdvance(text), Metrics->height());
    }

  private:
    TVHFont Font;
    std::optional<QFontMetrics> Metrics;
};

// The program sets a cursor through this, so its own change is not taken as the default.
class TQuietFlag
{
  public:
    // Sets the flag for the guard's lifetime and clears it in the destructor.
    explicit TQuietFlag(bool &flag) : Flag(flag) { Flag = true; }
    ~TQuietFlag() { Flag = false; }
    TQuietFlag(const TQuietFlag &) = delete;
    TQuietFlag &operator=(const TQuietFlag &) = delete;

  private:
    bool &Flag;
};

} // namespace

// --- Settings objects ---------------------------------------------------------------------

TVHStyleLinkProp::TVHStyleLinkProp(TVHKindStyleLinkProp Kind)
    : FKind(Kind), FFontColor(Kind == tslpNormal ? 0xFF0000 /* blue */ : 0x0000FF /* red */)
{
}

void TVHStyleLinkProp::Changed()
{
    Fire(OnChange, this);
}

// Setters in these objects store and notify only when the value really changes. Assign always
// notifies once, even when nothing differed.
void TVHStyleLinkProp::SetFontColor(TColor Value)
{
    if (Value != FFontColor) {
        FFontColor = Value;
        Changed();
    }
}

void TVHStyleLinkProp::SetBackColor(TColor Value)
{
    if (Value != FBackColor) {
        FBackColor = Value;
        Changed();
    }
}

void TVHStyleLinkProp::SetUnderline(bool Value)
{
    if (Value != FUnderline) {
        FUnderline = Value;
        Changed();
    }
}

void TVHStyleLinkProp::Assign(const TVHStyleLinkProp &Source)
{
    if (&Source == this)
        return;
    FFontColor = Source.FFontColor;
    FBackColor = Source.FBackColor;
    FUnderline = Source.FUnderline;
    Changed();
}

void TVHTagHRParams::Changed()
{
    Fire(OnChange, this);
}

void TVHTagHRParams::SetStyle(TPenStyle Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

void TVHTagHRParams::SetLineHeight(int Value)
{
    if (Value != FLineHeight) {
        FLineHeight = Value;
        Changed();
    }
}

void TVHTagHRParams::Assign(const TVHTagHRParams &Source)
{
    if (&Source == this)
        return;
    FStyle = Source.FStyle;
    FLineHeight = Source.FLineHeight;
    Changed();
}

// Header fonts start as bold Arial at the given points, and any font change is passed on as this
// object's change.
TVHTagHeaderParams::TVHTagHeaderParams(int Points)
{
    FFont.SetName(QStringLiteral("Arial"));
    FFont.SetSize(Points);
    FFont.SetStyle(fsBold);
    FFont.OnChange = [this](TPersistent *) { Changed(); };
}

void TVHTagHeaderParams::Changed()
{
    Fire(OnChange, this);
}

void TVHTagHeaderParams::SetBackgroundColor(TColor Value)
{
    if (Value != FBackgroundColor) {
        FBackgroundColor = Value;
        Changed();
    }
}

void TVHTagHeaderParams::SetAlignment(Qt::AlignmentFlag Value)
{
    // Any alignment other than right or horizontal centre is stored as left; Qt::AlignJustify, for
    // instance, becomes Qt::AlignLeft.
    if (Value != Qt::AlignRight && Value != Qt::AlignHCenter)
        Value = Qt::AlignLeft;
    if (Value != FAlignment) {
        FAlignment = Value;
        Changed();
    }
}

void TVHTagHeaderParams::SetTransparent(bool Value)
{
    if (Value != FTransparent) {
        FTransparent = Value;
        Changed();
    }
}

void TVHTagHeaderParams::Assign(const TVHTagHeaderParams &Source)
{
    if (&Source == this)
        return;
    // The font's handler is taken off while copying so the copy does not notify through it. The
    // single Changed at the end reports the whole assignment.
    const TChangeEvent fontChange = std::move(FFont.OnChange);
    FFont.OnChange = nullptr;
    FFont.Assign(Source.FFont);
    FFont.OnChange = fontChange;
    FBackgroundColor = Source.FBackgroundColor;
    FAlignment = Source.FAlignment;
    FTransparent = Source.FTransparent;
    Changed();
}

void TVHInternalMargins::Changed()
{
    Fire(OnChange, this);
}

void TVHInternalMargins::SetLeft(int Value)
{
    if (Value != FLeft) {
        FLeft = Value;
        Changed();
    }
}

void TVHInternalMargins::SetRight(int Value)
{
    if (Value != FRight) {
        FRight = Value;
        Changed();
    }
}

void TVHInternalMargins::SetEnabled(bool Value)
{
    if (Value != FEnabled) {
        FEnabled = Value;
        Changed();
    }
}

void TVHInternalMargins::Assign(const TVHInternalMargins &Source)
{
    if (&Source == this)
        return;
    FLeft = Source.FLeft;
    FRight = Source.FRight;
    FEnabled = Source.FEnabled;
    Changed();
}

TVHTagLIParams::TVHTagLIParams(int Margin, TVHBulletType BulletType)
    : FMargin(Margin), FBulletType(BulletType)
{
}

void TVHTagLIParams::Changed()
{
    Fire(OnChange, this);
}

void TVHTagLIParams::SetMargin(int Value)
{
    if (Value != FMargin) {
        FMargin = Value;
        Changed();
    }
}

void TVHTagLIParams::SetBulletType(TVHBulletType Value)
{
    if (Value != FBulletType) {
        FBulletType = Value;
        Changed();
    }
}

void TVHTagLIParams::SetCustomString(const QString &Value)
{
    if (Value != FCustomString) {
        FCustomString = Value;
        // The custom string only shows with btCustomString, so other bullet types store it without
        // a notification.
        if (FBulletType == btCustomString)
            Changed();
    }
}

void TVHTagLIParams::SetSpacing(int Value)
{
    // Example: 300 is stored as 255, and -4 as 0.
    Value = std::clamp(Value, 0, 255);
    if (Value != FSpacing) {
        FSpacing = Value;
        Changed();
    }
}

void TVHTagLIParams::Assign(const TVHTagLIParams &Source)
{
    if (&Source == this)
        return;
    FMargin = Source.FMargin;
    FBulletType = Source.FBulletType;
    FCustomString = Source.FCustomString;
    FSpacing = Source.FSpacing;
    Changed();
}

TVHBorder::TVHBorder()
{
    FPen.OnChange = [this](TPersistent *) { Changed(); };
}

void TVHBorder::Changed()
{
    Fire(OnChange, this);
}

void TVHBorder::SetVisible(bool Value)
{
    if (Value != FVisible) {
        FVisible = Value;
        Changed();
    }
}

void TVHBorder::Assign(const TVHBorder &Source)
{
    if (&Source == this)
        return;
    // The pen's handler is taken off for the copy, as in the header Assign, so one Changed reports
    // everything.
    const TChangeEvent penChange = std::move(FPen.OnChange);
    FPen.OnChange = nullptr;
    FPen.Assign(Source.FPen);
    FPen.OnChange = penChange;
    FVisible = Source.FVisible;
    Changed();
}

void TVHTagSubSupParams::Changed()
{
    Fire(OnChange, this);
}

void TVHTagSubSupParams::SetPosYDelta(int Value)
{
    // Both deltas are held in -128..127; 200 becomes 127.
    Value = std::clamp(Value, -128, 127);
    if (Value != FPosYDelta) {
        FPosYDelta = Value;
        Changed();
    }
}

void TVHTagSubSupParams::SetFontSizeDelta(int Value)
{
    Value = std::clamp(Value, -128, 127);
    if (Value != FFontSizeDelta) {
        FFontSizeDelta = Value;
        Changed();
    }
}

void TVHTagSubSupParams::Assign(const TVHTagSubSupParams &Source)
{
    if (&Source == this)
        return;
    FPosYDelta = Source.FPosYDelta;
    FFontSizeDelta = Source.FFontSizeDelta;
    Changed();
}

// --- The label ----------------------------------------------------------------------------

TVwHTMLText2::TVwHTMLText2(QWidget *parent) : QWidget(parent)
{
    // Every paint fills the whole widget, so Qt need not clear it first. Mouse tracking delivers
    // moves without a pressed button, which the link hover relies on.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The cursor restored after a link hover; event() keeps it current.
    FDefaultCursor = cursor();
    // Any change in any settings object ends in one relayout and repaint.
    const TChangeEvent changed = [this](TPersistent *) { ParamsChanged(); };
    FStyleLinkNormal.OnChange = changed;
    FStyleLinkHover.OnChange = changed;
    FTagHRParams.OnChange = changed;
    FTagH1Params.OnChange = changed;
    FTagH2Params.OnChange = changed;
    FTagH3Params.OnChange = changed;
    FInternalMargins.OnChange = changed;
    FTagLIParams.OnChange = changed;
    FTagLI2Params.OnChange = changed;
    FBorder.OnChange = changed;
    FTagSUBParams.OnChange = changed;
    FTagSUPParams.OnChange = changed;
}

TVwHTMLText2::~TVwHTMLText2() = default;

void TVwHTMLText2::SetText(const QString &Value)
{
    if (Value != FText) {
        FText = Value;
        RebuildAndRepaint();
    }
}

void TVwHTMLText2::SetAutoWidth(bool Value)
{
    if (Value != FAutoWidth) {
        FAutoWidth = Value;
        // Turning auto-size on relayouts, which also resizes. Turning it off only tells the
        // parent's layout that the size hint changed.
        if (Value)
            RebuildLayout();
        updateGeometry();
    }
}

void TVwHTMLText2::SetAutoHeight(bool Value)
{
    if (Value != FAutoHeight) {
        FAutoHeight = Value;
        if (Value)
            RebuildLayout();
        updateGeometry();
    }
}

void TVwHTMLText2::SetMaxWidth(int Value)
{
    if (Value != FMaxWidth) {
        FMaxWidth = Value;
        RebuildLayout();
    }
}

void TVwHTMLText2::SetVerticalAlignment(TVHVerticalAlignment Value)
{
    if (Value != FVerticalAlignment) {
        FVerticalAlignment = Value;
        RebuildAndRepaint();
    }
}

void TVwHTMLText2::SetExtraLineSpacing(int Value)
{
    // Example: 12 is stored as 10, and -9 as -5.
    Value = std::clamp(Value, -5, 10);
    if (Value != FExtraLineSpacing) {
        FExtraLineSpacing = Value;
        RebuildAndRepaint();
    }
}

void TVwHTMLText2::SetExtraWordSpacing(int Value)
{
    Value = std::clamp(Value, 0, 5);
    if (Value != FExtraWordSpacing) {
        FExtraWordSpacing = Value;
        RebuildAndRepaint();
    }
}

// The background colour does not affect the layout, so only a repaint is scheduled.
void TVwHTMLText2::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        QPalette p = palette();
        p.setColor(QPalette::Window, ToQColor(Value));
        setPalette(p);
        update();
    }
}

// The font colour is part of the layout settings, so the words are rebuilt.
void TVwHTMLText2::SetFontColor(TColor Value)
{
    if (Value != FFontColor) {
        FFontColor = Value;
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ToQColor(Value));
        setPalette(p);
        RebuildAndRepaint();
    }
}

void TVwHTMLText2::BeginUpdate()
{
    ++FUpdateCount;
}

void TVwHTMLText2::EndUpdate()
{
    // The rebuild runs once, when the count returns to zero. An EndUpdate without a matching
    // BeginUpdate is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        RebuildAndRepaint();
}

void TVwHTMLText2::ParamsChanged()
{
    RebuildAndRepaint();
}

void TVwHTMLText2::RebuildAndRepaint()
{
    RebuildLayout();
    update();
}

// Types not listed in the switch give an empty string.
QString TVwHTMLText2::GetBulletText(const TVHTagLIParams &Params)
{
    switch (Params.BulletType()) {
    case btLongDash:
        return QStringLiteral("\u2013");
    case btDash:
        return QStringLiteral("-");
    case btBullet:
        return QStringLiteral("\u2022");
    case btCircle:
        return QStringLiteral("\u2218");
    case btCustomString:
        return Params.CustomString();
    }
    return QString();
}

QFont TVwHTMLText2::ToQFont(const TVHFont &Font)
{
    QFont f(Font.Name);
    // Points at 96 pixels an inch, so the layout does not change with the screen.
    f.setPixelSize(std::max(1, MulDiv(std::clamp(Font.Size, 1, MaxFontPoints), 96, 72)));
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setStrikeOut(Font.StrikeOut);
    return f;
}

// The text width between the margins. It can be negative: width 10 with margins 8 and 8 gives -6,
// which the painting treats as no room.
int TVwHTMLText2::BitmapWidth() const
{
    qint64 w = width();
    if (FInternalMargins.Enabled())
        w -= qint64(FInternalMargins.Left()) + FInternalMargins.Right();
    return Stored(w);
}

TVHLayoutSettings TVwHTMLText2::LayoutSettings() const
{
    TVHLayoutSettings s;
    s.Text = FText;
    const QFont wf = font();
    s.Font.Name = wf.family();
    // A font set in pixels is turned back into points at 96 an inch, so 16 pixels gives 12.
    s.Font.Size = wf.pointSize() > 0 ? wf.pointSize() : std::max(1, wf.pixelSize() * 72 / 96);
    s.Font.Bold = wf.bold();
    s.Font.Italic = wf.italic();
    s.Font.Underline = wf.underline();
    s.Font.StrikeOut = wf.strikeOut();
    s.Font.Color = FFontColor;
    s.BitmapWidth = FBitmapWidth;
    s.AutoWidth = FAutoWidth;
    s.MaxWidth = FMaxWidth;
    s.ExtraLineSpacing = FExtraLineSpacing;
    s.ExtraWordSpacing = FExtraWordSpacing;
    s.InternalMargins = {FInternalMargins.Left(), FInternalMargins.Right(),
                         FInternalMargins.Enabled()};
    s.LIMargin = FTagLIParams.Margin();
    s.LI2Margin = FTagLI2Params.Margin();
    const TVHTagHeaderParams *headers[] = {&FTagH1Params, &FTagH2Params, &FTagH3Params};
    for (std::size_t h = 0; h < 3; ++h)
        s.Headers[h] = {FromTFont(headers[h]->Font()), headers[h]->Alignment(),
                        headers[h]->Transparent(), headers[h]->BackgroundColor()};
    s.SubPosYDelta = FTagSUBParams.PosYDelta();
    s.SubFontSizeDelta = FTagSUBParams.FontSizeDelta();
    s.SupPosYDelta = FTagSUPParams.PosYDelta();
    s.SupFontSizeDelta = FTagSUPParams.FontSizeDelta();
    return s;
}

void TVwHTMLText2::RebuildLayout()
{
    // Skipped while BeginUpdate is in effect; EndUpdate does the rebuild.
    if (FUpdateCount > 0)
        return;
    // A resize from the auto-size below comes back here: it only asks for one more run.
    if (FInRebuild) {
        FRebuildAgain = true;
        return;
    }
    FInRebuild = true;
    // At most three passes. An auto-size resize that changes the width calls back into
    // RebuildLayout, which only sets FRebuildAgain, and the loop then lays out again at the new
    // width.
    for (int pass = 0; pass < 3; ++pass) {
        FRebuildAgain = false;
        // Ends the hover before the words and link data are cleared, so OnLinkLeave still gets the
        // old link's data.
        EndHover();
        LWords.clear();
        LLinkData.clear();
        // Must come before LayoutSettings, which reads FBitmapWidth.
        FBitmapWidth = BitmapWidth();
        const TVHLayoutSettings settings = LayoutSettings();
        // A fresh measurer per pass, so its cached metrics last one build.
        TQtTextMeasure measure;
        TBuilder builder(settings, measure);
        builder.Run();
        LWords = std::move(builder.Words);
        LLinkData = std::move(builder.Links);
        FLines = builder.Lines;
        FTextWidth = builder.CalcWidth;
        FTextHeight = builder.CalcHeight;
        ApplyAutoSize();
        if (!FRebuildAgain)
            break;
    }
    FInRebuild = false;
}

bool TVwHTMLText2::ManagedByLayout() const
{
    const QWidget *p = parentWidget();
    if (!p || !p->layout())
        return false;
    // Child layouts too: indexOf looks only at the layout's own items.
    std::function<bool(const QLayout *)> holds = [&](const QLayout *layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == this)
                return true;
            if (item->layout() && holds(item->layout()))
                return true;
        }
        return false;
    };
    return holds(p->layout());
}

void TVwHTMLText2::ApplyAutoSize()
{
    if (!FAutoWidth && !FAutoHeight)
        return;
    // A widget inside a layout cannot size itself; updateGeometry makes the layout ask sizeHint
    // again.
    if (ManagedByLayout()) {
        updateGeometry();
        return;
    }
    // Example: auto width only, text 120 wide, widget 100 x 30, gives resize(120, 30).
    const int w = FAutoWidth ? std::max(0, FTextWidth) : width();
    const int h = FAutoHeight ? std::max(0, FTextHeight) : height();
    if (w != width() || h != height())
        resize(w, h);
}

QSize TVwHTMLText2::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    return QSize(FAutoWidth ? std::max(0, FTextWidth) : base.width(),
                 FAutoHeight ? std::max(0, FTextHeight) : base.height());
}

QImage TVwHTMLText2::GetPngImage(int Index) const
{
    // With no collection, or Count 0, every index gives a null image.
    if (!FPngCollection || Index < 0 || Index > FPngCollection->Count() - 1)
        return QImage();
    return FPngCollection->Image(Index);
}

QImage TVwHTMLText2::GetPngImageFromFile(const QString &FileName)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return QImage();
    QImageReader reader(FileName, "png");
    // Auto-detection is off, so a file that is not PNG fails to read and gives a null image.
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

// --- Painting -----------------------------------------------------------------------------

void TVwHTMLText2::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    PaintContent(painter, e->rect());
}

void TVwHTMLText2::PaintContent(QPainter &Painter, const QRect &Area)
{
    TCanvas canvas(Painter);
    const int w = width(), h = height();

    // The bitmap's place: below the top only when the text is lower than the label.
    FBitmapTop = 0;
    // Example: height 100 and text 40 gives a top of 30 for vaCenter and 60 for vaBottom. With
    // auto height the top stays 0.
    if (!FAutoHeight && FTextHeight < h) {
        if (FVerticalAlignment == vaCenter)
            FBitmapTop = h / 2 - FTextHeight / 2;
        else if (FVerticalAlignment == vaBottom)
            FBitmapTop = h - FTextHeight;
    }

    // The whole widget is filled first because the widget is marked opaque and Qt does not clear
    // it.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(FColor);
    canvas.FillRect({0, 0, w, h});

    // A label narrower than its margins, or without height, has no room for text.
    // Only the part of the bitmap that the paint shows is made, however wide the text is.
    const int x = FInternalMargins.Enabled() ? FInternalMargins.Left() : 0;
    // Only the part that is inside the bitmap, the paint area and the widget is rendered, however
    // long the text is.
    const QRect shown = QRect(x, FBitmapTop, FBitmapWidth, h) & Area & rect();
    if (FBitmapWidth >= 1 && h >= 1 && !shown.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels so text stays sharp. Example: ratio 2 and a shown part of 100 x
        // 20 gives a 200 x 40 image.
        QImage bitmap(shown.size() * ratio, QImage::Format_RGB32);
        bitmap.setDevicePixelRatio(ratio);
        {
            QPainter bp(&bitmap);
            // Word rectangles are relative to (x, FBitmapTop). The shift puts that origin where
            // the shown part starts, so shown at (5, 10) with x 5 and top 0 shifts by (0, -10).
            bp.translate(-(shown.topLeft() - QPoint(x, FBitmapTop)));
            TCanvas bc(bp);
            bc.Brush().SetColor(FColor);
            // QImage does not initialise its pixels, so the background is filled before any words.
            bc.FillRect({0, 0, w, h});
            // The inner scope ends the bitmap's painter before the image is drawn.
            PaintWords(bc, bp);
        }
        Painter.drawImage(shown.topLeft(), bitmap);
    }

    if (FBorder.Visible()) {
        canvas.Pen().SetColor(FBorder.Pen().Color());
        canvas.Pen().SetStyle(FBorder.Pen().Style());
        canvas.Pen().SetMode(FBorder.Pen().Mode());
        canvas.Pen().SetWidth(1);
        canvas.Brush().SetStyle(bsClear);
        // The border is drawn as nested one-pixel rectangles, one per pen width, capped at the
        // larger side. A width of 3 gives insets 0, 1 and 2.
        const int rings = std::min(FBorder.Pen().Width(), std::max(w, h));
        for (int i = 0; i < rings; ++i)
            canvas.Rectangle(i, i, w - i, h - i);
    }
}

void TVwHTMLText2::PaintWords(TCanvas &Canvas, QPainter &Painter)
{
    const int h = height();
    for (const TVHWord &word : LWords) {
        const TRect &r = word.Rect;
        switch (word.TagID) {
        case wkLineColor:
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(word.ExtraColor);
            // Fills from the word's left edge across one bitmap width.
            Canvas.FillRect({r.Left, r.Top, Stored(qint64(r.Left) + FBitmapWidth), r.Bottom});
            break;
        case wkLine:
            Canvas.Pen().SetStyle(psSolid);
            Canvas.Pen().SetWidth(1);
            Canvas.Pen().SetColor(word.ExtraColor);
            Canvas.MoveTo(r.Left, r.Top);
            Canvas.LineTo(Stored(qint64(r.Left) + FBitmapWidth), r.Top);
            break;
        case wkBodyBackground:
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(word.ExtraColor);
            // Colours from the word's top to the bottom of the label.
            Canvas.FillRect({0, r.Top, FBitmapWidth, h});
            break;
        case wkImage: {
            qint32 index = 0;
            QImage image;
            // Numeric text such as "3" picks image 3 of the collection; any other text is taken as
            // a file name.
            if (TryStrToInt(word.Text, index))
                image = GetPngImage(index);
            else
                image = GetPngImageFromFile(word.Text);
            if (image.isNull() || image.width() == 0 || image.height() == 0)
                break;
            qint64 x = r.Left;
            // Right alignment puts the image's right edge at r.Right. Centre alignment puts its
            // middle on r.Left.
            if (word.Align == Qt::AlignRight)
                x = qint64(r.Right) - image.width();
            else if (word.Align == Qt::AlignHCenter)
                x = qint64(r.Left) - image.width() / 2;
            Canvas.Draw(Stored(x), r.Top, image, image.hasAlphaChannel());
            break;
        }
        case wkHorizontalLine: {
            Canvas.Pen().SetColor(word.Font.Color);
            Canvas.Pen().SetWidth(1);
            Canvas.Pen().SetStyle(FTagHRParams.Style());
            const int lineHeight = std::clamp(FTagHRParams.LineHeight(), 0, std::max(h, 0));
            // Centres the lines in the rectangle. Example: top 10, bottom 20 and line height 3
            // start at 15 - 1 = 14 and draw rows 14, 15 and 16.
            const qint64 first = qint64(r.Top) + (qint64(r.Bottom) - r.Top) / 2 - lineHeight / 2;
            for (int i = 0; i < lineHeight; ++i) {
                Canvas.MoveTo(r.Left, Stored(first + i));
                Canvas.LineTo(r.Right, Stored(first + i));
            }
            break;
        }
        case wkListItem:
        case wkListItem2:
        case wkText: {
            QFont font = ToQFont(word.Font);
            TColor color = word.Font.Color;
            TColor back = word.BColor;
            const TVHTagLIParams &li = word.TagID == wkListItem2
                                           ? static_cast<const TVHTagLIParams &>(FTagLI2Params)
                                           : FTagLIParams;
            QString text = word.Text;
            // List items without text draw the bullet of their own list level.
            if (word.TagID != wkText && text.isEmpty())
                text = GetBulletText(li);
            if (word.TagID == wkText && word.Link) {
                const TVHStyleLinkProp &style = word.Hover ? FStyleLinkHover : FStyleLinkNormal;
                // clNone in a link style keeps the word's own colour.
                if (style.FontColor() != clNone)
                    color = style.FontColor();
                if (style.BackColor() != clNone)
                    back = style.BackColor();
                if (style.Underline())
                    font.setUnderline(true);
            }
            const QFontMetrics fm(font);
            const int tw = fm.horizontalAdvance(text);
            QRect cell;
            if (word.TagID == wkText) {
                // Text sits on the rectangle's bottom. A bullet ends Spacing pixels left of
                // r.Left, and its cell gives the opaque background's extent.
                cell = QRect(r.Left, Stored(qint64(r.Bottom) - fm.height()), tw, fm.height());
            } else {
                const qint64 left = qint64(r.Left) - li.Spacing() - tw;
                cell = QRect(Stored(left), r.Top, tw, fm.height());
            }
            // Opaque text fills its cell first, as the platform's text drawing does.
            if (back != clNone)
                Painter.fillRect(cell, ToQColor(back));
            if (color != clNone && !text.isEmpty()) {
                Painter.setFont(font);
                Painter.setPen(ToQColor(color));
                if (word.TagID == wkText)
                    Painter.drawText(QRect(r.Left, r.Top, Stored(qint64(r.Right) - r.Left),
                                           Stored(qint64(r.Bottom) - r.Top)),
                                     Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine |
                                         Qt::TextDontClip,
                                     text);
                else
                    Painter.drawText(
                        cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                        text);
            }
            break;
        }
        default:
            break;
        }
    }
}

// --- Mouse and events ---------------------------------------------------------------------

void TVwHTMLText2::SetCursorQuietly(const QCursor &Cursor)
{
    // Marks the change as the program's own, so event() does not take the link cursor as the new
    // default.
    TQuietFlag quiet(NoCursorChange);
    setCursor(Cursor);
}

bool TVwHTMLText2::event(QEvent *e)
{
    // A cursor set from outside becomes the one restored when a hover ends.
    if (e->type() == QEvent::CursorChange && !NoCursorChange)
        FDefaultCursor = cursor();
    return QWidget::event(e);
}

void TVwHTMLText2::changeEvent(QEvent *e)
{
    // The widget's font is the base font of the layout, so the words are rebuilt.
    if (e->type() == QEvent::FontChange)
        RebuildAndRepaint();
    QWidget::changeEvent(e);
}

void TVwHTMLText2::resizeEvent(QResizeEvent *e)
{
    // Only the width reaches the layout; a change of height alone keeps the words and the hover.
    if (BitmapWidth() != FBitmapWidth)
        RebuildLayout();
    QWidget::resizeEvent(e);
}

void TVwHTMLText2::EndHover()
{
    for (TVHWord &word : LWords)
        word.Hover = false;
    // Cursor and leave event only follow a real link hover. An id outside the link data is
    // reported with empty data.
    if (!FIsLinkHover)
        return;
    const int old = FSelectedLinkID;
    const TVHLinkData data =
        old >= 0 && old < int(LLinkData.size()) ? LLinkData[std::size_t(old)] : TVHLinkData{};
    FIsLinkHover = false;
    FSelectedLinkID = -1;
    SetCursorQuietly(FDefaultCursor);
    if (OnLinkLeave)
        OnLinkLeave(this, old, data);
}

void TVwHTMLText2::CheckMouse(const QPoint *Pos)
{
    int hovered = -1;
    if (Pos) {
        // The mouse is moved into bitmap coordinates by the left margin and FBitmapTop. The first
        // link word that holds the point sets the hovered id.
        const TPoint p{Pos->x() - (FInternalMargins.Enabled() ? FInternalMargins.Left() : 0),
                       Pos->y() - FBitmapTop};
        for (const TVHWord &word : LWords)
            if (word.Link && PointInRect(p, word.Rect, false)) {
                hovered = word.LinkID;
                break;
            }
    }
    bool changed = false;
    for (TVHWord &word : LWords) {
        if (!word.Link)
            continue;
        // Every word with the hovered LinkID lights up, so a link made of several words highlights
        // as one.
        const bool hover = word.LinkID == hovered;
        if (hover != word.Hover) {
            word.Hover = hover;
            changed = true;
        }
    }
    // Moving within the same link changes nothing, so there is no repaint and no repeated enter
    // event.
    if (!changed)
        return;
    update();
    // A hovered id outside the link data is handled as leaving.
    if (hovered >= 0 && hovered < int(LLinkData.size())) {
        SetCursorQuietly(Qt::PointingHandCursor);
        FIsLinkHover = true;
        FSelectedLinkID = hovered;
        const TVHLinkData data = LLinkData[std::size_t(hovered)];
        if (OnLinkEnter)
            OnLinkEnter(this, hovered, data);
    } else {
        const int old = FSelectedLinkID;
        const TVHLinkData data =
            old >= 0 && old < int(LLinkData.size()) ? LLinkData[std::size_t(old)] : TVHLinkData{};
        SetCursorQuietly(FDefaultCursor);
        FIsLinkHover = false;
        FSelectedLinkID = -1;
        if (OnLinkLeave)
            OnLinkLeave(this, old, data);
    }
}

void TVwHTMLText2::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    CheckMouse(&pos);
    QWidget::mouseMoveEvent(e);
}

void TVwHTMLText2::leaveEvent(QEvent *e)
{
    CheckMouse(nullptr);
    QWidget::leaveEvent(e);
}

void TVwHTMLText2::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        FLeftPressed = true;
    QWidget::mousePressEvent(e);
}

void TVwHTMLText2::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // A click needs the left press to have started on the label and the release to happen
        // inside it.
        const bool click = FLeftPressed && rect().contains(e->position().toPoint());
        FLeftPressed = false;
        if (click)
            Click();
    } else if (e->button() == Qt::RightButton && FIsLinkHover && OnLinkRightClick &&
               FSelectedLinkID >= 0 && FSelectedLinkID < int(LLinkData.size())) {
        bool handled = false;
        const TVHLinkData data = LLinkData[std::size_t(FSelectedLinkID)];
        // Reported only while a link is hovered; the handled flag is not read afterwards.
        OnLinkRightClick(this, FSelectedLinkID, data, handled);
    }
    QWidget::mouseReleaseEvent(e);
}

void TVwHTMLText2::Click()
{
    if (FIsLinkHover && FSelectedLinkID >= 0 && FSelectedLinkID < int(LLinkData.size())) {
        const int id = FSelectedLinkID;
        const TVHLinkData data = LLinkData[std::size_t(id)];
        bool handled = false;
        if (OnLinkClick)
            OnLinkClick(this, id, data, handled);
        // The address opens only when the handler left handled false. clicked is emitted whether
        // or not a link was hit.
        if (FAutoOpenLink && !handled)
            platform::OpenWebAddress(data.Target);
    }
    emit clicked();
}

} // namespace kelvara
