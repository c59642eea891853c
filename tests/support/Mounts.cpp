/*
 * Makes the file systems and second paths that tests mount, by running system tools (mount, mkfs,
 * losetup, the FUSE daemons and a Python mirror) through Run, which keeps the reason for a failing
 * step in FWhy. Each constructor chains its steps with &&, so the first failure stops the rest and
 * leaves FMounted false. It then polls mountpoint until the kernel shows the mount. The destructor
 * undoes the work in reverse: it unmounts, detaches the loop device and removes the image.
 * onEachStick builds one such mount per stick kind and runs a test body while it stands.
 */
#include "tests/support/Mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

namespace kelvara::test
{

const char *MountKindName(TMountKind kind)
{
    switch (kind) {
    case TMountKind::SmallTmpfs:
        return "tmpfs";
    case TMountKind::ExFatFuse:
        return "exFAT (FUSE)";
    case TMountKind::FatFuse:
        return "FAT (FUSE)";
    case TMountKind::Bind:
        return "bind mount";
    case TMountKind::Bindfs:
        return "bindfs mirror";
    case TMountKind::Overlay:
        return "overlay";
    case TMountKind::OverlayOver:
        return "overlay over a lower folder";
    case TMountKind::Numbering:
        return "FUSE mirror numbering its files";
    case TMountKind::Renumbering:
        return "FUSE folder renumbering its files";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "?";
}

void onEachStick(const QString &folder, int &mounted, QStringList &why,
                 const std::function<void(const std::string &fs, const QString &stick)> &body)
{
    for (const TMountKind kind : {TMountKind::ExFatFuse, TMountKind::FatFuse}) {
        const std::string fs = MountKindName(kind);
        // The folder is named by the kind's number, stick1 for exFAT and stick2 for FAT, so the
        // two kinds never share a mount point.
        const QString stick = folder + QString("/stick%1").arg(int(kind));
        // A fatal assertion returns from onEachStick itself, which leaves the later kind untried.
        ASSERT_TRUE(QDir().mkpath(stick));
        // Lives for this iteration only: it unmounts as the loop moves on, so body must not keep
        // stick past its call.
        const TTestMount mount(kind, stick, 64 * 1024 * 1024);
        if (!mount.Mounted()) {
            why << QString(fs.c_str()) + ": " + mount.Why();
            continue;
        }
        ++mounted;
        body(fs, stick);
    }
}

bool TTestMount::Run(const QString &program, const QStringList &args, QString *out)
{
    // The sbin folders are searched because root's tools there may not be on the path. A missing
    // tool becomes a reason to skip, not a test failure.
    const QString exe = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin", "/usr/bin"});
    if (exe.isEmpty()) {
        FWhy = program + " is not installed";
        return false;
    }
    QProcess p;
    p.start(exe, args);
    // Waits up to 60 s. A timeout, a crash or a non-zero exit all count as failure, with standard
    // error kept as the reason.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        FWhy = program + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return true;
}

TTestMount::TTestMount(TMountKind kind, const QString &at, qint64 bytes) : FKind(kind), FAt(at)
{
    // Every kind but tmpfs is refused without the FUSE device, before any image is written.
    if (kind != TMountKind::SmallTmpfs && !QFileInfo::exists("/dev/fuse")) {
        FWhy = "no /dev/fuse";
        return;
    }
    const QString image = at + ".img";
    if (kind != TMountKind::SmallTmpfs) {
        QFile f(image);
        // The image is sized up front to bytes (64 MiB from onEachStick), and mkfs then formats
        // that whole file.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes)) {
            FWhy = "no image file";
            return;
        }
    }
    switch (kind) {
    case TMountKind::SmallTmpfs:
        FMounted =
            Run("mount", {"-t", "tmpfs", "-o", "size=" + QString::number(bytes), "tmpfs", at});
        break;
    // losetup --show prints the loop device it picked. That device is kept in FLoop so the
    // destructor can detach it even when a later step failed.
    case TMountKind::ExFatFuse:
        // As root, exfat-fuse takes block devices only.
        FMounted = Run("mkfs.exfat", {image}) && Run("losetup", {"-f", "--show", image}, &FLoop) &&
                   Run("mount.exfat-fuse", {FLoop, at});
        break;
    case TMountKind::FatFuse:
        FMounted = Run("mkfs.vfat", {image}) && Run("fusefat", {"-o", "rw+", image, at});
        break;
    case TMountKind::Bind:
    case TMountKind::Bindfs:
    case TMountKind::Overlay:
    case TMountKind::OverlayOver:
    case TMountKind::Numbering:
    case TMountKind::Renumbering:
        // The second-path kinds need a source folder, so this constructor leaves them unmounted
        // and gives a reason.
        FWhy = "a second path needs its folder";
        break;
    }
    // A FUSE daemon may answer a moment after it returned.
    for (int i = 0; FMounted && i < 100 && !Run("mountpoint", {"-q", at}); ++i)
        QThread::msleep(50);
}

TTestMount::TTestMount(TMountKind kind, const QString &source, const QString &at,
                       const QStringList &options)
    : FKind(kind), FAt(at)
{
    // The kernel kinds come first because they need no FUSE device; only the FUSE kinds further
    // down are refused without it.
    if (kind == TMountKind::Bind) {
        FMounted = Run("mount", {"--bind", source, at});
    } else if (kind == TMountKind::Overlay) {
        // An empty lower layer: every file is the upper layer's, the folder shown at both paths.
        const QString lower = at + ".lower", work = at + ".work";
        // A failed mkpath stops the chain before mount runs, leaving FMounted false.
        FMounted =
            QDir().mkpath(lower) && QDir().mkpath(work) &&
            Run("mount", {"-t", "overlay", "overlay", "-o",
                          "lowerdir=" + lower + ",upperdir=" + source + ",workdir=" + work, at});
    } else if (kind == TMountKind::OverlayOver) {
        // The folder is the lower layer, as a system's or a container's image is: its files are
        // shown until one is written through the merged folder, which lands in the upper layer.
        const QString upper = at + ".upper", work = at + ".work";
        FMounted =
            QDir().mkpath(upper) && QDir().mkpath(work) &&
            Run("mount", {"-t", "overlay", "overlay", "-o",
                          "lowerdir=" + source + ",upperdir=" + upper + ",workdir=" + work, at});
    } else if (!QFileInfo::exists("/dev/fuse")) {
        FWhy = "no /dev/fuse";
    } else if (kind == TMountKind::Bindfs) {
        // The options go before the two paths.
        FMounted = Run("bindfs", options + QStringList{source, at});
    } else if (kind == TMountKind::Numbering || kind == TMountKind::Renumbering) {
        // Debian's python3-fusepy is found by the system's interpreter.
        FMounted = Run("python3", {QStringLiteral(KELVARA_SOURCE_DIR "/tests/support/MirrorFs.py"),
                                   kind == TMountKind::Numbering ? "own" : "changing", source, at});
    } else {
        // Reached for tmpfs and the stick kinds, which belong to the other constructor.
        FWhy = "not a second path to a folder";
    }
    // As in the other constructor, this makes up to 100 polls of 50 ms, about 5 s, for the mount
    // to show. A mount that never shows stays counted as mounted.
    for (int i = 0; FMounted && i < 100 && !Run("mountpoint", {"-q", at}); ++i)
        QThread::msleep(50);
}

TTestMount::~TTestMount()
{
    // Only a mount this object made is undone. Each failed umount try waits 50 ms before the next,
    // for about 5 s in all.
    if (FMounted) {
        // A FUSE file system still busy with its last writes refuses for a moment.
        for (int i = 0; i < 100 && !Run("umount", {FAt}); ++i)
            QThread::msleep(50);
    }
    // The loop device is detached after the unmount, once the exFAT file system no longer holds
    // it.
    if (!FLoop.isEmpty())
        Run("losetup", {"-d", FLoop});
    // Removed for every kind; where no image was made, the call simply fails.
    QFile::remove(FAt + ".img");
}

} // namespace kelvara::test
