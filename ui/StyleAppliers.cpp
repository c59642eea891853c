/*
 * Carries a style's colour table (TStyleColors, indexed by the sc entries) into the parts the
 * program draws itself: table, tree and file grids, the progress bar, header and flip panels, link
 * labels, track bars and PNG buttons. Grids get a palette for cells and selection, and a view
 * style sheet for headers, corner and grid lines. The old sheet is always cleared before the
 * palette is set, and the new sheet is set last. Several colours are worked out rather than
 * copied: disabled track-bar parts, the inactive selection text, and focus borders and rings,
 * which are searched along a blend until they reach a contrast ratio. Buttons keep their first
 * fonts in a widget property so that some looks can put them back, and a module-wide template
 * button lends its appearance to windows' buttons under the Windows style.
 */
#include "ui/StyleAppliers.h"

#include "components/Canvas.h"
#include "components/FlipPanel.h"
#include "components/LinkLabel.h"
#include "components/Panel.h"
#include "components/PngButton.h"
#include "components/TrackBar.h"
#include "engine/Types.h"
#include "ui/FileGrid.h"
#include "ui/HeaderPanel.h"
#include "ui/StyleManager.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QTableView>
#include <QTreeView>
#include <QVariant>
#include <array>
#include <cmath>

namespace kelvara
{

namespace
{

QString Css(TColor Color)
{
    // Gives "#rrggbb" for a style sheet; any alpha in the colour is dropped.
    return ToQColor(Color).name(QColor::HexRgb);
}

bool HasColumns(const QTableView *Grid)
{
    // A null grid, a grid without a model, or a model with zero columns all count as having no
    // columns.
    return Grid && Grid->model() && Grid->model()->columnCount() > 0;
}

// Qt has no colour properties for headers, the corner and grid lines; a sheet on the view
// reaches exactly these and leaves the cells to the palette and the delegate.
QString GridStyleSheet(const TStyleColors &C)
{
    // The eight arguments fill %1 to %8 in order; %2 and %4 appear twice, so the corner button
    // takes the horizontal header's face and lines and the two read as one strip.
    return QStringLiteral("QTableView { gridline-color: %1; }\n"
                          "QTableView QHeaderView::section:horizontal { background-color: %2;"
                          " color: %3; border: none; border-right: 1px solid %4;"
                          " border-bottom: 1px solid %4; padding: 0px 2px; }\n"
                          "QTableView QHeaderView::section:vertical { background-color: %5;"
                          " border: none; border-right: 1px solid %6;"
                          " border-bottom: 1px solid %6; }\n"
                          "QTableView QHeaderView::section:vertical:checked {"
                          " background-color: %7; }\n"
                          "QTableView QHeaderView::section:vertical:hover {"
                          " background-color: %8; }\n"
                          "QTableView QTableCornerButton::section { background-color: %2;"
                          " border: none; border-right: 1px solid %4;"
                          " border-bottom: 1px solid %4; }\n")
        .arg(Css(C[scGridLines]), Css(C[scGridHeader]), Css(C[scGridHeaderFont]),
             Css(C[scGridHeaderGrid]), Css(C[scGridIndicatorBackground]),
             Css(C[scGridIndicatorGrid]), Css(C[scGridIndicatorGridSelected]),
             Css(C[scGridIndicatorHotBackground]));
}

// The selection's text on both selection colours.
void SetSelectionColors(QPalette &Pal, const TStyleColors &C)
{
    // Set without a group, this gives every group the palette's selection text; the inactive group
    // is then overwritten with the colour chosen for the inactive selection.
    Pal.setColor(QPalette::HighlightedText, ToQColor(C[scGridHighlightedText]));
    Pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 ToQColor(InactiveSelectionTextColor(C)));
    // Highlight is set per group, so an unfocused grid shows the inactive selection colour; the
    // Disabled group's highlight stays as the palette had it.
    Pal.setColor(QPalette::Active, QPalette::Highlight, ToQColor(C[scGridSelection]));
    Pal.setColor(QPalette::Inactive, QPalette::Highlight, ToQColor(C[scGridInactiveSelection]));
}

} // namespace

TColor InactiveSelectionTextColor(const TStyleColors &C)
{
    // The palette's selection text is kept only when it reaches ReadableContrast on the inactive
    // selection. For example, white on a grey of 229,229,229 gives only about 1.26:1, so a dark
    // font colour would be taken instead.
    return ContrastRatio(ToQColor(C[scGridHighlightedText]),
                         ToQColor(C[scGridInactiveSelection])) >= ReadableContrast
               ? C[scGridHighlightedText]
               : C[scGridFont];
}

void SetGridStyleColors(QTableView *Grid, const TStyleColors &C)
{
    // Without columns the view keeps the sheet and palette of the last call.
    if (!HasColumns(Grid))
        return;
    // Painting is held off while the sheet is removed and the palette and new sheet are set, so
    // the view never shows half-applied colours; the caller's setting is restored afterwards.
    const bool updates = Grid->updatesEnabled();
    Grid->setUpdatesEnabled(false);
    // Changing a sheet puts back the palette the view had when the old one was set; so the old
    // sheet goes first, then the palette, then the new sheet.
    Grid->setStyleSheet(QString());
    QPalette pal = Grid->palette();
    pal.setColor(QPalette::Base, ToQColor(C[scGridBackground]));
    pal.setColor(QPalette::Text, ToQColor(C[scGridFont]));
    SetSelectionColors(pal, C);
    Grid->setPalette(pal);
    Grid->setStyleSheet(GridStyleSheet(C));
    Grid->setUpdatesEnabled(updates);
    // Each header's viewport and the cell area are asked to repaint, so the new colours show at
    // once.
    Grid->horizontalHeader()->viewport()->update();
    Grid->verticalHeader()->viewport()->update();
    Grid->viewport()->update();
}

void SetGridStyleColors(QTreeView *Grid, const TStyleColors &C)
{
    // Same column test as for tables, written out because a tree is not a QTableView.
    if (!Grid || !Grid->model() || Grid->model()->columnCount() == 0)
        return;
    // As for a table: the old sheet goes before the palette is set.
    Grid->setStyleSheet(QString());
    QPalette pal = Grid->palette();
    pal.setColor(QPalette::Base, ToQColor(C[scGridBackground]));
    pal.setColor(QPalette::Text, ToQColor(C[scGridFont]));
    SetSelectionColors(pal, C);
    Grid->setPalette(pal);
    // Unlike the table, updates stay on, and the sheet styles only the header sections.
    Grid->setStyleSheet(
        QStringLiteral("QTreeView QHeaderView::section { background-color: %1; color: %2;"
                       " border: none; border-right: 1px solid %3;"
                       " border-bottom: 1px solid %3; padding: 0px 2px; }\n")
            .arg(Css(C[scGridHeader]), Css(C[scGridHeaderFont]), Css(C[scGridHeaderGrid])));
    Grid->viewport()->update();
}

void SetGridStyleColors(TFileGrid *Grid, const TStyleColors &C)
{
    // Without columns in the view that ng() returns, neither that view nor the grid's own palette
    // changes.
    if (!Grid || !HasColumns(Grid->ng()))
        return;
    SetGridStyleColors(Grid->ng(), C);
    // Starts from the grid's current palette, so the fields not set here keep their values.
    TGridPalette p = Grid->Palette();
    p.Window = C[scGridCell];
    p.Font = C[scGridFont];
    // Both selection fields take the same selection entry.
    p.GridSelection = C[scGridSelection];
    p.Selection = C[scGridSelection];
    p.InactiveSelection = C[scGridInactiveSelection];
    p.SelectionText = C[scGridHighlightedText];
    // This is the same contrast-chosen colour the view's palette gets, so the grid's own drawing
    // and the view agree.
    p.InactiveSelectionText = InactiveSelectionTextColor(C);
    p.Unchecked = C[scGridUncheckedRow];
    p.GridLine = C[scGridLines];
    // Dark follows the settings' style name, not the colours in C.
    p.Dark = IsDarkStyle(AppParams.StyleName);
    Grid->SetPalette(p);
    Grid->SetFooterColors(C[scGridFooter], C[scGridFooterSplitter], C[scGridFooterBorder]);
}

void SetProgressBarStyleColors(TProgressLevelBar *Bar, const TStyleColors &C)
{
    // Starts from the bar's current colours, so fields not listed keep their values.
    TProgressLevelBar::TColors colors = Bar->Colors();
    colors.Background = C[scProgressBackground];
    colors.Border = C[scProgressBorder];
    colors.PercentFont = C[scProgressPercentFont];
    // Each level is a gradient pair: its start and its end colour.
    colors.Levels[0] = {C[scProgressLevel0Color], C[scProgressLevel0ColorTo]};
    colors.Levels[1] = {C[scProgressLevel1Color], C[scProgressLevel1ColorTo]};
    colors.Levels[2] = {C[scProgressLevel2Color], C[scProgressLevel2ColorTo]};
    Bar->SetColors(colors);
}

void SetHeaderPanelStyleColors(THeaderPanel *Panel, const TStyleColors &C)
{
    Panel->SetColor(C[scHeaderPanelColor]);
    Panel->SetHeaderColor(C[scHeaderPanelHeaderColor]);
    Panel->SetBorderColor(C[scHeaderPanelBorderColor]);
    // The header line takes the border colour just set, read back from the panel rather than from
    // C.
    Panel->SetHeaderLineColor(Panel->BorderColor());
}

void SetFlipPanelStyleColors(TQZNxFlipPanel *Panel, const TStyleColors &C, bool NotWindows)
{
    Panel->SetColor(C[scFlipPanelColor]);
    Panel->SetHeaderColor(C[scFlipHeaderColor]);
    Panel->SetHeaderColorTo(C[scFlipHeaderColorTo]);
    Panel->HeaderFont().SetColor(C[scFlipHeaderFont]);
    Panel->SetHeaderHotColor(C[scFlipHeaderHotColor]);
    // Until the branch below, the hot gradient end and the hot border equal the hot colour; only
    // the styled branch replaces them.
    Panel->SetHeaderHotColorTo(C[scFlipHeaderHotColor]);
    Panel->SetHeaderHotBorderColor(C[scFlipHeaderHotColor]);
    Panel->SetToggleTriangleColor(C[scFlipTriangleColor]);
    Panel->SetToggleTriangleHotColor(C[scFlipTriangleHotColor]);
    if (NotWindows) {
        // Styles get a framed gradient header with a one-pixel border. The Windows branch removes
        // the border width, and the border colour stays as it was.
        Panel->SetHeaderStyle(hsGradient);
        Panel->SetBorderColor(C[scFlipBorderColor]);
        Panel->SetBorderWidth(1);
        // A negative percentage darkens.
        Panel->SetHeaderHotColorTo(LightenColor(C[scFlipHeaderHotColor], C.FlipHeaderHotLighten()));
        Panel->SetHeaderHotBorderColor(C[scFlipHeaderHotBorderColor]);
    } else {
        Panel->SetHeaderStyle(hsTopGradient);
        Panel->SetBorderWidth(0);
    }
}

void SetLinkLabelStyleColors(TQzpLinkLabel *Label, const TStyleColors &C)
{
    SetLinkLabelFontColors(Label, C[scLinkNormal], C[scLinkHot], C[scLinkDisabled],
                           C[scLinkVisitedNormal], C[scLinkVisitedHot]);
}

namespace
{

QColor Mixed(const QColor &A, const QColor &B, double T)
{
    // A linear blend per channel, rounded to the nearest integer. T = 0 gives A and T = 1 gives B;
    // red 200 with red 100 at 0.5 gives 150. The result is always opaque.
    const auto ch = [T](int a, int b) { return int(std::lround(a + (b - a) * T)); };
    return QColor(ch(A.red(), B.red()), ch(A.green(), B.green()), ch(A.blue(), B.blue()));
}

} // namespace

void SetTrackBarStyleColors(TQZNxTrackBar6 *Bar, const TStyleColors &C)
{
    // The enabled colours are copied straight from the table.
    Bar->SetProgressColor(C[scTrackProgress]);
    Bar->SetTrackColor(C[scTrackColor]);
    Bar->SetTrackBorderColor(C[scTrackBorder]);
    Bar->SetThumbColor(C[scTrackThumb]);
    Bar->SetThumbBorderColor(C[scTrackThumbBorder]);
    Bar->SetThumbHotColor(C[scTrackThumbHot]);
    Bar->SetThumbHotBorderColor(C[scTrackThumbHotBorder]);
    Bar->SetTickMarkColor(C[scTrackTickMark]);
    Bar->SetSignsColor(C[scTrackSigns]);

    // Disabled, each part turns grey halfway to the bar's ground, so the bar looks off in every
    // style and never brightens on a dark one; the signs go from their colour towards the
    // ground until they stand 2:1 apart from their enabled colour.
    const QColor ground = ToQColor(ColorToRGB(Bar->Color()));
    const auto faded = [&ground](TColor Color) {
        // qGray weighs the channels 11:16:5 over 32. A track colour of (0,120,215) gives grey 93,
        // and on a white ground that grey is mixed halfway to (174,174,174).
        const int grey = qGray(ToQColor(ColorToRGB(Color)).rgb());
        return ToTColor(Mixed(QColor(grey, grey, grey), ground, 0.5));
    };
    Bar->SetTrackDisabledColor(faded(C[scTrackColor]));
    // A track without a gradient end (clNone) keeps none when disabled, so the disabled track
    // stays flat.
    Bar->SetTrackDisabledColorTo(Bar->TrackColorTo() == clNone ? clNone
                                                               : faded(Bar->TrackColorTo()));
    Bar->SetTrackDisabledBorderColor(faded(C[scTrackBorder]));
    Bar->SetProgressDisabledColor(faded(C[scTrackProgress]));
    // The disabled progress border takes the same faded progress colour as the fill.
    Bar->SetProgressDisabledBorderColor(faded(C[scTrackProgress]));
    Bar->SetThumbDisabledColor(faded(C[scTrackThumb]));
    Bar->SetThumbDisabledBorderColor(faded(C[scTrackThumbBorder]));
    // The signs rectangle has no table entry, so its current colour on the bar is faded.
    Bar->SetSignsRectDisabledColor(faded(Bar->SignsRectColor()));
    const QColor signs = ToQColor(ColorToRGB(C[scTrackSigns]));
    // The midpoint is the fallback when no step from 1/64 to 63/64 reaches the contrast, as when
    // the signs colour and the ground are almost equal.
    QColor off = Mixed(signs, ground, 0.5);
    // The steps move outward from the signs colour, so the first one that passes is the nearest to
    // it.
    for (int i = 1; i < 64; ++i) {
        const QColor c = Mixed(signs, ground, i / 64.0);
        if (ContrastRatio(c, signs) >= DisabledContrast + 0.1) { // clear of rounding
            off = c;
            break;
        }
    }
    Bar->SetSignsDisabledColor(ToTColor(off));
}

namespace
{

// The fonts a button had when a style first reached it, so a style that draws it through the
// palette (or the Windows look) gives back the size a start in that style gives it: the looks
// of their own set "Segoe UI" 8, which would otherwise stay and move the controls beside the
// button. Kept on the button as: whether it took its parent's font, its font, its five states'
// fonts.
std::array<TFont *, 5> StateFonts(TQzpPngButton *Button)
{
    // Pointers into the button's appearance, in the order Normal, Hot, Down, Focused, Disabled;
    // the stored list uses the same order after its first two items.
    TQzpButtonAppearance &a = Button->Appearance();
    return {&a.Normal().Font(), &a.Hot().Font(), &a.Down().Font(), &a.Focused().Font(),
            &a.Disabled().Font()};
}

void KeepOrRestoreFonts(TQzpPngButton *Button, bool Restore)
{
    const char *const key = "kelvaraFirstFonts";
    const std::array<TFont *, 5> states = StateFonts(Button);
    const QVariantList kept = Button->property(key).toList();
    // The property is written only once. A list of the expected seven items from an earlier call
    // is left untouched, so the first style that reaches the button decides what is kept, and that
    // first call never restores.
    if (kept.size() != 2 + int(states.size())) {
        QVariantList fonts{!Button->testAttribute(Qt::WA_SetFont), Button->font()};
        for (const TFont *f : states)
            fonts << f->Font();
        Button->setProperty(key, fonts);
        return;
    }
    if (!Restore)
        return;
    // Whether the button took its parent's font decides between an empty QFont and the stored
    // font.
    Button->setFont(kept[0].toBool() ? QFont() : kept[1].value<QFont>());
    for (size_t i = 0; i < states.size(); ++i) {
        const QFont f = kept[int(i) + 2].value<QFont>();
        // Only the family and point size of each state font come back; other font settings stay as
        // the last look left them.
        states[i]->SetName(f.family());
        states[i]->SetSize(f.pointSize());
    }
}

// A state's face: its colour, or its gradients' mean.
QColor StateFace(const TQzpItemStateParams &S)
{
    // A face without a gradient is its plain colour. Otherwise it is the integer mean of the four
    // stops: reds of 255, 255, 200 and 200 give 227.
    if (!S.GradientEnabled())
        return ToQColor(S.Color());
    int r = 0, g = 0, b = 0;
    for (const TColor c : {S.UpperGradient().ColorFrom(), S.UpperGradient().ColorTo(),
                           S.BottomGradient().ColorFrom(), S.BottomGradient().ColorTo()}) {
        const QColor q = ToQColor(c);
        r += q.red();
        g += q.green();
        b += q.blue();
    }
    return QColor(r / 4, g / 4, b / 4);
}

// The ring's colour, or where it hardly shows on the focused face the nearest one towards the
// caption's colour that stands 3:1 apart from it.
void KeepFocusRingSeen(TQzpButtonAppearance &a)
{
    const QColor face = StateFace(a.Focused());
    const QColor ring = ToQColor(a.FocusRect().Pen().Color());
    const QColor caption = ToQColor(a.Focused().Font().Color());
    // There are 33 tries, t = 0 to 1 in steps of 1/32. Because t = 0 is tried first, a ring that
    // already stands 3:1 from the face keeps its colour; if no blend passes, the caption colour is
    // used.
    constexpr int Steps = 32;
    for (int i = 0; i <= Steps; ++i) {
        const double t = double(i) / Steps;
        const QColor c =
            QColor::fromRgbF(float(ring.redF() + (caption.redF() - ring.redF()) * t),
                             float(ring.greenF() + (caption.greenF() - ring.greenF()) * t),
                             float(ring.blueF() + (caption.blueF() - ring.blueF()) * t));
        if (ContrastRatio(c, face) >= 3.0) {
            a.FocusRect().Pen().SetColor(ToTColor(c));
            return;
        }
    }
    a.FocusRect().Pen().SetColor(ToTColor(caption));
}

} // namespace

// The Windows look marks focus by the focused face's border alone: where it stands less than
// 3:1 apart from any shade of that face, the nearest colour towards black or white that does.
void KeepFocusedBorderSeen(TQzpButtonAppearance &a)
{
    TQzpItemStateParams &focused = a.Focused();
    // A flat face is one colour; with a gradient, all four stops must be cleared.
    QList<QColor> faces = {ToQColor(focused.Color())};
    if (focused.GradientEnabled())
        faces = {ToQColor(focused.UpperGradient().ColorFrom()),
                 ToQColor(focused.UpperGradient().ColorTo()),
                 ToQColor(focused.BottomGradient().ColorFrom()),
                 ToQColor(focused.BottomGradient().ColorTo())};
    const auto seen = [&faces](const QColor &c) {
        return std::all_of(faces.begin(), faces.end(),
                           [&c](const QColor &f) { return ContrastRatio(c, f) >= 3.0; });
    };
    const QColor border = ToQColor(focused.Border().Color());
    // Towards black or white, whichever stands further from the face (a glyph-only button's
    // caption colour may be none).
    const QColor face = faces.first();
    // The target is picked against the first face colour only, while seen() checks every face
    // colour.
    const QColor caption =
        ContrastRatio(QColor(Qt::black), face) >= ContrastRatio(QColor(Qt::white), face)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    // As with the ring, t = 0 is tried first, so a border that already stands 3:1 from every face
    // stays. When no blend passes, the border becomes pure black or white.
    constexpr int Steps = 32;
    for (int i = 0; i <= Steps; ++i) {
        const double t = double(i) / Steps;
        const QColor c =
            QColor::fromRgbF(float(border.redF() + (caption.redF() - border.redF()) * t),
                             float(border.greenF() + (caption.greenF() - border.greenF()) * t),
                             float(border.blueF() + (caption.blueF() - border.blueF()) * t));
        if (seen(c)) {
            focused.Border().SetColor(ToTColor(c));
            return;
        }
    }
    focused.Border().SetColor(ToTColor(caption));
}

void SetPngButtonStyle(TQzpPngButton *Button, const QString &StyleName)
{
    if (!Button)
        return;
    // Every call sets all three style elements, whatever look follows.
    Button->SetStyleElements(seFont | seClient | seBorder);
    const QString look = PngButtonLookForStyle(StyleName);
    // Fonts are restored only for no look and for WINDOWS. For the other looks this call only
    // records the first fonts, on the first visit, before SetPngButtonFonts replaces them.
    KeepOrRestoreFonts(Button, look.isEmpty() || look == QLatin1String("WINDOWS"));
    // With no look of its own the button draws through the style's palette, so only its focused
    // border is checked.
    if (look.isEmpty()) {
        KeepFocusedBorderSeen(Button->Appearance());
        return;
    }
    // The colour map goes in first; the contrast adjustments below work on the colours it set.
    SetPngButtonColorMapForStyle(Button, look);
    if (look == QLatin1String("WINDOWS"))
        KeepFocusedBorderSeen(Button->Appearance());
    // Only a custom focus rectangle draws with its pen colour, so only then is that colour
    // adjusted.
    if (Button->Appearance().FocusRect().FocusType() == frtCustom)
        KeepFocusRingSeen(Button->Appearance());
    if (look != QLatin1String("WINDOWS")) {
        SetPngButtonFonts(Button, QStringLiteral("Segoe UI"), 8);
        // A map's focused face can equal its normal one: the dotted ring in the caption's
        // colour marks the focus on every map.
        TQzpButtonAppearance &a = Button->Appearance();
        a.FocusRect().SetFocusType(frtSystem);
        // A map's disabled caption can come too near its normal one to look disabled.
        const TQzpItemStateParams &off = a.Disabled();
        const QColor face = StateFace(off);
        // DisabledTextColor keeps the map's disabled caption when it stands DisabledContrast apart
        // from both the normal caption and the disabled face. Otherwise it steps from the normal
        // caption towards the face and takes the first colour that passes, or the best one found.
        const QColor disabled = DisabledTextColor(ToQColor(off.Font().Color()),
                                                  ToQColor(a.Normal().Font().Color()), face);
        a.Disabled().Font().SetColor(ToTColor(disabled));
    }
}

namespace
{
// Held as a QPointer, so a destroyed template reads as null and PngButtonTemplate returns null.
QPointer<TQzpPngButton> ButtonTemplate;
}

void SetPngButtonTemplate(TQzpPngButton *Template)
{
    ButtonTemplate = Template;
}

TQzpPngButton *PngButtonTemplate()
{
    return ButtonTemplate;
}

void SetWindowButtonsStyle(std::initializer_list<TQzpPngButton *> Buttons, const QString &StyleName)
{
    const bool windows = IsWindowsStyle(StyleName);
    for (TQzpPngButton *b : Buttons) {
        SetPngButtonStyle(b, StyleName);
        // Null entries are passed to SetPngButtonStyle, which ignores them, and are skipped here.
        // Without a template, Windows buttons keep what SetPngButtonStyle gave them.
        if (windows && b && ButtonTemplate) {
            // The template's appearance replaces the button's whole appearance, so the focused
            // border is checked again after the copy.
            b->Appearance().Assign(ButtonTemplate->Appearance());
            KeepFocusedBorderSeen(b->Appearance());
        }
    }
}

void RestorePanelGradients(QWidget *Window, const QString &StyleName)
{
    // Does nothing for a null window or outside the Windows style.
    if (!Window || !IsWindowsStyle(StyleName))
        return;
    const TQzpPanelAppearance designed; // made now, under the Windows look
    // findChildren searches the whole tree, so nested panels are reached too. A panel is reset and
    // repainted only when its upper-gradient start or bottom-gradient end differs from a new
    // panel's.
    for (TQzpPanel *panel : Window->findChildren<TQzpPanel *>()) {
        TQzpPanelAppearance &a = panel->Appearance();
        if (a.UpperGradient().ColorFrom() == designed.UpperGradient().ColorFrom() &&
            a.BottomGradient().ColorTo() == designed.BottomGradient().ColorTo())
            continue;
        a.UpperGradient().Assign(designed.UpperGradient());
        a.BottomGradient().Assign(designed.BottomGradient());
        panel->update();
    }
}

void FillGridWindowsColors(TStyleColors &C)
{
    // Chained assignments give several grid entries one value each.
    constexpr TColor header = 0x00E8E8E8; // the designed header colour of the number column
    constexpr TColor indicatorHot = 0x005A6D45;
    C[scGridBackground] = C[scGridCell] = C[scGridNumberFooter] = 0x00FFFFFF;
    C[scGridHeader] = C[scGridFooter] = C[scGridIndicatorBackground] = header;
    C[scGridHeaderGrid] = C[scGridFooterBorder] = C[scGridIndicatorGrid] = GrayColor(210);
    // A TColor of 0 has all three channels at zero, which is black.
    C[scGridHeaderFont] = C[scGridHighlightedText] = 0;
    C[scGridLines] = C[scGridUncheckedRow] = GrayColor(240);
    C[scGridFont] = GrayColor(0);
    C[scGridSelection] = 0x00C7D6BA;
    C[scGridInactiveSelection] = GrayColor(229);
    C[scGridFooterSplitter] = GrayColor(230);
    // This is derived from indicatorHot rather than fixed, so the selected indicator follows that
    // colour if it changes.
    C[scGridIndicatorGridSelected] = ChangeColorBrightness(indicatorHot, 40, true);
    C[scGridIndicatorHotBackground] = indicatorHot;
    C[scGridIndicatorHotTriangle] = 0x00FFFFFF;
    // Sort shading takes a system colour, not an RGB value, so it is resolved when drawn.
    C[scGridSortDarker] = clBtnFace;
}

void FillProgressWindowsColors(TStyleColors &C, const TProgressLevelBar::TColors &Designed)
{
    C[scProgressBackground] = Designed.Background;
    C[scProgressBorder] = Designed.Border;
    // Each level fills two neighbouring entries, its start colour and then its end colour.
    C[scProgressLevel0Color] = Designed.Levels[0].Color;
    C[scProgressLevel0ColorTo] = Designed.Levels[0].ColorTo;
    C[scProgressLevel1Color] = Designed.Levels[1].Color;
    C[scProgressLevel1ColorTo] = Designed.Levels[1].ColorTo;
    C[scProgressLevel2Color] = Designed.Levels[2].Color;
    C[scProgressLevel2ColorTo] = Designed.Levels[2].ColorTo;
}

void FillHeaderPanelWindowsColors(TStyleColors &C)
{
    // Applying this table with SetHeaderPanelStyleColors also sets the header line to the designed
    // border colour, since that line copies the border.
    C[scHeaderPanelColor] = THeaderPanel::DesignedColor;
    C[scHeaderPanelHeaderColor] = THeaderPanel::DesignedHeaderColor;
    C[scHeaderPanelBorderColor] = THeaderPanel::DesignedBorderColor;
}

} // namespace kelvara
