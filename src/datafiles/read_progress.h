// Progress of a long read of the data file: once reading has taken more than a
// second, the share read is shown in the window's title ("encontro — 45 %")
// and, when standard error is a terminal, on one line there. Both are taken
// away at the end. Nothing is shown for input of unknown size (a pipe).
#pragma once
#include <chrono>
#include <cstdint>

class ReadProgress {
public:
    // total: the bytes to read; 0 when unknown.
    explicit ReadProgress(int64_t total);
    ~ReadProgress();  // takes the indicator away
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;
    // done bytes of total have been read; cheap between changes of the share.
    void update(int64_t done);
    // Takes the indicator away (the title back to "encontro", the line erased).
    void end();

private:
    int64_t total_;
    std::chrono::steady_clock::time_point start_;
    int shown_ = -1;  // the share shown, -1 while nothing is
    bool terminal_;
};
