#!/usr/bin/python3
# A FUSE mirror of a folder for the tests, as a network file system or an archive mount shows
# files: every entry gets an inode number of the mirror's own. "own" keeps each file's number
# while the file lives (a mirror that numbers files itself); "changing" gives a new number at
# every call (a folder that keeps no numbers). Usage: MirrorFs.py own|changing SOURCE MOUNTPOINT
import errno
import itertools
import os
import sys

from fusepy import FUSE, FuseOSError, Operations


class Mirror(Operations):
    def __init__(self, source, changing):
        self.source = source
        self.changing = changing
        self.numbers = {}
        self.counter = itertools.count(1000)

    def real(self, path):
        return os.path.join(self.source, path.lstrip('/'))

    def number(self, path):
        if self.changing or path not in self.numbers:
            self.numbers[path] = next(self.counter)
        return self.numbers[path]

    def getattr(self, path, fh=None):
        try:
            st = os.fstat(fh) if fh is not None else os.lstat(self.real(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        attrs = {k: getattr(st, k) for k in ('st_mode', 'st_nlink', 'st_uid', 'st_gid',
                                             'st_size', 'st_atime', 'st_mtime', 'st_ctime')}
        attrs['st_ino'] = self.number(path)
        return attrs

    def access(self, path, mode):
        if not os.access(self.real(path), mode):
            raise FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self.real(path))

    def readlink(self, path):
        return os.readlink(self.real(path))

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        return {k: getattr(st, k) for k in ('f_bavail', 'f_bfree', 'f_blocks', 'f_bsize',
                                            'f_favail', 'f_ffree', 'f_files', 'f_flag',
                                            'f_frsize', 'f_namemax')}

    def _call(self, fn, *args):
        try:
            return fn(*args)
        except OSError as e:
            raise FuseOSError(e.errno)

    def chmod(self, path, mode):
        return self._call(os.chmod, self.real(path), mode)

    def chown(self, path, uid, gid):
        return self._call(os.chown, self.real(path), uid, gid)

    def utimens(self, path, times=None):
        return self._call(os.utime, self.real(path), times)

    def mkdir(self, path, mode):
        return self._call(os.mkdir, self.real(path), mode)

    def rmdir(self, path):
        return self._call(os.rmdir, self.real(path))

    def unlink(self, path):
        self.numbers.pop(path, None)
        return self._call(os.unlink, self.real(path))

    def symlink(self, target, source):
        return self._call(os.symlink, source, self.real(target))

    def link(self, target, source):
        return self._call(os.link, self.real(source), self.real(target))

    def rename(self, old, new):
        self._call(os.rename, self.real(old), self.real(new))
        if old in self.numbers:
            self.numbers[new] = self.numbers.pop(old)

    def open(self, path, flags):
        return self._call(os.open, self.real(path), flags)

    def create(self, path, mode, fi=None):
        return self._call(os.open, self.real(path), os.O_RDWR | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, length, offset, fh):
        return self._call(os.pread, fh, length, offset)

    def write(self, path, data, offset, fh):
        return self._call(os.pwrite, fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            return self._call(os.ftruncate, fh, length)
        with open(self.real(path), 'r+b') as f:
            f.truncate(length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        return self._call(os.fsync, fh)

    def release(self, path, fh):
        return self._call(os.close, fh)


if __name__ == '__main__':
    mode, source, mountpoint = sys.argv[1:4]
    changing = mode == 'changing'
    # No cached answers where the numbers change: each call asks the mirror.
    timeout = 0 if changing else 1
    FUSE(Mirror(os.path.realpath(source), changing), mountpoint, foreground=False,
         nothreads=True, use_ino=True, attr_timeout=timeout, entry_timeout=timeout,
         default_permissions=True)
