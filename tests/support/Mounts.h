#pragma once
// File systems a test mounts for itself where it may (as root, with FUSE and the packages): a
// small tmpfs that fills, and FAT or exFAT images through FUSE, mounted as a desktop mounts a
// user's stick. Each unmounts itself; where the mount could not be made, Mounted() is false and
// Why() says why, for the test to skip.
#include <QString>

namespace kelvara::test
{

enum class TMountKind {
    SmallTmpfs, // a tmpfs of the given size
    ExFatFuse,  // an exFAT image on a loop device, through exfat-fuse
    FatFuse,    // a FAT image through fusefat
};

// "tmpfs", "exFAT (FUSE)" or "FAT (FUSE)", for the tests' messages.
const char *MountKindName(TMountKind kind);

class TTestMount
{
  public:
    // Mounts a file system of kind and about bytes on the empty folder at, whose image (for the
    // FUSE kinds) goes beside it.
    TTestMount(TMountKind kind, const QString &at, qint64 bytes);
    ~TTestMount();
    TTestMount(const TTestMount &) = delete;
    TTestMount &operator=(const TTestMount &) = delete;

    bool Mounted() const { return FMounted; }
    const QString &Why() const { return FWhy; }

  private:
    bool Run(const QString &program, const QStringList &args, QString *out = nullptr);
    TMountKind FKind;
    QString FAt, FLoop;
    bool FMounted = false;
    QString FWhy;
};

} // namespace kelvara::test
