#include "common/checked_write.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace pendolia {

namespace {

// Symbolic links followed before giving up, as the system does.
constexpr int kMaxLinks = 40;

[[noreturn]] void failWrite(const fs::path& shown, const std::string& reason)
{
    throw FileWriteError("no se pudo grabar el archivo " + fullPathText(shown) + ": " + reason);
}

[[noreturn]] void failWrite(const fs::path& shown, int err)
{
    failWrite(shown, systemErrorText(err));
}

// What is in the way when the destination is not a regular file.
std::string notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "es una carpeta, no un archivo";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "es un dispositivo, no un archivo";
    if (S_ISFIFO(mode))
        return "es una tubería (fifo), no un archivo";
    return "no es un archivo normal";
}

// The file a write to `path` replaces: `path` itself, or where its symbolic links lead. Sets
// `existing` when that file exists (its status in `status`).
fs::path followLinks(const fs::path& path, bool& existing, struct stat& status)
{
    fs::path target = path;
    for (int links = 0;; ++links) {
        if (::lstat(target.c_str(), &status) != 0) {
            if (errno != ENOENT)
                failWrite(path, errno);
            existing = false;
            return target;
        }
        if (!S_ISLNK(status.st_mode)) {
            existing = true;
            return target;
        }
        if (links == kMaxLinks)
            failWrite(path, ELOOP);
        std::error_code ec;
        const fs::path link = fs::read_symlink(target, ec);
        if (ec)
            failWrite(path, ec.value());
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
}

// The temporary file beside `target`, opened for this writer alone: an advisory lock keeps a
// second writer of the same file out, and a leftover of an interrupted run (nobody holds its lock)
// is taken over. Returns the descriptor, truncated to nothing.
int openTemporary(const fs::path& shown, const fs::path& temp)
{
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            failWrite(shown, errno);
        // A file system without locks (some network or FUSE ones) is written without one.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            failWrite(shown, "otro programa lo está grabando en este momento");
        }
        // The name may have been renamed into place or removed by the writer that held the lock
        // between our open and our lock: then the descriptor is not the temporary file any more.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            if (!S_ISREG(opened.st_mode)) {
                ::close(fd);
                failWrite(shown, "el archivo temporal " + temp.filename().string() + " " + notAFile(opened.st_mode));
            }
            if (::ftruncate(fd, 0) != 0) {
                const int err = errno;
                ::close(fd);
                failWrite(shown, err);
            }
            return fd;
        }
        ::close(fd);
        if (attempt == 20)
            failWrite(shown, EBUSY);
    }
}

} // namespace

fs::path checkedWriteTemporary(const fs::path& path)
{
    return path.parent_path() / ("." + path.filename().string() + ".tmp");
}

std::string fullPathText(const fs::path& path)
{
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path.string() : full.lexically_normal().string();
}

void writeFileChecked(const fs::path& path, std::string_view bytes)
{
    CheckedFile file(path);
    file.append(bytes);
    file.commit();
}

CheckedFile::CheckedFile(const fs::path& path) : path_(path)
{
    if (path.empty() || path.filename().empty() || path.filename() == "." || path.filename() == "..")
        failWrite(path, "falta el nombre del archivo");
    bool existing = false;
    struct stat earlier {};
    target_ = followLinks(path, existing, earlier);
    if (existing && !S_ISREG(earlier.st_mode))
        failWrite(path, notAFile(earlier.st_mode));

    temp_ = checkedWriteTemporary(target_);
    fd_ = openTemporary(path, temp_);
    // From here on a failure takes the temporary file away; the earlier file was never touched.
    if (existing) {
        // The new file takes the place of the old one: it keeps its permissions, and its owner
        // where the system lets us (as root). A file system without either (a FAT memory stick)
        // writes the file all the same.
        if (::fchown(fd_, earlier.st_uid, earlier.st_gid) != 0) {
            // Not ours to give away: the file stays ours.
        }
        if (::fchmod(fd_, earlier.st_mode & 07777) != 0) {
            // The permissions the folder gives.
        }
    }
}

CheckedFile::~CheckedFile()
{
    discard();
}

void CheckedFile::discard() noexcept
{
    if (fd_ >= 0) {
        ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
}

void CheckedFile::abandon(const std::string& reason)
{
    discard();
    failWrite(path_, reason);
}

void CheckedFile::append(std::string_view bytes)
{
    writeAt(size_, bytes);
}

void CheckedFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    if (fd_ < 0)
        failWrite(path_, systemErrorText(EBADF));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(systemErrorText(errno));
        }
        if (n == 0)
            abandon(systemErrorText(EIO));
        done += static_cast<std::size_t>(n);
    }
    size_ = std::max<std::uint64_t>(size_, offset + bytes.size());
}

void CheckedFile::commit()
{
    if (fd_ < 0)
        failWrite(path_, systemErrorText(EBADF));
    if (::fsync(fd_) != 0)
        abandon(systemErrorText(errno));
    struct stat written {};
    if (::fstat(fd_, &written) != 0)
        abandon(systemErrorText(errno));
    if (static_cast<std::uint64_t>(written.st_size) != size_)
        abandon("se grabaron " + std::to_string(written.st_size) + " bytes de " + std::to_string(size_));
    // Renamed while the lock is held, so that no second writer can start on the same temporary
    // file before it is in place.
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        abandon(systemErrorText(errno));
    // The data was synced above; what closing could still report concerns no byte of the file.
    ::close(fd_);
    fd_ = -1;
    // The new name on the disk as well; a folder that cannot be synced changes nothing written.
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        if (::fsync(dir) != 0) {
            // Some file systems cannot sync a folder; the file itself is complete.
        }
        ::close(dir);
    }
}

std::string systemErrorText(int err)
{
    switch (err) {
    case ENOENT: return "no existe el archivo o la carpeta";
    case EACCES:
    case EPERM: return "permiso denegado";
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se ha superado la cuota de disco";
    case EROFS: return "el disco es de solo lectura";
    case EEXIST: return "ya existe";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EIO: return "error de entrada/salida del disco";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case EBUSY: return "el archivo o la carpeta está en uso";
    case EINVAL: return "nombre o argumento no válido";
    case EFBIG: return "el archivo es demasiado grande";
    case EXDEV: return "no se puede mover entre discos distintos";
    case ELOOP: return "hay demasiados enlaces simbólicos en la ruta";
    case EPIPE: return "el programa que leía la salida la ha cerrado";
    case ETXTBSY: return "el archivo está en uso";
    default: return std::system_category().message(err) + " (error " + std::to_string(err) + ")";
    }
}

} // namespace pendolia
