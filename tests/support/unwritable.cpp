/*
 * Makes a path unwritable in one of three ways, chosen by the effective user, checks the result by
 * trying to write, and restores the path when the guard dies. setImmutable toggles the file
 * system's immutable flag through ioctl. privateMounts and readOnlyBind put a read-only bind mount
 * over the path inside the process's own mount namespace. how_ records the way that worked, so
 * restore undoes exactly that one and then resets how_ to None, which makes a second restore do
 * nothing.
 */
#include "support/unwritable.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pendolia::test {

namespace {

namespace fs = std::filesystem;

bool setImmutable(const fs::path& path, bool on)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device. The flags are read first so that
    // only the immutable bit changes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// The test program's own mount namespace, so that a bind mount is seen by no other process.
bool privateMounts()
{
    // Static, so the unshare and the recursive private remount run once per process and later
    // calls reuse the first answer. Marking / private keeps the bind mounts from propagating out
    // of this namespace.
    static const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

bool readOnlyBind(const fs::path& path)
{
    if (!privateMounts())
        return false;
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // The read-only state is applied by a second remount of the bind. If that remount fails, the
    // bind is detached so nothing is left mounted.
    if (::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount2(path.c_str(), MNT_DETACH);
        return false;
    }
    return true;
}

} // namespace

Unwritable::Unwritable(fs::path path) : path_(std::move(path))
{
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        why_ = path_.string() + " does not exist";
        return;
    }
    // For a non-root user, permissions are enough; the old mode is saved first so restore can put
    // it back exactly. Root ignores permissions, so it tries the immutable flag and then the bind
    // mount.
    if (::geteuid() != 0) {
        saved_ = fs::status(path_, ec).permissions();
        fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
        if (ec) {
            why_ = "cannot take the write permission from " + path_.string() + ": " + ec.message();
            return;
        }
        how_ = How::Permissions;
    } else if (setImmutable(path_, true)) {
        how_ = How::Immutable;
    } else if (readOnlyBind(path_)) {
        how_ = How::ReadOnlyMount;
    } else {
        why_ = "as root, " + path_.string() +
               " can be made unwritable neither with the immutable attribute nor with a read-only bind mount (" +
               std::strerror(errno) + ")";
        return;
    }
    // Whatever the way, the path must now refuse a change.
    const bool folder = fs::is_directory(path_, ec);
    // For a folder, the probe tries to create a new file with O_EXCL; for a file, it opens the
    // file for writing. If either succeeds, the way did not take: the probe file is removed and
    // restore sets how_ back to None, so on() is false and why_ explains.
    const fs::path probe = folder ? path_ / ".probe-unwritable" : path_;
    const int fd = ::open(probe.c_str(), O_WRONLY | (folder ? O_CREAT | O_EXCL : 0) | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        if (folder)
            ::unlink(probe.c_str());
        why_ = path_.string() + " is still writable after it was made unwritable";
        restore();
    }
}

Unwritable::~Unwritable() { restore(); }

void Unwritable::restore()
{
    std::error_code ec;
    switch (how_) {
    case How::None:
        break;
    case How::Permissions:
        fs::permissions(path_, saved_, ec);
        break;
    case How::Immutable:
        setImmutable(path_, false);
        break;
    case How::ReadOnlyMount:
        ::umount2(path_.c_str(), MNT_DETACH);
        break;
    }
    how_ = How::None;
}

} // namespace pendolia::test
