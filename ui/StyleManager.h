#pragma once
// The program's own visual styles: small INI descriptors (".vsf") that name a style and give
// its palette and an optional style sheet, and the one manager that knows the loaded styles
// and activates one for the whole application.
//
// A descriptor:
//   [Style]       Name=Carbon
//   [Palette]     Window=#333333  WindowText=...  (QPalette role names, "#RRGGBB")
//   [StyleSheet]  File=carbon.qss (optional: a plain file name beside the descriptor)
#include "foundation/Colors.h"

#include <QPalette>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace kelvara
{

struct TStyleDescriptor {
    QString Name;
    QPalette Palette;
    QString StyleSheet; // the sheet's text, read at load time
};

// Reads a descriptor whole; none when it is not a valid style file: a readable text with a
// non-empty name, the six roles Window, WindowText, Base, Text, Button and ButtonText as
// colours, every other role given as a colour, and a named sheet that is a readable file in
// the same folder. DisabledText, DisabledBase and DisabledButton are the texts, fields and
// buttons that take no input; without DisabledBase or DisabledButton they show the Window colour.
std::optional<TStyleDescriptor> ReadStyleFile(const QString &FileName);

// The built-in "Windows" look: the fixed Windows 10 colours.
QPalette WindowsPalette();

// The contrast of two colours as the ratio of their relative luminances (1 to 21).
double ContrastRatio(const QColor &A, const QColor &B);
// The least contrast a text keeps on its background.
inline constexpr double ReadableContrast = 4.5;
// A disabled text is exempt from that, as inactive controls are: it keeps this contrast to the
// enabled text, so it looks disabled, and to its background, so it stays legible.
inline constexpr double DisabledContrast = 2.0;
// The colour a disabled text takes on Background, Text being the enabled one: Preferred when it
// keeps DisabledContrast to both, else the colour between Text and Background nearest to Text
// that does; where none does, the one between them that comes nearest.
QColor DisabledTextColor(const QColor &Preferred, const QColor &Text, const QColor &Background);
// A palette whose Inactive group is its Active one and whose Disabled texts (window text, text,
// button text) keep DisabledContrast to their disabled backgrounds and to the enabled texts;
// DisabledText is the style's own disabled colour (invalid: none given).
QPalette WithStateGroups(QPalette Palette, const QColor &DisabledText);

// The system colour a palette gives for a system-colour index (the resolver of a style).
TColor SysColorFromPalette(const QPalette &Palette, int Index);

// Sets the program's application style (Fusion, with the program's hint frame) once. Every
// activation does it; a window that measures its controls calls it first, so its sizes are
// those of the style it is drawn in.
void EnsureApplicationStyle();

// The hint window's colours: background, text and frame. The palette roles give the first
// two; the frame, which the style would draw in the text colour, is the program's own.
void SetHintColors(TColor Background, TColor Text, TColor Border);
// The frame colour of the hints; invalid while none was set (the text colour frames them).
QColor HintBorderColor();

class TStyleManager
{
  public:
    static TStyleManager &Instance();

    static bool IsValidStyleFile(const QString &FileName);
    // False for an invalid file or a name already registered ("Windows" included), compared
    // ignoring case.
    bool LoadFromFile(const QString &FileName);
    // "Windows" first, then the loaded styles in the order they were loaded.
    QStringList StyleNames() const;
    // Activates a registered style (name compared ignoring case) for every widget, hidden
    // windows and later ones included; false when the name is not registered.
    bool TrySetStyle(const QString &Name);
    QString ActiveStyleName() const { return FActive; }
    // The active style's palette.
    QPalette ActivePalette() const;
    // Forgets the loaded styles and returns to "Windows" (tests).
    void Reset();

  private:
    TStyleManager() = default;
    QVector<TStyleDescriptor> FStyles; // without "Windows"
    QString FActive = QStringLiteral("Windows");
};

} // namespace kelvara
