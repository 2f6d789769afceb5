/*
 * Runs the program in the background and observes it from outside, through waitpid, its /proc
 * entries and a file that catches its standard error. The constructor forks and returns at once;
 * the waiting methods then poll every 2 ms until a condition holds, the program ends or time runs
 * out. The exit is collected in one place, which stores the wait status, and the other methods
 * consult that stored status so that a process is not waited for twice. The destructor kills and
 * reaps whatever is still running and removes the error file.
 */
#include "support/started_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace testing_support {

StartedRun::StartedRun(RunOptions options) {
    static unsigned started = 0;
    if (!options.env.count("ENCONTRO_VIDEO")) options.env["ENCONTRO_VIDEO"] = "headless";
    if (const char* display = getenv("DISPLAY")) options.env.emplace("DISPLAY", display);
    const std::vector<std::string> env = program_environment(options.env);
    const std::string dir = options.cwd.empty() ? std::string(".") : options.cwd;
    // The process id and the counter keep the names apart when several runs, or several test
    // processes, share a directory. The name is fixed before the fork so that parent and child
    // agree on it.
    err_file_ = dir + "/stderr." + std::to_string(getpid()) + "." + std::to_string(++started) + ".txt";
    pid_ = fork();
    if (pid_ == 0) {
        const int in = open("/dev/null", O_RDONLY);
        // Opened before exec_encontro changes directory, so a relative options.cwd is resolved
        // from the test's directory, as it is when the parent reads the file.
        const int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in >= 0) dup2(in, 0);
        if (err >= 0) dup2(err, 2);
        if (!options.stdout_file.empty()) {
            const int out = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) dup2(out, 1);
        }
        // Ignored signals remain ignored through execve, whereas a handler would be reset to the
        // default.
        for (const int signal_number : options.ignored_signals) ::signal(signal_number, SIG_IGN);
        exec_encontro(options, env);
    }
}

StartedRun::~StartedRun() {
    // Once status_ is set the child has been reaped and its number may belong to another process,
    // so it must not be signalled.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(err_file_.c_str());
}

// Reaps the child without blocking. waitpid can deliver the status only once, so it is kept in
// status_ for later calls.
bool StartedRun::ended() {
    if (status_) return true;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_.has_value();
}

bool StartedRun::wait_until(const std::function<bool()>& ready, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before ready(), so a condition that becomes true only as the program ends counts
        // as a failure.
        if (ended()) return false;
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::optional<int> StartedRun::wait_end(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // ended() is asked before the clock, so even a timeout of 0 notices a program that has already
    // finished.
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return status_;
}

long long StartedRun::bytes_read() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    while (in >> key) {
        long long value = -1;
        // The file holds pairs of name and number; the numbers of other entries pass through as
        // keys that do not match.
        if (key == "rchar:" && in >> value) return value;
    }
    return -1;
}

long long StartedRun::cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may itself contain blanks or parentheses, so counting starts after the last
    // closing one.
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return -1;
    // After the command name in parentheses: field 3 (state) onwards; 14 and 15
    // are the user and system times.
    std::istringstream fields(text.substr(name_end + 1));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stoll(field);
    return ticks;
}

std::string StartedRun::err() const {
    std::ifstream in(err_file_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
