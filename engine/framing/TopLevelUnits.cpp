#include "engine/framing/TopLevelUnits.h"

#include "engine/framing/Boxes.h"
#include "engine/framing/Cursor.h"
#include "engine/framing/Reader.h"
#include "platform/FileSystem.h"
#include "platform/OpenFile.h"

#include <QFile>
#include <QFileInfo>

namespace kelvara
{

namespace
{

// Walks the units from pos on; the walk ends at a unit that does not fit (the framing verdict
// judges that, not this count).
bool TooMany(TFramingReader &reader, std::int64_t pos, bool riff)
{
    const std::int64_t size = reader.Size();
    for (std::int64_t units = 0; pos < size; ++units) {
        if (units > MaxTagUnits)
            return true;
        TFramingCursor h(reader, pos, 16);
        if (reader.Exhausted())
            return true;
        if (!h.Has(8))
            return false;
        std::uint64_t length = 0;
        if (riff) {
            length = h.Skip(4).Le(4);
            length = 8 + length + (length & 1);
        } else {
            length = h.Be(4);
            // A large box's size follows its type.
            if (length == 1 && h.Size() >= 16)
                length = h.Skip(4).Be(8);
            if (length == 0) // to the end of the file
                return false;
            if (length < 8)
                return false;
        }
        if (length > std::uint64_t(size - pos))
            return false;
        pos += std::int64_t(length);
    }
    return false;
}

} // namespace

bool TooManyTopLevelUnits(const QString &fileName)
{
    if (!platform::IsRegularFile(fileName))
        return false;
    platform::OpenFile file = platform::OpenFile::Open(QFile::encodeName(fileName), true);
    if (!file.IsOpen())
        return false;
    TFramingReader reader(file);
    const QByteArray head = reader.Read(0, 4096);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (IsMp4(head, suffix) != TProbe::None)
        return TooMany(reader, 0, false);
    // A RIFF file's chunks follow its 12-byte header (an AVI's lists among them).
    if (IsWav(head, suffix) != TProbe::None || IsAvi(head, suffix) != TProbe::None)
        return TooMany(reader, 12, true);
    return false;
}

} // namespace kelvara
