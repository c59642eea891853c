#pragma once
// Where the icon of a file's type comes from: the desktop's icon theme through the file's MIME
// type, at the grid's small icon size, and the program's own file glyph where the theme has
// none.
#include <QIcon>
#include <QString>

namespace kelvara
{

// The grid's small icons are this many pixels square.
inline constexpr int GridIconSize = 16;

// Tests give their own.
class IFileIconSource
{
  public:
    virtual ~IFileIconSource() = default;
    // A null icon when there is none.
    virtual QIcon IconOf(const QString &fName) = 0;
};

// The MIME type by the file's name and content (the file need not exist), then the theme's
// icon of the type's iconName, then of its genericIconName, else the generic file glyph; never
// a null icon. GUI thread only.
class TDesktopFileIconSource : public IFileIconSource
{
  public:
    QIcon IconOf(const QString &fName) override;
};

} // namespace kelvara
