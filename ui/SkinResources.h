#pragma once
// The built-in toolbar skins as the program carries them: compressed containers in its
// resources, unpacked into their option lines.
#include <QStringList>
#include <optional>

class QIODevice;

namespace kelvara
{

// A skin from the program's resources (":/skins/<Name>"), unpacked from the compressed
// container: its option lines, or nothing when the resource is missing or does not unpack.
std::optional<QStringList> LoadSkinFromResource(const QString &Name);
// The same for a container already in a stream (read from position 0).
std::optional<QStringList> LoadSkinFromStream(QIODevice &Stream);

} // namespace kelvara
