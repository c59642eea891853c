#pragma once
// File systems a test mounts for itself where it may (as root, with FUSE and the packages): a
// small tmpfs that fills, FAT or exFAT images through FUSE, mounted as a desktop mounts a
// user's stick, and a second path to a folder: a kernel bind mount, a bindfs mirror (FUSE:
// the inode numbers kept, the device its own, locks its own), an overlay's merged folder (the
// upper or the lower layer's inode numbers under a device of its own), or a FUSE mirror that
// numbers the files itself as a network file system does (a small Python FUSE folder). Each
// unmounts itself; where the mount could not be made, Mounted() is false and Why() says why, for
// the test to skip.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace kelvara::test
{

enum class TMountKind {
    SmallTmpfs,  // a tmpfs of the given size
    ExFatFuse,   // an exFAT image on a loop device, through exfat-fuse
    FatFuse,     // a FAT image through fusefat
    Bind,        // a kernel bind mount of a folder
    Bindfs,      // a bindfs mirror of a folder
    Overlay,     // the merged folder of a kernel overlay whose upper layer is the folder
    OverlayOver, // the merged folder of a kernel overlay whose lower layer is the folder
    Numbering,   // a FUSE mirror that gives the files numbers of its own (MirrorFs.py)
    Renumbering, // a FUSE mirror that gives a new number at every call (MirrorFs.py)
};

// "tmpfs", "exFAT (FUSE)" or "FAT (FUSE)", for the tests' messages.
const char *MountKindName(TMountKind kind);

class TTestMount
{
  public:
    // Mounts a file system of kind and about bytes on the empty folder at, whose image (for the
    // FUSE kinds) goes beside it.
    TTestMount(TMountKind kind, const QString &at, qint64 bytes);
    // Shows the folder source at the empty folder at as well (Bind, Bindfs, Overlay,
    // OverlayOver or one of the Python mirrors), with bindfs's options. The overlays' other
    // layer and work folder go beside at (at.lower or at.upper, at.work).
    TTestMount(TMountKind kind, const QString &source, const QString &at,
               const QStringList &options = {});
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

// Runs body on an exFAT and a FAT stick in turn (64 MiB images through FUSE, each mounted on a
// folder of its own below folder) where each mounts, while it is mounted. The sticks that
// mounted are counted in mounted; the others, and why, are added to why.
void onEachStick(const QString &folder, int &mounted, QStringList &why,
                 const std::function<void(const std::string &fs, const QString &stick)> &body);

} // namespace kelvara::test
