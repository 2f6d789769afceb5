// Output files. A regular file (or a new one) is written atomically: a
// temporary file beside the target, flushed, synced and renamed over it.
// rename() within one folder replaces the name in one step, so a reader, a
// crash or a parallel writer never sees a mixed or cut file. Anything else
// that exists under the name (a device, a FIFO, a socket, a descriptor link)
// is written in place: renaming over it would put a regular file where the
// device or the pipe was, and its reader would never get the bytes.
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on symlink chains

enum class TargetKind {
    new_file,    // nothing of that name yet: created atomically
    regular,     // an existing regular file: replaced atomically
    special,     // a device, a FIFO or a socket: written in place
    descriptor,  // /proc/PID/fd/N (/dev/stdout, /dev/fd/N): written in place
};

struct Target {
    TargetKind kind = TargetKind::new_file;
    std::string path;        // the name after following symlinks
    struct stat status {};   // regular, special: the file as it is now
    int own_descriptor = -1; // descriptor: N when it is this process's own descriptor
};

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool all_digits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// True when path is an entry of a process's descriptor folder (/proc/PID/fd,
// /proc/PID/task/TID/fd; /dev/fd and /proc/self/fd lead there). Such an entry
// looks like a symlink, but its "target" (pipe:[123], a deleted file) is no
// name that could be opened or replaced; it stands for the open file itself.
bool descriptor_link(const std::string& path, int& own_descriptor) {
    const std::string base = base_of(path);
    if (!all_digits(base)) return false;
    std::string folder = folder_of(path);
    if (folder.empty()) folder = ".";
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return false;
    const std::string real = resolved;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    const bool in_proc = real.rfind("/proc/", 0) == 0 && real.size() > 3 && real.compare(real.size() - 3, 3, "/fd") == 0;
    if (!in_proc) return false;
    // Descriptors of this process are used as they are, sharing their offset
    // and append mode, as a shell does for /dev/fd/N.
    own_descriptor = real.rfind(own, 0) == 0 ? std::atoi(base.c_str()) : -1;
    return true;
}

// What path names after following symlinks; false with *error on a loop, an
// unreadable link, a folder or a name that cannot be looked at.
bool find_target(const char* path, Target& target, std::string* error) {
    target.path = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (descriptor_link(target.path, target.own_descriptor)) {
            target.kind = TargetKind::descriptor;
            return true;
        }
        struct stat& st = target.status;
        if (::lstat(target.path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                target.kind = TargetKind::new_file;
                return true;
            }
            *error = std::strerror(errno);
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            target.kind = TargetKind::regular;
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            *error = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            target.kind = TargetKind::special;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.path.c_str(), link, sizeof link - 1);
        if (n < 0) {
            *error = std::strerror(errno);
            return false;
        }
        link[n] = '\0';
        target.path = link[0] == '/' ? std::string(link) : folder_of(target.path) + link;
    }
    *error = std::strerror(ELOOP);
    return false;
}

// The process's file creation mask, without changing it.
mode_t current_umask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        std::fclose(status);
    }
    // NOTE: without /proc the mask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Creates a new temporary file beside path that only its owner can read
// (0600); its final mode is given when it is whole. Its descriptor or -1.
int create_temporary(const std::string& path, std::string& temporary) {
    static unsigned counter = 0;
    const std::string folder = folder_of(path);
    const std::string base = base_of(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary's owner, group and mode as the file it replaces had them
// (never a set-id bit), or those of a new file. An owner or group that the
// process may not give is left as it is (only root gives files away).
void give_final_identity(int fd, const Target& target) {
    // NOTE: the owner keeps reading and writing a new output whatever the mask
    // says: a mask that took them (or the browser's file system, whose umask
    // reads as all bits) would leave a report that nobody can read.
    mode_t mode = (0666 & ~current_umask()) | S_IRUSR | S_IWUSR;
    if (target.kind == TargetKind::regular) {
        const struct stat& old = target.status;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        mode = old.st_mode & 0777;
    }
    ::fchmod(fd, mode);
}

// Makes the rename lasting: the folder's entry is synced. NOTE: a folder
// that cannot be synced (some file systems refuse) does not undo a write
// that is already in place, so it is not an error.
void sync_folder(const std::string& path) {
    const std::string folder = folder_of(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Runs fill on an open descriptor and closes it; with sync, the bytes are synced first.
bool fill_descriptor(int fd, bool sync, const std::function<bool(std::FILE*)>& fill, std::string* error) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        *error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    errno = 0;
    bool ok = fill(file);
    if (!ok && error->empty()) *error = errno != 0 ? std::strerror(errno) : "write failed";
    if (ok && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
        *error = errno != 0 ? std::strerror(errno) : "write error";
        ok = false;
    }
    if (ok && sync && ::fsync(fd) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        *error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// A Unix socket's name is connected to; nothing else opens it.
int connect_socket(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

bool write_in_place(const Target& target, const std::function<bool(std::FILE*)>& fill, std::string* error) {
    int fd = -1;
    if (target.own_descriptor >= 0) {
        fd = ::fcntl(target.own_descriptor, F_DUPFD_CLOEXEC, 0);
    } else if (target.kind == TargetKind::special && S_ISSOCK(target.status.st_mode)) {
        fd = connect_socket(target.path);
    } else {
        // NOTE: a FIFO's open waits for its reader, as any writer's does; a
        // caught signal ends the wait (EINTR), and the output is reported not written.
        fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    return fill_descriptor(fd, false, fill, error);
}

bool replace_regular(const Target& target, const std::function<bool(std::FILE*)>& fill, std::string* error) {
    std::string temporary;
    const int fd = create_temporary(target.path, temporary);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    const auto fill_then_settle = [&](std::FILE* file) {
        if (!fill(file) || std::fflush(file) != 0) return false;
        give_final_identity(fd, target);
        return true;
    };
    bool ok = fill_descriptor(fd, true, fill_then_settle, error);
    if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder(target.path);
    return true;
}

}  // namespace

bool write_file_atomically(const char* path, const std::function<bool(std::FILE*)>& fill, std::string* error) {
    std::string local_error;
    if (error == nullptr) error = &local_error;
    Target target;
    if (!find_target(path, target, error)) return false;
    if (target.kind == TargetKind::special || target.kind == TargetKind::descriptor)
        return write_in_place(target, fill, error);
    return replace_regular(target, fill, error);
}

std::FILE* open_spool_file() {
    const char* folder = std::getenv("TMPDIR");
    std::string name = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    name += "/encontro.XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(name.c_str());
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
    }
    return file;
}

}  // namespace platform
