#pragma once
// The toolbar skins: named colour sets for the toolbars, the menu bar and the menus. A skin is
// a short text of our own:
//   [Options]  Skin.Name=Carbon
//   [Colors]   Toolbar=#333333  ToolbarText=...  ButtonHot=...  ButtonDown=...  Menu=...
//              MenuText=...  MenuSelection=...  MenuSelectionText=...  Separator=...
// The selected skin becomes a style sheet on every widget attached to the manager.
#include <QList>
#include <QMap>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace kelvara
{

struct TSkin {
    QString Name;
    QMap<QString, QString> Colors; // "#RRGGBB" by key; a skin without colours changes nothing
};

// Reads a skin's text; none without a name. Colours that do not parse are left out.
std::optional<TSkin> ParseSkin(const QStringList &Lines);
// The style sheet a skin gives its widgets; empty for a skin without colours. AsMenuBar draws
// the toolbars in the menu bar's colours. Disabled items take the palette's Disabled button
// text (toolbars) and text (menus), made readable on the skin's own faces.
QString SkinStyleSheet(const TSkin &Skin, bool AsMenuBar = false,
                       const QPalette &Palette = QPalette());

class TSkinManager
{
  public:
    // Registers a skin (a later one of the same name, ignoring case, replaces it).
    bool AddSkin(const QStringList &Lines);
    QStringList SkinNames() const;
    // Selects a registered skin; false (nothing changes) for an unknown name.
    bool SetSkin(const QString &Name);
    QString CurrentSkin() const { return FCurrent; }
    // The widgets that take the skin's sheet; they may be destroyed at any time.
    void Attach(QWidget *Widget);
    // An attached toolbar drawn as a menu bar (or back as a toolbar).
    void SetMenuBarLook(QWidget *Widget, bool MenuBar);
    bool MenuBarLook(const QWidget *Widget) const;
    void Clear();
    // Builds the sheets again, from the application palette now in force.
    void Refresh() { Apply(); }

  private:
    void Apply();
    QList<TSkin> FSkins;
    QString FCurrent;
    QList<QPointer<QWidget>> FWidgets;
    QList<QPointer<QWidget>> FMenuBarLook;
};

// The one manager of the program.
TSkinManager &SkinManager();

// The ten skins built into the program, in their order of registration: resource name and
// skin name ("SKMN" holds "main").
struct TBuiltInSkin {
    const char *Resource;
    const char *Name;
};
inline constexpr TBuiltInSkin BuiltInSkins[] = {
    {"SKMN", "main"},   {"SKCB", "Carbon"},     {"SKAU", "Auric"}, {"SKCH", "Charcoal"},
    {"SKCO", "Cobalt"}, {"SKIC", "Iceberg"},    {"SKLU", "Luna"},  {"SKSI", "Silver"},
    {"SKSL", "Slate"},  {"SKTD", "TabletDark"},
};

} // namespace kelvara
