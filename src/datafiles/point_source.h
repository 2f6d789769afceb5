// The bytes of the data file, each read once and in order, whatever the file
// is: a regular file, a pipe, a FIFO, a terminal. Slow input is waited for in
// short steps, so a wait can be cut short (stop, finish) from another thread
// or, on the drawing thread, give the display its turn (the idle call).
// Following: at the end of a regular file the source waits for it to grow;
// a file that shrinks is reported and read again from its start.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

enum class SourceStatus {
    bytes,      // count bytes were read
    waiting,    // a pipe with nothing in it now (only when asked not to wait)
    caught_up,  // a followed file has been read to its present end
    end,        // the end of the data (a pipe's writer closed, or the end of a file not followed)
    restarted,  // the file shrank: reading starts again at its first byte
    stopped,    // stop() was called
    error,      // a read failed; error() holds errno
};

struct SourceRead {
    size_t count;
    SourceStatus status;
};

class PointSource {
public:
    // Reads fd from its current position; the descriptor stays the caller's.
    // name is only for messages.
    PointSource(int fd, const char* name, bool follow);
    ~PointSource();
    PointSource(const PointSource&) = delete;
    PointSource& operator=(const PointSource&) = delete;

    // Up to size bytes. A pipe with nothing in it is waited for when may_wait
    // is set, calling idle (when given) at least every kIdleStepMs; otherwise
    // the answer is waiting. A followed file at its present end is never
    // waited for: the answer is caught_up (the caller pauses).
    SourceRead read(char* into, size_t size, bool may_wait, void (*idle)() = nullptr);
    // Waits ms milliseconds, or less when stop() or finish() is called.
    void pause(int ms);

    // From any thread: every wait ends and every later read returns stopped.
    void stop();
    // From any thread: a followed file is read to its present end, then ends.
    void finish();

    bool regular() const { return regular_; }
    // The size of a regular file when it was opened, for progress; 0 otherwise.
    int64_t initial_size() const { return initial_size_; }
    // Bytes read since the (last) start of the file; for the reading thread,
    // other threads see a recent value.
    int64_t position() const { return position_.load(std::memory_order_relaxed); }
    int error() const { return error_; }

    static constexpr int kIdleStepMs = 10;   // longest wait between two idle calls
    static constexpr int kFollowPollMs = 50; // how often a followed file is looked at

private:
    // Waits up to ms for fd (or only the wake-up when fd < 0); false when woken.
    bool wait_for(int fd, int ms);
    // A followed regular file at its end: true when it grew, false when it
    // shrank (position reset). Reports the shrinking.
    bool grew_or_restarted(bool& restarted);

    // Makes every wait end (the wake-up pipe readable).
    void wake();

    int fd_;
    int wake_[2] = {-1, -1};  // the wake-up pipe, written by stop() and finish()
    std::string name_;
    bool follow_;
    bool regular_ = false;
    int64_t initial_size_ = 0;
    std::atomic<int64_t> position_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finishing_{false};
    int error_ = 0;
};
