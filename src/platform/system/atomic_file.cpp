// Atomic file writes: a temporary file beside the target, flushed, synced and
// renamed over it. rename() within one folder replaces the name in one step,
// so a reader, a crash or a parallel writer never sees a mixed or cut file.
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on symlink chains

// The file a path names after following symlinks (the path itself when it is
// not a link or does not exist yet); false on a loop or an unreadable link.
bool resolve_links(std::string& path, std::string* error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) {
            *error = std::strerror(errno);
            return false;
        }
        target[n] = '\0';
        if (target[0] == '/') {
            path = target;
        } else {
            const size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    *error = std::strerror(ELOOP);
    return false;
}

// Creates a new temporary file beside path, writable, with the mode a new
// file would get (0666 less the umask); returns its descriptor or -1.
int create_temporary(const std::string& path, std::string& temporary) {
    static unsigned counter = 0;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + base + "." + std::to_string(getpid()) + "." + std::to_string(++counter) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool write_file_atomically(const char* path, const std::function<bool(std::FILE*)>& fill, std::string* error) {
    std::string local_error;
    if (error == nullptr) error = &local_error;
    std::string target = path;
    if (!resolve_links(target, error)) return false;
    std::string temporary;
    const int fd = create_temporary(target, temporary);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // NOTE: a file that is replaced keeps its permission bits, as a file
    // written in place would (a private 0600 file stays private).
    struct stat old_file {};
    if (stat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) fchmod(fd, old_file.st_mode & 07777);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        *error = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    errno = 0;
    bool ok = fill(file);
    if (!ok && error->empty()) *error = errno != 0 ? std::strerror(errno) : "write failed";
    if (ok && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
        *error = errno != 0 ? std::strerror(errno) : "write error";
        ok = false;
    }
    if (ok && fsync(fd) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace platform
