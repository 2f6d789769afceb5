// The share of the data file read, in the window's title and on a terminal.
#include "datafiles/read_progress.h"

#include <unistd.h>

#include <cstdio>

#include "platform/machine/waiting.h"

namespace {

constexpr std::chrono::milliseconds kQuietTime{1000};  // shorter reads show nothing
constexpr const char* kProgram = "encontro";

}  // namespace

ReadProgress::ReadProgress(int64_t total) : ReadProgress(total, kQuietTime, stderr, ::isatty(STDERR_FILENO) == 1) {}

ReadProgress::ReadProgress(int64_t total, std::chrono::milliseconds quiet, std::FILE* line, bool terminal)
    : total_(total), quiet_(quiet), line_(line), terminal_(terminal), start_(std::chrono::steady_clock::now()) {}

ReadProgress::~ReadProgress() { end(); }

void ReadProgress::update(int64_t done) {
    if (total_ <= 0 || ended_) return;
    // Rounded down and capped, so 100 appears only once done reaches total_: 999 of 1000 bytes
    // gives 99.
    const int share = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
    if (share == shown_) return;
    // Only the first showing waits for the quiet time; until then shown_ stays -1 and each call
    // tests the clock again.
    if (shown_ < 0 && std::chrono::steady_clock::now() - start_ < quiet_) return;
    // Taken before the title is changed, so later shares are added to the plain title and end()
    // can put it back.
    if (shown_ < 0) title_ = platform::window_identity_title();
    shown_ = share;
    char share_text[32];
    std::snprintf(share_text, sizeof share_text, " \u2014 %d %%", share);
    platform::set_window_title((title_ + share_text).c_str());
    if (terminal_) {
        // The fixed-width number overwrites the previous one; with no newline, the flush brings it
        // out.
        std::fprintf(line_, "\r%s: reading the data file, %3d %%", kProgram, share);
        std::fflush(line_);
    }
}

void ReadProgress::end() {
    ended_ = true;
    if (shown_ < 0) return;
    // A second call, such as the destructor's after an explicit end(), now returns early.
    shown_ = -1;
    platform::set_window_title(title_.c_str());
    if (terminal_) {
        // Back to the line's start, the line erased.
        std::fputs("\r\033[K", line_);
        std::fflush(line_);
    }
}
