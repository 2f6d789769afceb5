// Atomic file writes: a temporary beside the file, flushed, synced, renamed over it.
#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The file a path names once its symlinks are resolved; the path itself when
// it is not a link (or a dangling one, which the rename replaces).
std::string resolved_target(const char* path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        char link[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
        if (n < 0) break;
        link[n] = '\0';
        if (link[0] == '/') {
            target = link;
        } else {
            const size_t slash = target.rfind('/');
            target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
    return target;
}

}  // namespace

bool write_file_atomically(const char* path, const std::function<bool(std::FILE*)>& fill, std::string* error) {
    const std::string target = resolved_target(path);
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        if (error != nullptr) *error = std::strerror(errno);
        return false;
    }
    // A new file gets the permissions the user's mask gives, as fopen's would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        if (error != nullptr) *error = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    errno = 0;
    bool ok = fill(file);
    int failure = errno;
    if (ok && std::fflush(file) != 0) ok = false, failure = errno;
    if (ok && fsync(fileno(file)) != 0) ok = false, failure = errno;
    if (std::fclose(file) != 0 && ok) ok = false, failure = errno;
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) ok = false, failure = errno;
    if (!ok) {
        unlink(temporary.c_str());
        if (error != nullptr) *error = failure != 0 ? std::strerror(failure) : "write error";
    }
    return ok;
}

}  // namespace platform
