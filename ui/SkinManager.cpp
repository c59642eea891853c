/*
 * Turns skin texts into Qt style sheets for toolbars, menu bars and menus, and puts the current
 * skin's sheet on every attached widget. A skin text is read as an ini document: [Options]
 * Skin.Name names it, and [Colors] gives the ColorKeys, each kept as #rrggbb only when it is plain
 * RGB. SkinStyleSheet writes a property only where the skin gives its key, so a partial skin
 * styles only those parts. SetSkin, Attach, SetMenuBarLook and Clear each end in Apply, which
 * rebuilds both sheets for live widgets; AddSkin changes no widget.
 */
#include "ui/SkinManager.h"

#include "foundation/Colors.h"
#include "foundation/MemIniFile.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QLayout>

namespace kelvara
{

namespace
{

// These are the only [Colors] keys ParseSkin reads, and the "property=Key" entries in
// SkinStyleSheet refer to them.
const char *const ColorKeys[] = {"Toolbar",  "ToolbarText", "ButtonHot",     "ButtonDown",
                                 "Menu",     "MenuText",    "MenuSelection", "MenuSelectionText",
                                 "Separator"};

// Writes the low byte first: 0x00FF8000 becomes #0080ff, with each part padded to two hex digits.
QString Hex(TColor c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

std::optional<TSkin> ParseSkin(const QStringList &Lines)
{
    TIniDocument doc;
    doc.SetText(Lines.join(QLatin1Char('\n')));
    TSkin skin;
    skin.Name =
        doc.ReadString(QStringLiteral("Options"), QStringLiteral("Skin.Name"), QString()).trimmed();
    // A text without a name is no skin: AddSkin then returns false and leaves the list unchanged.
    if (skin.Name.isEmpty())
        return std::nullopt;
    for (const char *key : ColorKeys) {
        // A blank value, one TryParseColor refuses, or one with any bit of the top byte set leaves
        // the key out, and with it every property that names it.
        TColor c = 0;
        const QString text =
            doc.ReadString(QStringLiteral("Colors"), QLatin1String(key), QString());
        // Only plain RGB: a sheet never receives a text from the skin as it stands.
        if (!text.trimmed().isEmpty() && TryParseColor(text.trimmed(), c) && !(c & 0xFF000000))
            skin.Colors.insert(QLatin1String(key), Hex(c));
    }
    return skin;
}

QString SkinStyleSheet(const TSkin &Skin, bool AsMenuBar, const QPalette &Palette)
{
    const auto &c = Skin.Colors;
    // No colours give an empty sheet, which Apply sets in place of a widget's earlier skin sheet.
    if (c.isEmpty())
        return QString();
    QString s;
    // The disabled text of a face, when the skin gives the face and its text.
    const auto disabled = [&](const char *face, const char *text, QPalette::ColorRole role) {
        if (!c.contains(QLatin1String(face)) || !c.contains(QLatin1String(text)))
            return QString();
        // Derived from the palette's disabled colour for the role together with the skin's text
        // and face. The empty result when either key is missing makes disabledRule add nothing.
        return DisabledTextColor(Palette.color(QPalette::Disabled, role),
                                 QColor(c[QLatin1String(text)]), QColor(c[QLatin1String(face)]))
            .name(QColor::HexRgb);
    };
    const QString toolbarDisabled =
        disabled(AsMenuBar ? "Menu" : "Toolbar", AsMenuBar ? "MenuText" : "ToolbarText",
                 QPalette::ButtonText);
    const QString menuDisabled = disabled("Menu", "MenuText", QPalette::Text);
    const auto disabledRule = [&](const QString &selector, const QString &colour) {
        if (!colour.isEmpty())
            s += selector + QStringLiteral(" { color: ") + colour + QStringLiteral("; }\n");
    };
    auto rule = [&](const QString &selector, const QStringList &props) {
        QStringList given;
        for (const QString &p : props) {
            // Each entry is "property=Key". With only Menu given, {"background=Menu",
            // "color=MenuText"} yields "QMenu { background: #rrggbb; }", and a selector with no
            // given key is left out entirely.
            const QString key = p.section(QLatin1Char('='), 1);
            if (c.contains(key))
                given << p.section(QLatin1Char('='), 0, 0) + QStringLiteral(": ") + c[key] +
                             QLatin1Char(';');
        }
        if (!given.isEmpty())
            s += selector + QStringLiteral(" { ") + given.join(QLatin1Char(' ')) +
                 QStringLiteral(" }\n");
    };
    if (AsMenuBar) {
        // The menu bar's face: its items highlight as the menu bar's do.
        rule(QStringLiteral("QToolBar"), {"background=Menu", "color=MenuText"});
        rule(QStringLiteral("QToolBar QToolButton"), {"color=MenuText"});
        rule(QStringLiteral("QToolBar QToolButton:hover, QToolBar QToolButton:pressed, "
                            "QToolBar QToolButton:checked"),
             {"background=MenuSelection", "color=MenuSelectionText"});
    } else {
        rule(QStringLiteral("QToolBar"), {"background=Toolbar", "color=ToolbarText"});
        rule(QStringLiteral("QToolBar QToolButton"), {"color=ToolbarText"});
        rule(QStringLiteral("QToolBar QToolButton:hover"), {"background=ButtonHot"});
        rule(QStringLiteral("QToolBar QToolButton:pressed, QToolBar QToolButton:checked"),
             {"background=ButtonDown"});
    }
    disabledRule(QStringLiteral("QToolBar QToolButton:disabled"), toolbarDisabled);
    // One line in the room of the Windows look's separator (6 pixels).
    if (c.contains(QStringLiteral("Separator"))) {
        // Both %1 markers take the Separator colour, since arg fills every marker of the lowest
        // number.
        s += QStringLiteral("QToolBar::separator:horizontal { background: transparent; width: 6px;"
                            " border: none; border-left: 1px solid %1; margin: 3px 2px 3px 3px; }\n"
                            "QToolBar::separator:vertical { background: transparent; height: 6px;"
                            " border: none; border-top: 1px solid %1; margin: 3px 3px 2px 3px; }\n")
                 .arg(c[QStringLiteral("Separator")]);
    }
    rule(QStringLiteral("QMenuBar"), {"background=Menu", "color=MenuText"});
    rule(QStringLiteral("QMenuBar::item:selected"),
         {"background=MenuSelection", "color=MenuSelectionText"});
    disabledRule(QStringLiteral("QMenuBar::item:disabled"), menuDisabled);
    rule(QStringLiteral("QMenu"), {"background=Menu", "color=MenuText"});
    rule(QStringLiteral("QMenu::item:selected"),
         {"background=MenuSelection", "color=MenuSelectionText"});
    disabledRule(QStringLiteral("QMenu::item:disabled"), menuDisabled);
    rule(QStringLiteral("QMenu::separator"), {"background=Separator"});
    return s;
}

bool TSkinManager::AddSkin(const QStringList &Lines)
{
    auto skin = ParseSkin(Lines);
    if (!skin)
        return false;
    // A name already present, in any letter case, is overwritten in place, so the list keeps its
    // order and holds each name once.
    for (TSkin &s : FSkins)
        if (s.Name.compare(skin->Name, Qt::CaseInsensitive) == 0) {
            s = *skin;
            return true;
        }
    FSkins.append(*skin);
    return true;
}

QStringList TSkinManager::SkinNames() const
{
    QStringList names;
    for (const TSkin &s : FSkins)
        names << s.Name;
    return names;
}

bool TSkinManager::SetSkin(const QString &Name)
{
    for (const TSkin &s : FSkins)
        if (s.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            // Stores the spelling held in the list, because Apply matches FCurrent
            // case-sensitively.
            FCurrent = s.Name;
            Apply();
            return true;
        }
    return false;
}

void TSkinManager::Attach(QWidget *Widget)
{
    if (!Widget)
        return;
    FWidgets.append(Widget);
    Apply();
}

void TSkinManager::SetMenuBarLook(QWidget *Widget, bool MenuBar)
{
    // Returning early on an unchanged state keeps FMenuBarLook free of duplicates and avoids a
    // needless Apply.
    if (!Widget || MenuBarLook(Widget) == MenuBar)
        return;
    if (MenuBar)
        FMenuBarLook.append(Widget);
    else
        FMenuBarLook.removeAll(Widget);
    Apply();
}

bool TSkinManager::MenuBarLook(const QWidget *Widget) const
{
    for (const QPointer<QWidget> &w : FMenuBarLook)
        if (w == Widget)
            return true;
    return false;
}

void TSkinManager::Clear()
{
    FMenuBarLook.clear();
    FSkins.clear();
    FCurrent.clear();
    // Runs while the widgets are still listed: with no skins both sheets are empty, so each
    // attached widget loses its skin sheet before the list is dropped.
    Apply();
    FWidgets.clear();
}

void TSkinManager::Apply()
{
    QString sheet, menuBarSheet;
    for (const TSkin &s : FSkins)
        if (s.Name == FCurrent) {
            sheet = SkinStyleSheet(s, false, QApplication::palette());
            menuBarSheet = SkinStyleSheet(s, true, QApplication::palette());
        }
    for (const QPointer<QWidget> &w : FWidgets) {
        const QString &wanted = MenuBarLook(w) ? menuBarSheet : sheet;
        // Skips widgets already destroyed and those already carrying their sheet, so a repeated
        // Apply leaves them, fonts included, untouched.
        if (!w || w->styleSheet() == wanted)
            continue;
        // A widget with a sheet no longer passes its font on: its children would take Qt's
        // class font, and keep it after the sheet is gone. They keep the font they have.
        for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !child->testAttribute(Qt::WA_SetFont)) {
                QFont font = child->font();
                // Marking every property as resolved makes setFont treat the inherited font as the
                // child's own.
                font.setResolveMask(QFont::AllPropertiesResolved);
                child->setFont(font);
            }
        // A toolbar takes its margins and spacing from the style on every change of sheet;
        // it keeps the ones it was given.
        QLayout *layout = w->layout();
        const QMargins margins = layout ? layout->contentsMargins() : QMargins();
        const int spacing = layout ? layout->spacing() : 0;
        w->setStyleSheet(wanted);
        // Margins and spacing are restored only when the sheet left the same layout in place.
        if (layout && w->layout() == layout) {
            layout->setContentsMargins(margins);
            layout->setSpacing(spacing);
        }
    }
}

TSkinManager &SkinManager()
{
    // Built on the first call and shared by every caller for the rest of the run.
    static TSkinManager manager;
    return manager;
}

} // namespace kelvara
