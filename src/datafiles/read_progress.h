// Progress of a long read of the data file: once reading has taken more than a
// second, the share read is shown in the window's title after its own
// ("encontro — dados.txt — 45 %") and, when standard error is a terminal, on
// one line there. Both are taken away at the end (the title back to its own).
// Nothing is shown for input of unknown size (a pipe).
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class ReadProgress {
public:
    // total: the bytes to read; 0 when unknown.
    explicit ReadProgress(int64_t total);
    // The same with the quiet time and the line's stream (and whether it is a
    // terminal) given, for tests.
    ReadProgress(int64_t total, std::chrono::milliseconds quiet, std::FILE* line, bool terminal);
    ~ReadProgress();  // takes the indicator away
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;
    // done bytes of total have been read; cheap between changes of the share.
    void update(int64_t done);
    // Takes the indicator away (the title back to the window's own, the line erased);
    // nothing is shown after.
    void end();

private:
    int64_t total_;
    std::chrono::milliseconds quiet_;
    std::FILE* line_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    std::string title_;  // the window's own title, taken when the share is first shown
    int shown_ = -1;  // the share shown, -1 while nothing is
    bool ended_ = false;
};
