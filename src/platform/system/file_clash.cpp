// Comparing file names by where they lead, and the run's list of files.
#include "platform/system/file_clash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxLinkHops = 40;

struct Place {
    std::string resolved;  // the folder resolved, then the name ("" when the name leads nowhere)
    bool exists = false;
    bool in_place = false; // an existing device, FIFO, socket or descriptor: written in place
    dev_t device = 0;
    ino_t inode = 0;
};

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Place place_of(const char* name) {
    Place place;
    std::string path = name;
    // Symlinks are followed as the writer follows them: the link's target is
    // what would be replaced.
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) break;
        link[n] = '\0';
        // A descriptor's entry (/proc/PID/fd/N) reads as "pipe:[N]" or a file's
        // name; it is written in place either way.
        if (folder_of(path).find("/fd") != std::string::npos && std::string(link).find(":[") != std::string::npos) {
            place.in_place = true;
            break;
        }
        path = link[0] == '/' ? std::string(link) : folder_of(path) + "/" + link;
    }
    struct stat st {};
    if (::stat(name, &st) == 0) {
        place.exists = true;
        place.device = st.st_dev;
        place.inode = st.st_ino;
        if (!S_ISREG(st.st_mode)) place.in_place = true;
    }
    char folder[PATH_MAX];
    const std::string base = base_of(path);
    if (::realpath(folder_of(path).c_str(), folder) != nullptr && base != "." && base != "..") {
        place.resolved = std::string(folder) + "/" + base;
    } else {
        place.resolved = path;  // a folder that is not there yet: the text is all there is
    }
    if (folder_of(place.resolved).rfind("/proc/", 0) == 0) place.in_place = true;
    return place;
}

struct RunFile {
    std::string name;
    FileUse use;
    std::string role;
};

std::vector<RunFile> run_files;

}  // namespace

bool same_file_place(const char* a, const char* b) {
    const Place first = place_of(a);
    const Place second = place_of(b);
    if (first.in_place || second.in_place) return false;
    if (first.resolved == second.resolved) return true;
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

void note_run_file(const char* name, FileUse use, const std::string& role) {
    if (name == nullptr || *name == '\0') return;
    run_files.push_back({name, use, role});
}

void forget_run_files() { run_files.clear(); }

std::string clashing_run_file(const char* name, FileUse use) {
    for (const RunFile& file : run_files) {
        if (use == FileUse::snapshot && file.use == FileUse::snapshot) continue;
        if (same_file_place(name, file.name.c_str())) return file.role;
    }
    return "";
}

}  // namespace platform
