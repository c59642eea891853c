/*
 * Serves bounded reads of one file to the framing rules through a window of the reader's own and a
 * budget that child readers share. Read takes a piece from the window when it lies inside it,
 * reads a large piece directly, or refills the window. Hold reads a piece, keeps it as the window
 * and also stores it in the shared budget, so a later reader of the same verdict can reuse those
 * bytes. Each read spends one unit, and file bytes are charged before they are read. Once the
 * budget is exhausted, every read returns empty.
 */
#include "engine/framing/reading/Reader.h"

#include "platform/OpenFile.h"

#include <QFile>
#include <algorithm>

namespace kelvara
{

TFramingReader::TFramingReader(platform::OpenFile &file)
    : FFile(&file), FSize(file.Size().value_or(0))
{
}

// FFile points into FOwnFile, so FOwnFile must be declared before FFile and FSize. The member
// order gives this, because members are initialised in the order they are declared.
TFramingReader::TFramingReader(QFile &file)
    : FOwnFile(std::make_unique<platform::OpenFile>(
          platform::OpenFile::Open(QFile::encodeName(file.fileName()), true))),
      FFile(FOwnFile.get()), FSize(FFile->Size().value_or(0))
{
}

// The child borrows the parent's file and budget pointers, so the parent must outlive it. The size
// is clamped to the range 0 to the parent's size: asking for 1000 bytes of a 600-byte parent gives
// 600.
TFramingReader::TFramingReader(TFramingReader &parent, std::int64_t size)
    : FFile(parent.FFile), FSize(std::clamp<std::int64_t>(size, 0, parent.FSize)),
      FBudget(parent.FBudget)
{
}

TFramingReader::~TFramingReader() = default;

bool TFramingReader::Spend(std::int64_t units)
{
    if (FBudget->Exhausted)
        return false;
    FBudget->Units += units;
    // The units may pass the limit once. For example, 999999 spent plus 5 sets Exhausted, and this
    // call and every later one return false.
    if (FBudget->Units > UnitBudget)
        FBudget->Exhausted = true;
    return !FBudget->Exhausted;
}

bool TFramingReader::SpendBytes(std::int64_t bytes)
{
    if (FBudget->Exhausted)
        return false;
    // Checked before the read: a piece past the budget is never held in memory.
    if (bytes > ByteBudget - FBudget->Bytes) {
        FBudget->Exhausted = true;
        return false;
    }
    FBudget->Bytes += bytes;
    return true;
}

// A file whose size is unknown counts as 0 bytes, so every read on it returns empty.
TFramingReader::TFramingReader(platform::OpenFile &file, std::int64_t size)
    : FFile(&file), FSize(std::clamp<std::int64_t>(size, 0, file.Size().value_or(0)))
{
}

QByteArray TFramingReader::ReadFile(std::int64_t offset, std::int64_t length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    std::int64_t got = 0;
    // ReadAt may return fewer bytes than asked, so the loop reads on until the length is reached.
    // It stops at end of file or on an error, and the truncate keeps only what arrived.
    while (got < length) {
        const std::int64_t n = FFile->ReadAt(offset + got, bytes.data() + got, length - got);
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    return bytes;
}

QByteArray TFramingReader::Read(std::int64_t offset, std::int64_t length)
{
    if (offset < 0 || length <= 0 || offset >= FSize || !Spend())
        return {};
    ++FReads;
    length = std::min<std::int64_t>(length, FSize - offset);
    QByteArray bytes;
    // A hit in the window costs a unit but no file bytes.
    if (FWindowAt >= 0 && offset >= FWindowAt && offset + length <= FWindowAt + FWindow.size()) {
        bytes = FWindow.mid(offset - FWindowAt, length);
    } else if (length > WindowBytes / 2) {
        // A large piece (a movie box, a track list) is read as it is, past the window.
        if (!SpendBytes(length))
            return {};
        bytes = ReadFile(offset, length);
    } else {
        // A walk that goes on past the window gets a whole window; one that jumps far (over a
        // cluster, a movie's data) a small one, as it may jump on again at once.
        const bool near = FWindowAt >= 0 && offset >= FWindowAt &&
                          offset <= FWindowAt + FWindow.size() + WindowBytes;
        // Example: a near read of 100 bytes refills 65536, while a far read of 3000 refills 4096.
        // Both are cut to the bytes left, so a read 10 bytes before the end refills only 10.
        const std::int64_t refill = std::min<std::int64_t>(
            std::max(near ? WindowBytes : JumpBytes, length), FSize - offset);
        if (!SpendBytes(refill))
            return {};
        FWindow = ReadFile(offset, refill);
        FWindowAt = offset;
        bytes = FWindow.left(length);
    }
    FBytesRead += bytes.size();
    return bytes;
}

QByteArray TFramingReader::Hold(std::int64_t offset, std::int64_t length)
{
    if (offset < 0 || length <= 0 || offset >= FSize || !Spend())
        return {};
    length = std::min<std::int64_t>(length, FSize - offset);
    // The window is replaced even when the read fails, so a later Read cannot take stale bytes
    // from it.
    FWindow = ReadHeld(offset, length);
    FWindowAt = offset;
    if (FWindow.isEmpty())
        return {};
    ++FReads;
    FBytesRead += FWindow.size();
    FBudget->Held = FWindow;
    FBudget->HeldAt = offset;
    return FWindow;
}

QByteArray TFramingReader::ReadHeld(std::int64_t offset, std::int64_t length)
{
    const QByteArray &held = FBudget->Held;
    const std::int64_t at = FBudget->HeldAt;
    const std::int64_t end = offset + length;
    // When the piece lies wholly inside the held piece, it is copied out and no file bytes are
    // spent.
    if (at >= 0 && offset >= at && end <= at + held.size())
        return held.mid(offset - at, length);
    if (at > offset && end > at && end <= at + held.size()) {
        // Only the bytes before the held piece are new.
        if (!SpendBytes(at - offset))
            return {};
        QByteArray bytes = ReadFile(offset, at - offset);
        // The held bytes are appended only when the leading read came back in full, so the result
        // never has a gap.
        if (bytes.size() == at - offset)
            bytes += held.left(end - at);
        return bytes;
    }
    if (!SpendBytes(length))
        return {};
    return ReadFile(offset, length);
}

bool PlaceholderSize(std::uint64_t declared, std::uint64_t available, unsigned fieldBytes)
{
    if (declared == 0)
        return true;
    // A field of 8 bytes or more is special-cased, because shifting a 64-bit value by 64 is
    // undefined.
    const std::uint64_t allOnes =
        fieldBytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * fieldBytes)) - 1;
    if (declared == allOnes)
        return true;
    // The band's low end leaves room for the header bytes a writer takes off its round size.
    return fieldBytes == 4 && declared >= 0x7FFFF000u - 4096 && declared <= 0x7FFFFFFFu &&
           declared > available;
}

TFraming FramingResult(TFramingVerdict verdict, TFramingCut cut, std::int64_t wholeBytes)
{
    TFraming f;
    f.Verdict = verdict;
    f.Cut = cut;
    f.WholeBytes = wholeBytes;
    return f;
}

bool FourCharCode(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return false;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::uint8_t>(b.at(at + i));
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace kelvara
