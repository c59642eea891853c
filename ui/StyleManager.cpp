#include "ui/StyleManager.h"

#include "components/Canvas.h"
#include "components/FlipPanel.h"
#include "components/StyleServices.h"
#include "foundation/MemIniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara
{

namespace
{

struct TRoleName {
    const char *Name;
    QPalette::ColorRole Role;
    QPalette::ColorGroup Group;
};

// The roles a descriptor may give; the first six are required.
constexpr std::array<TRoleName, 15> Roles{{
    {"Window", QPalette::Window, QPalette::All},
    {"WindowText", QPalette::WindowText, QPalette::All},
    {"Base", QPalette::Base, QPalette::All},
    {"Text", QPalette::Text, QPalette::All},
    {"Button", QPalette::Button, QPalette::All},
    {"ButtonText", QPalette::ButtonText, QPalette::All},
    {"Highlight", QPalette::Highlight, QPalette::All},
    {"HighlightedText", QPalette::HighlightedText, QPalette::All},
    {"ToolTipBase", QPalette::ToolTipBase, QPalette::All},
    {"ToolTipText", QPalette::ToolTipText, QPalette::All},
    {"Link", QPalette::Link, QPalette::All},
    {"LinkVisited", QPalette::LinkVisited, QPalette::All},
    {"DisabledText", QPalette::Text, QPalette::Disabled},
    {"DisabledBase", QPalette::Base, QPalette::Disabled},
    {"DisabledButton", QPalette::Button, QPalette::Disabled},
}};
constexpr size_t DisabledTextRole = 12, DisabledBaseRole = 13, DisabledButtonRole = 14;
constexpr int RequiredRoles = 6;

QColor ToQ(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
TColor FromQ(const QColor &c)
{
    return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
}

// Tells the pack's controls which style is active, and gives them its panel fill.
class TManagedStyleServices : public IStyleServices
{
  public:
    QString ActiveStyleName() const override { return TStyleManager::Instance().ActiveStyleName(); }
    bool IsStyled() const override
    {
        return ActiveStyleName().compare(QLatin1String("Windows"), Qt::CaseInsensitive) != 0;
    }
    std::optional<TColor> StyleColor(TStyleColor Element) const override
    {
        if (!IsStyled())
            return std::nullopt;
        const QPalette p = TStyleManager::Instance().ActivePalette();
        switch (Element) {
        case scPanel:
            return FromQ(p.color(QPalette::Window));
        default:
            return std::nullopt;
        }
    }
};

QColor HintBorder;

QColor Mix(const QColor &A, const QColor &B, double T);

// The selection colour, or where it hardly shows on the window (the pale yellows of the light
// styles, the dark blues of the dark ones) the nearest colour towards the window text that
// does: a focus mark keeps 3:1 to what lies around it.
QColor FocusMarkColor(const QPalette &Palette)
{
    const QColor window = Palette.color(QPalette::Window);
    const QColor highlight = Palette.color(QPalette::Highlight);
    constexpr int Steps = 32;
    for (int i = 0; i <= Steps; ++i) {
        const QColor c = Mix(highlight, Palette.color(QPalette::WindowText), double(i) / Steps);
        if (ContrastRatio(c, window) >= 3.0)
            return c;
    }
    return Palette.color(QPalette::WindowText);
}

// Fusion, with the hints framed in their own colour, the menu bar reached by Alt alone (also
// where a language file gives a menu no accelerator letter) and focus marks that show in every
// style's colours.
class TProgramStyle : public QProxyStyle
{
  public:
    explicit TProgramStyle(QStyle *Base) : QProxyStyle(Base) {}

    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Return) const override
    {
        if (Hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
                       const QWidget *Widget) const override
    {
        if (Element == PE_PanelTipLabel && HintBorder.isValid()) {
            Painter->fillRect(Option->rect, Option->palette.toolTipBase());
            Painter->setPen(HintBorder);
            Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        if (Element == PE_FrameFocusRect) {
            // Fusion's ring is a faint tint of the selection colour, lost in several styles: the
            // dotted ring in the text colour, which reads on its ground, where Fusion shows one.
            if (Option->state & State_KeyboardFocusChange)
                DottedRing(*Painter, Option->rect, FocusRingTextColour(*Option, Widget));
            return;
        }
        QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
        if (Element == PE_IndicatorCheckBox && !(Option->state & State_KeyboardFocusChange &&
                                                  Option->state & State_HasFocus))
            BoxEdge(*Painter, Option->rect, Option->palette, GroundsOf(Widget, Option->palette));
        if (Element == PE_PanelButtonCommand && !(Option->state & State_Enabled) &&
            IsFixedList(Widget)) {
            // Fusion lightens a list's face like a button's, disabled too, so its disabled text
            // came too near it: the list shows the ground the style gives controls that take no
            // input, which that text keeps its contrast to.
            Painter->save();
            Painter->setRenderHint(QPainter::Antialiasing, true);
            Painter->setPen(Qt::NoPen);
            Painter->setBrush(Option->palette.color(QPalette::Disabled, QPalette::Button));
            Painter->drawRoundedRect(QRectF(Option->rect).adjusted(1, 1, -1, -1), 1.5, 1.5);
            Painter->restore();
        }
        if (Element == PE_FrameLineEdit && (Option->state & State_HasFocus))
            FieldFocusFrame(*Painter, Option->rect, Option->palette);
    }

    void drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option,
                            QPainter *Painter, const QWidget *Widget) const override
    {
        QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
        // A field's or a list's frame takes the selection colour with the focus: one that shows
        // on the window in every style.
        if (!(Option->state & State_HasFocus))
            return;
        if (Control == CC_SpinBox || Control == CC_ComboBox)
            FieldFocusFrame(*Painter, Option->rect, Option->palette);
        // The frame's new colour alone is hardly seen beside the old one in the light styles: a
        // fixed list, which shows no caret, also gets the dotted ring in its text colour round
        // its entry once the keyboard moved the focus, as the Profile list and the buttons do.
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(Option);
        if (combo && !combo->editable && (Option->state & State_KeyboardFocusChange)) {
            const QRect r = Option->rect;
            const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, Widget);
            const QRect entry(QPoint(r.left() + 2, r.top() + 2),
                              QPoint(arrow.left() - 1, r.bottom() - 2));
            DottedRing(*Painter, entry, Option->palette.color(QPalette::ButtonText));
        }
    }

  private:
    // Fusion frames a box in a shade of the window, which the dark styles' panels swallow:
    // an unchecked box would not be seen. Its edge keeps 3:1 to what it stands on, as the
    // grid's do, with room for the shade a style sheet gives a group's inside.
    static void BoxEdge(QPainter &Painter, const QRect &R, const QPalette &Palette,
                        const QList<QColor> &Grounds)
    {
        const QColor text = Palette.color(QPalette::WindowText);
        QColor edge = text;
        constexpr int Steps = 32;
        for (int i = 4; i <= Steps; ++i) {
            const QColor c = Mix(Grounds.first(), text, double(i) / Steps);
            if (std::all_of(Grounds.begin(), Grounds.end(),
                            [&c](const QColor &g) { return ContrastRatio(c, g) >= 3.5; })) {
                edge = c;
                break;
            }
        }
        Painter.save();
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(edge);
        Painter.drawRect(R.adjusted(0, 0, -1, -1));
        Painter.restore();
    }

    // What a control may stand on: the settings panel's own colour and the window colours of
    // what lies between, else the window's.
    static QList<QColor> GroundsOf(const QWidget *Widget, const QPalette &Palette)
    {
        QList<QColor> grounds{Palette.color(QPalette::Window)};
        for (const QWidget *p = Widget ? Widget->parentWidget() : nullptr; p;
             p = p->parentWidget()) {
            if (const auto *panel = dynamic_cast<const TQZNxFlipPanel *>(p)) {
                grounds.prepend(ToQColor(panel->Color()));
                break;
            }
            grounds << p->palette().color(QPalette::Window);
        }
        return grounds;
    }

    static bool IsFixedList(const QWidget *Widget)
    {
        const auto *combo = qobject_cast<const QComboBox *>(Widget);
        return combo && !combo->isEditable();
    }

    static QColor FocusRingTextColour(const QStyleOption &Option, const QWidget *Widget)
    {
        // A push or tool button's caption lies on the button face, any other on the window.
        const bool face = qobject_cast<const QPushButton *>(Widget) ||
                          qobject_cast<const QToolButton *>(Widget) ||
                          qobject_cast<const QComboBox *>(Widget);
        return Option.palette.color(face ? QPalette::ButtonText : QPalette::WindowText);
    }

    static void DottedRing(QPainter &Painter, const QRect &R, const QColor &Colour)
    {
        Painter.save();
        QPen pen(Colour, 1, Qt::CustomDashLine);
        pen.setDashPattern({1, 1});
        pen.setCosmetic(true);
        Painter.setPen(pen);
        Painter.setBrush(Qt::NoBrush);
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Painter.drawRect(R.adjusted(0, 0, -1, -1));
        Painter.restore();
    }

    static void FieldFocusFrame(QPainter &Painter, const QRect &R, const QPalette &Palette)
    {
        Painter.save();
        Painter.setRenderHint(QPainter::Antialiasing, true);
        Painter.translate(0.5, 0.5);
        Painter.setPen(FocusMarkColor(Palette));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRoundedRect(R.adjusted(0, 0, -1, -1), 2, 2);
        Painter.restore();
    }
};

QColor Mix(const QColor &A, const QColor &B, double T)
{
    const auto m = [T](int a, int b) { return static_cast<int>(a + (b - a) * T + 0.5); };
    return QColor(m(A.red(), B.red()), m(A.green(), B.green()), m(A.blue(), B.blue()));
}

void Activate(const QString &Name, const QPalette &Palette, const QString &Sheet, bool Windows)
{
    EnsureApplicationStyle();
    // The system colours first: controls that resolve them redo it on the palette change.
    if (Windows)
        SetSysColorResolver({});
    else
        SetSysColorResolver([Palette](int index) { return SysColorFromPalette(Palette, index); });
    if (qApp) {
        QApplication::setPalette(Palette);
        // Qt posts the change to existing widgets; deliver it now, so the windows' own
        // recolouring that follows reads the new palette.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
        qApp->setStyleSheet(Sheet);
    }
    Q_UNUSED(Name);
    static bool servicesSet = false;
    if (!servicesSet) {
        SetStyleServices(std::make_unique<TManagedStyleServices>());
        servicesSet = true;
    }
}

} // namespace

void EnsureApplicationStyle()
{
    // One application style for every look, never the desktop's own, so drawing does not
    // depend on the desktop theme.
    static bool styleSet = false;
    if (!styleSet && qApp) {
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new TProgramStyle(fusion));
        styleSet = true;
    }
}

void SetHintColors(TColor Background, TColor Text, TColor Border)
{
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, ToQColor(Background));
    p.setColor(QPalette::ToolTipText, ToQColor(Text));
    QToolTip::setPalette(p);
    HintBorder = ToQColor(Border);
}

QColor HintBorderColor()
{
    return HintBorder;
}

QPalette WindowsPalette()
{
    QPalette p(ToQ(DefaultSysColor(15)), ToQ(DefaultSysColor(15)));
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xD4)); // white on it reads at 4.5:1
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    p.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
    p.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
    // A field that takes no input shows the button face, as under Windows.
    p.setColor(QPalette::Disabled, QPalette::Base, ToQ(DefaultSysColor(15)));
    return WithStateGroups(p, QColor(0x6D, 0x6D, 0x6D));
}

double ContrastRatio(const QColor &A, const QColor &B)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
               0.0722 * channel(c.blue());
    };
    const double a = luminance(A), b = luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor DisabledTextColor(const QColor &Preferred, const QColor &Text, const QColor &Background)
{
    const auto score = [&](const QColor &c) {
        return std::min(ContrastRatio(c, Text), ContrastRatio(c, Background));
    };
    if (Preferred.isValid() && score(Preferred) >= DisabledContrast)
        return Preferred;
    // From the enabled text towards the ground: the first colour that is both apart from the
    // text and legible; where the two are too close for that, the one nearest to it.
    constexpr int Steps = 64;
    QColor best = Text;
    for (int i = 1; i < Steps; ++i) {
        const QColor c = Mix(Text, Background, double(i) / Steps);
        if (score(c) >= DisabledContrast)
            return c;
        if (score(c) > score(best))
            best = c;
    }
    return best;
}

QPalette WithStateGroups(QPalette Palette, const QColor &DisabledText)
{
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto role = static_cast<QPalette::ColorRole>(r);
        Palette.setColor(QPalette::Inactive, role, Palette.color(QPalette::Active, role));
    }
    // The plain texts take the disabled colour; a selection keeps its own text.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> texts[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}};
    for (const auto &[text, background] : texts)
        Palette.setColor(QPalette::Disabled, text,
                         DisabledTextColor(DisabledText, Palette.color(QPalette::Active, text),
                                           Palette.color(QPalette::Disabled, background)));
    return Palette;
}

TColor SysColorFromPalette(const QPalette &Palette, int Index)
{
    struct Row {
        int Index;
        QPalette::ColorGroup Group;
        QPalette::ColorRole Role;
    };
    static constexpr Row Rows[] = {
        {15, QPalette::Active, QPalette::Button},          // clBtnFace
        {5, QPalette::Active, QPalette::Base},             // clWindow
        {8, QPalette::Active, QPalette::WindowText},       // clWindowText
        {18, QPalette::Active, QPalette::ButtonText},      // clBtnText
        {13, QPalette::Active, QPalette::Highlight},       // clHighlight
        {14, QPalette::Active, QPalette::HighlightedText}, // clHighlightText
        {17, QPalette::Disabled, QPalette::Text},          // clGrayText
        {24, QPalette::Active, QPalette::ToolTipBase},     // clInfoBk
        {23, QPalette::Active, QPalette::ToolTipText},     // clInfoText
        {26, QPalette::Active, QPalette::Link},            // clHotLight
        {16, QPalette::Active, QPalette::Dark},            // clBtnShadow
        {20, QPalette::Active, QPalette::Light},           // clBtnHighlight
        {22, QPalette::Active, QPalette::Midlight},        // cl3DLight
        {21, QPalette::Active, QPalette::Shadow},          // cl3DDkShadow
    };
    for (const Row &row : Rows)
        if (row.Index == Index)
            return FromQ(Palette.color(row.Group, row.Role));
    return DefaultSysColor(Index);
}

std::optional<TStyleDescriptor> ReadStyleFile(const QString &FileName)
{
    const QFileInfo info(FileName);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    TQzpMemIniFile ini(FileName, TIniEncoding::None);
    TStyleDescriptor d;
    d.Name = ini.ReadString(QStringLiteral("Style"), QStringLiteral("Name"), QString()).trimmed();
    if (d.Name.isEmpty())
        return std::nullopt;
    TColor colours[Roles.size()];
    bool given[Roles.size()];
    for (size_t i = 0; i < Roles.size(); ++i) {
        const QString text =
            ini.ReadString(QStringLiteral("Palette"), QLatin1String(Roles[i].Name), QString());
        given[i] = !text.trimmed().isEmpty();
        if (!given[i]) {
            if (static_cast<int>(i) < RequiredRoles)
                return std::nullopt;
            continue;
        }
        if (!TryParseColor(text.trimmed(), colours[i]) || (colours[i] & 0xFF000000) != 0)
            return std::nullopt;
    }
    // What the descriptor leaves out comes from the button and window colours.
    d.Palette = QPalette(ToQ(colours[4]), ToQ(colours[0]));
    for (size_t i = 0; i < Roles.size(); ++i)
        if (given[i])
            d.Palette.setColor(Roles[i].Group, Roles[i].Role, ToQ(colours[i]));
    // Without grounds of their own, fields and buttons that take no input show the window's, as
    // under Windows.
    for (const size_t role : {DisabledBaseRole, DisabledButtonRole})
        if (!given[role])
            d.Palette.setColor(QPalette::Disabled, Roles[role].Role, ToQ(colours[0]));
    d.Palette = WithStateGroups(d.Palette, given[DisabledTextRole] ? ToQ(colours[DisabledTextRole])
                                                                   : QColor());
    const QString sheet =
        ini.ReadString(QStringLiteral("StyleSheet"), QStringLiteral("File"), QString()).trimmed();
    if (!sheet.isEmpty()) {
        // Only a plain name beside the descriptor: a style never reads files elsewhere.
        if (sheet.contains(QLatin1Char('/')) || sheet.contains(QLatin1String("..")))
            return std::nullopt;
        QFile file(info.absolutePath() + QLatin1Char('/') + sheet);
        if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        d.StyleSheet = QString::fromUtf8(file.readAll());
    }
    return d;
}

TStyleManager &TStyleManager::Instance()
{
    static TStyleManager manager;
    return manager;
}

bool TStyleManager::IsValidStyleFile(const QString &FileName)
{
    return ReadStyleFile(FileName).has_value();
}

bool TStyleManager::LoadFromFile(const QString &FileName)
{
    auto d = ReadStyleFile(FileName);
    if (!d)
        return false;
    for (const QString &name : StyleNames())
        if (name.compare(d->Name, Qt::CaseInsensitive) == 0)
            return false;
    FStyles.append(std::move(*d));
    return true;
}

QStringList TStyleManager::StyleNames() const
{
    QStringList names{QStringLiteral("Windows")};
    for (const TStyleDescriptor &d : FStyles)
        names << d.Name;
    return names;
}

bool TStyleManager::TrySetStyle(const QString &Name)
{
    if (Name.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0) {
        FActive = QStringLiteral("Windows");
        Activate(FActive, WindowsPalette(), QString(), true);
        return true;
    }
    for (const TStyleDescriptor &d : FStyles)
        if (d.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            FActive = d.Name;
            Activate(d.Name, d.Palette, d.StyleSheet, false);
            return true;
        }
    return false;
}

QPalette TStyleManager::ActivePalette() const
{
    for (const TStyleDescriptor &d : FStyles)
        if (d.Name == FActive)
            return d.Palette;
    return WindowsPalette();
}

void TStyleManager::Reset()
{
    FStyles.clear();
    TrySetStyle(QStringLiteral("Windows"));
}

} // namespace kelvara
