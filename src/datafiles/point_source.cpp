// Reading the data file's bytes once, in order, from any kind of file.
#include "datafiles/point_source.h"

#include <poll.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/shown_text.h"
#include "platform/system/input_wait.h"

namespace {

// A pipe whose read end becomes readable for good once a byte is written:
// the wake-up of every wait. Both ends close on exec and never block.
void open_wake_pipe(int (&ends)[2]) {
    if (::pipe(ends) != 0) {
        ends[0] = ends[1] = -1;
        return;
    }
    for (const int end : ends) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
}

}  // namespace

PointSource::PointSource(int fd, const char* name, bool follow) : fd_(fd), name_(name), follow_(follow) {
    open_wake_pipe(wake_);
    struct stat status;
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
        regular_ = true;
        // Standard input may be a regular file read from the middle.
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        position_ = at > 0 ? at : 0;
        origin_ = position_;
        initial_size_ = status.st_size > position_ ? status.st_size - position_ : 0;
    }
}

PointSource::~PointSource() {
    for (const int end : wake_)
        if (end >= 0) ::close(end);
    if (own_fd_ >= 0) ::close(own_fd_);
}

void PointSource::wake() {
    const char byte = 1;
    // NOTE: a full pipe is readable already; the byte is not needed then.
    if (wake_[1] >= 0) (void)!::write(wake_[1], &byte, 1);
}

void PointSource::stop() {
    stopping_.store(true);
    wake();
}

void PointSource::finish() {
    finishing_.store(true);
    wake();
}

bool PointSource::wait_for(int fd, int ms) {
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const nfds_t count = fd >= 0 ? 2 : 1;
    const int ready = platform::wait_for_input(fds, count, ms);
    if (ready <= 0) return false;  // a time-out, or a caught signal: the caller looks again
    // NOTE: a hang-up counts as readable: the read that follows sees the end.
    return count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void PointSource::start_again() {
    position_.store(0, std::memory_order_relaxed);
    origin_ = 0;
    head_.clear();
    tail_.clear();
}

void PointSource::witness(const char* bytes, size_t count) {
    if (head_.size() < kWitnessBytes) head_.append(bytes, std::min(count, kWitnessBytes - head_.size()));
    if (count >= kWitnessBytes) {
        tail_.assign(bytes + count - kWitnessBytes, kWitnessBytes);
    } else {
        tail_.append(bytes, count);
        if (tail_.size() > kWitnessBytes) tail_.erase(0, tail_.size() - kWitnessBytes);
    }
}

bool PointSource::read_bytes_changed() {
    const int64_t at = position_.load(std::memory_order_relaxed);
    std::string now(kWitnessBytes, '\0');
    const auto same_at = [&](const std::string& seen, int64_t offset) {
        if (seen.empty()) return true;
        const ssize_t got = ::pread(fd_, now.data(), seen.size(), offset);
        return got == static_cast<ssize_t>(seen.size()) && now.compare(0, seen.size(), seen) == 0;
    };
    return !same_at(head_, origin_) || !same_at(tail_, at - static_cast<int64_t>(tail_.size()));
}

int PointSource::replacement_file() {
    struct stat named, open_now;
    if (::stat(name_.c_str(), &named) != 0 || ::fstat(fd_, &open_now) != 0) return -1;
    if (named.st_dev == open_now.st_dev && named.st_ino == open_now.st_ino) return -1;
    if (!S_ISREG(named.st_mode)) return -1;
    const int fd = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool PointSource::grew_or_restarted(bool& restarted) {
    // NOTE: the name first: a file renamed over the followed one, or deleted
    // and made again, is the one the user now means. A name that leads
    // nowhere for now (deleted, not made again yet) keeps the open file.
    if (const int fd = replacement_file(); fd >= 0) {
        std::fprintf(stderr, "encontro: %s was replaced by another file; reading the new one from its start\n",
                     shown_text(name_).c_str());
        if (own_fd_ >= 0) ::close(own_fd_);
        own_fd_ = fd_ = fd;
        start_again();
        restarted = true;
        return false;
    }
    struct stat status;
    if (::fstat(fd_, &status) != 0) return false;
    const int64_t at = position_.load(std::memory_order_relaxed);
    if (status.st_size < at) {
        // NOTE: a file rewritten in place (truncated, then written again) is
        // read again from its start; what was drawn stays on the screen.
        std::fprintf(stderr, "encontro: %s shrank; reading it again from its start\n", shown_text(name_).c_str());
        if (::lseek(fd_, 0, SEEK_SET) == 0) start_again();
        restarted = true;
        return false;
    }
    // NOTE: rewritten in place and grown past the old end between two looks:
    // the size alone cannot tell, the bytes already read can.
    if (read_bytes_changed()) {
        report_rewrite();
        restarted = true;
        return false;
    }
    return status.st_size > at;
}

void PointSource::report_rewrite() {
    std::fprintf(stderr, "encontro: %s was rewritten; reading it again from its start\n", shown_text(name_).c_str());
    if (::lseek(fd_, 0, SEEK_SET) == 0) start_again();
}

SourceRead PointSource::read(char* into, size_t size, bool may_wait, void (*idle)()) {
    for (;;) {
        if (stopping_.load()) return {0, SourceStatus::stopped};
        if (!regular_) {
            // A pipe, FIFO or terminal: read only what is there, so that no
            // read blocks beyond a wait that stop() can end.
            if (!wait_for(fd_, 0)) {
                if (finishing_.load()) return {0, SourceStatus::end};
                if (!may_wait) return {0, SourceStatus::waiting};
                if (!wait_for(fd_, idle != nullptr ? kIdleStepMs : -1) && idle != nullptr) idle();
                continue;
            }
        }
        const ssize_t got = ::read(fd_, into, size);
        if (got > 0) {
            if (follow_ && regular_) {
                // NOTE: the first bytes after the end was reached may belong to
                // a rewrite that began after the last look: a writer that
                // starts again from the first byte has changed the bytes read
                // before it writes beyond them. Such bytes are not handed on.
                if (reached_end_ && read_bytes_changed()) {
                    report_rewrite();
                    return {0, SourceStatus::restarted};
                }
                reached_end_ = false;
                witness(into, static_cast<size_t>(got));
            }
            position_.fetch_add(got, std::memory_order_relaxed);
            return {static_cast<size_t>(got), SourceStatus::bytes};
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            error_ = errno;
            return {0, SourceStatus::error};
        }
        // The end of the bytes there are now.
        if (!follow_ || !regular_) return {0, SourceStatus::end};
        bool restarted = false;
        if (grew_or_restarted(restarted)) continue;
        if (restarted) return {0, SourceStatus::restarted};
        if (finishing_.load()) return {0, SourceStatus::end};
        // NOTE: the end of a followed file is not waited at here: the caller
        // learns that the data has been read up to its present end, and pauses.
        reached_end_ = true;
        return {0, SourceStatus::caught_up};
    }
}

void PointSource::pause(int ms) { wait_for(-1, ms); }
