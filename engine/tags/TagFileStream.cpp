/*
 * Gives the tag library a file stream with a position of its own over a platform file. Reads and
 * writes go to explicit offsets in chunks, with a stop check before each chunk. The first failure
 * of any step is kept as an error number and later ones are dropped, so Close and Error report the
 * step that failed first. Insert and removeBlock shift the file's tail with Move, write the new
 * bytes, and then cut the file when it shrank.
 */
#include "engine/tags/TagFileStream.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <vector>

namespace kelvara
{

namespace
{
// One MiB per call, so a stop is seen after at most that much has been read or written.
constexpr long ChunkSize = 1 << 20;
}

TTagFileStream::TTagFileStream(const QString &path, bool readOnly, TStopped stopped)
    : FName(QFile::encodeName(path)), FReadOnly(readOnly), FStopped(std::move(stopped))
{
    FFile = platform::OpenFile::Open(FName, readOnly);
    if (!FFile.IsOpen())
        Fail(FFile.Error());
}

bool TTagFileStream::GoOn()
{
    // Once a stop is recorded, every later chunk stops too, even if the callback no longer reports
    // one; an earlier error of another kind does not stop the chunks.
    if (FStopped && FStopped()) {
        Fail(ECANCELED);
        return false;
    }
    return FError != ECANCELED;
}

TTagFileStream::~TTagFileStream()
{
    Close();
}

int TTagFileStream::Close()
{
    if (!FFile.Close())
        Fail(FFile.Error()); // a share says here what it could not write
    return FError;
}

void TTagFileStream::Fail(int error)
{
    if (FError == 0)
        FError = error != 0 ? error : EIO;
}

bool TTagFileStream::ReadAt(long at, char *data, long size, long &got)
{
    got = 0;
    // A read may return fewer bytes than asked, so the loop continues until size or the end;
    // reaching the end early still returns true, with got short of size.
    while (got < size) {
        if (!GoOn())
            return false;
        const long chunk = std::min(size - got, ChunkSize);
        const std::int64_t n = FFile.ReadAt(at + got, data + got, chunk);
        if (n < 0) {
            Fail(FFile.Error());
            return false;
        }
        if (n == 0)
            break; // the end of the file
        got += n;
    }
    return true;
}

bool TTagFileStream::WriteAt(long at, const char *data, long size)
{
    long done = 0;
    while (done < size) {
        if (!GoOn())
            return false;
        const long chunk = std::min(size - done, ChunkSize);
        const std::int64_t n = FFile.WriteAt(at + done, data + done, chunk);
        // A write of zero bytes counts as a full disk; without that the loop would never end.
        if (n <= 0) {
            Fail(n < 0 ? FFile.Error() : ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

bool TTagFileStream::Move(long from, long to, long count)
{
    if (from == to || count <= 0)
        return true;
    std::vector<char> buffer(size_t(std::min(count, ChunkSize)));
    // Towards the end the last chunk goes first, so nothing is overwritten before it is read.
    for (long done = 0; done < count;) {
        const long chunk = std::min(count - done, ChunkSize);
        // Example: from 0 to 10 with count 3 MiB handles the chunk at offset 2 MiB first, then 1
        // MiB, then 0.
        const long offset = to > from ? count - done - chunk : done;
        long got = 0;
        // The source must lie wholly inside the file: a short read fails the move with EIO.
        if (!ReadAt(from + offset, buffer.data(), chunk, got) || got != chunk) {
            Fail(EIO);
            return false;
        }
        if (!WriteAt(to + offset, buffer.data(), chunk))
            return false;
        done += chunk;
    }
    return true;
}

TagLib::ByteVector TTagFileStream::readBlock(unsigned long length)
{
    if (!FFile.IsOpen() || length == 0)
        return {};
    // Clamped to the bytes after the position: with length 100 and position 90, a request of 50
    // reads 10, and a position past the end reads nothing.
    const long size = std::min<long>(long(length), std::max<long>(this->length() - FPos, 0));
    TagLib::ByteVector block(static_cast<unsigned int>(size), 0);
    long got = 0;
    ReadAt(FPos, block.data(), size, got);
    block.resize(static_cast<unsigned int>(got));
    FPos += got;
    return block;
}

void TTagFileStream::writeBlock(const TagLib::ByteVector &data)
{
    if (!FFile.IsOpen())
        return;
    if (WriteAt(FPos, data.data(), long(data.size())))
        FPos += long(data.size());
}

void TTagFileStream::insert(const TagLib::ByteVector &data, unsigned long start,
                            unsigned long replace)
{
    if (!FFile.IsOpen())
        return;
    const long size = length();
    // Example: size 100, start 10, replace 5 and 8 new bytes move the 85 tail bytes from 15 to 18
    // and grow the file to 103; with 2 new bytes the tail moves to 12 and the file is cut to 97.
    const long at = std::min(long(start), size);
    const long tailFrom = std::min(at + long(replace), size);
    const long tailTo = at + long(data.size());
    if (!Move(tailFrom, tailTo, size - tailFrom) || !WriteAt(at, data.data(), long(data.size())))
        return;
    if (tailTo < tailFrom)
        truncate(size - (tailFrom - tailTo));
    FPos = tailTo;
}

void TTagFileStream::removeBlock(unsigned long start, unsigned long length)
{
    insert(TagLib::ByteVector(), start, length);
}

void TTagFileStream::seek(long offset, Position p)
{
    // A target before the start is ignored; one past the end is kept.
    const long base = p == Beginning ? 0 : p == Current ? FPos : length();
    if (base + offset >= 0)
        FPos = base + offset;
}

long TTagFileStream::length()
{
    if (!FFile.IsOpen())
        return 0;
    const std::optional<std::int64_t> size = FFile.Size();
    if (!size) {
        Fail(FFile.Error());
        return 0;
    }
    return long(*size);
}

void TTagFileStream::truncate(long length)
{
    if (FFile.IsOpen() && !FFile.Truncate(length))
        Fail(FFile.Error());
}

} // namespace kelvara
