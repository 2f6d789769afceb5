// The program started in the background (headless unless told otherwise), so
// that a test can watch it, signal it or kill it while it runs.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "support/run_program.h"

namespace testing_support {

class StartedRun {
public:
    // Starts the binary as run_encontro does; standard input is /dev/null,
    // standard error goes to a file of its own in options.cwd, standard output
    // to options.stdout_file when given (else the test's own); the signals of
    // options.ignored_signals are ignored when the program starts.
    explicit StartedRun(RunOptions options);
    ~StartedRun();  // kills the program if it still runs
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;

    pid_t pid() const { return pid_; }
    // Waits until ready() holds while the program runs; false when it ended
    // first or timeout_ms ran out.
    bool wait_until(const std::function<bool()>& ready, int timeout_ms);
    // The raw wait status once the program ended within timeout_ms.
    std::optional<int> wait_end(int timeout_ms);
    // Bytes the program has read so far, all its reads counted (/proc/PID/io).
    long long bytes_read() const;
    // Processor time used so far, in clock ticks (/proc/PID/stat).
    long long cpu_ticks() const;
    // What the program wrote to standard error.
    std::string err() const;

private:
    bool ended();

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string err_file_;
};

}  // namespace testing_support
