#pragma once
// The file the tag library changes, read and written through the system's calls so that a
// write that fails (a full disk, a share gone) is known: the library itself drops such errors,
// and a file cut short while its tags were written would look converted. A stop asked for
// fails the next block read or written (a 60 MB picture is a minute's worth of blocks on a slow
// share), so the tags of a stopped row end at once.
#include "platform/OpenFile.h"

#include <QByteArray>
#include <QString>
#include <functional>

#include <taglib/tiostream.h>

namespace kelvara
{

class TTagFileStream : public TagLib::IOStream
{
  public:
    // Whether a stop was asked for: each block checks.
    using TStopped = std::function<bool()>;
    // Opens path for reading and writing, or for reading only.
    explicit TTagFileStream(const QString &path, bool readOnly = false, TStopped stopped = {});
    ~TTagFileStream() override;
    TTagFileStream(const TTagFileStream &) = delete;
    TTagFileStream &operator=(const TTagFileStream &) = delete;

    // The system's error number of the first step that failed (the opening included); 0 while
    // every one went through.
    int Error() const { return FError; }
    // Closes the file; Error(), a failed close included.
    int Close();

    TagLib::FileName name() const override { return FName.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector &data) override;
    void insert(const TagLib::ByteVector &data, unsigned long start = 0,
                unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return FReadOnly; }
    bool isOpen() const override { return FFile.IsOpen(); }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return FPos; }
    long length() override;
    void truncate(long length) override;

  private:
    bool ReadAt(long at, char *data, long size, long &got);
    bool WriteAt(long at, const char *data, long size);
    // Moves count bytes from from to to; the two ranges may overlap.
    bool Move(long from, long to, long count);
    void Fail(int error);

    // False, and the error ECANCELED, once a stop was asked for.
    bool GoOn();

    QByteArray FName;
    bool FReadOnly = false;
    TStopped FStopped;
    platform::OpenFile FFile;
    long FPos = 0;
    int FError = 0;
};

} // namespace kelvara
