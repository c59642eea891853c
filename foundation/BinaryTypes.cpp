/*
 * Implements the bounded reader. Open keeps small files whole in memory and larger ones as an open
 * file. Read and ReadBytes serve both storage kinds through the same InFile range check.
 */
#include "foundation/BinaryTypes.h"

#include <cstring>

namespace kelvara
{

bool TBoundedReader::Open(const QString &FileName, std::int64_t MaxMemorySize)
{
    // Closing first lets one reader be reopened on another file without keeping the old buffer or
    // handle.
    Close();
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    FSize = file->size();
    if (FSize <= MaxMemorySize) {
        FData = file->readAll();
        // A short readAll fails the open, so the invariant FData.size() == FSize holds and the
        // memcpy in Read stays inside the buffer.
        if (FData.size() != FSize) {
            Close();
            return false;
        }
    } else {
        FFile = std::move(file);
    }
    FOpen = true;
    return true;
}

void TBoundedReader::Close()
{
    FOpen = false;
    FSize = 0;
    FData.clear();
    FFile.reset();
}

bool TBoundedReader::Read(std::int64_t Offset, void *Dest, std::int64_t Count)
{
    if (!FOpen || !InFile(Offset, Count))
        return false;
    if (Count == 0)
        return true;
    // An empty FFile means the whole file sits in FData, and Offset was already checked against
    // FSize.
    if (!FFile) {
        std::memcpy(Dest, FData.constData() + Offset, static_cast<size_t>(Count));
        return true;
    }
    return FFile->seek(Offset) && FFile->read(static_cast<char *>(Dest), Count) == Count;
}

bool TBoundedReader::ReadBytes(std::int64_t Offset, std::int64_t Count, QByteArray &Dest)
{
    Dest.clear();
    if (!InFile(Offset, Count))
        return false;
    Dest.resize(static_cast<qsizetype>(Count));
    if (!Read(Offset, Dest.data(), Count)) {
        Dest.clear();
        return false;
    }
    return true;
}

} // namespace kelvara
