// Input files: regular files only for settings and scripts, anything but a
// directory for the data file, and read errors reported by file name.
#include "platform/system/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/shown_text.h"
#include "platform/display/backend.h"

namespace platform {

static const char kNotRegular[] = "not a regular file";

std::FILE* open_regular_file(const char* name, std::string* reason) {
    // NOTE: O_NONBLOCK keeps a FIFO without a writer from blocking the open;
    // it is taken off again for a regular file, where it means nothing anyway.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *reason = kNotRegular;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

std::FILE* open_settings_file(const char* name) {
    std::string reason;
    std::FILE* file = open_regular_file(name, &reason);
    if (file == nullptr && reason == kNotRegular)
        std::fprintf(stderr, "encontro: %s is not a regular file; not read\n", shown_text(name).c_str());
    return file;
}

std::FILE* open_data_file(const char* name, std::string* reason) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        if (reason != nullptr) *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    if (::fstat(::fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        if (reason != nullptr) *reason = std::strerror(EISDIR);
        return nullptr;
    }
    return file;
}

void end_on_read_error(const char* name, int error) {
    std::fprintf(stderr, "encontro: cannot read %s: %s\n", shown_text(name).c_str(), std::strerror(error));
    throw EndProgram{kExitReadError};
}

}  // namespace platform
