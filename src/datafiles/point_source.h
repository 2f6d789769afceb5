// The bytes of the data file, each read once and in order, whatever the file
// is: a regular file, a pipe, a FIFO, a terminal. Slow input is waited for in
// short steps, so a wait can be cut short (stop, finish) from another thread
// or, on the drawing thread, give the display its turn (the idle call).
// Following: at the end of a regular file the source waits for it to grow,
// and looks at the file's name again as `tail -F` does: a file that shrinks,
// that was rewritten in place (bytes already read changed) or whose name now
// leads to another file (renamed over, deleted and made again) is reported
// and read again from its start.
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
    restarted,  // the file shrank, was rewritten or replaced: reading starts again at its first byte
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
    // name is for messages and, following, is looked at again at each poll.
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
    // did not or when it is to be read again from its start (restarted set:
    // it shrank, was rewritten, or its name leads to another file). Reports why.
    bool grew_or_restarted(bool& restarted);
    // Following: the file the name leads to now when it is another one (opened,
    // regular); -1 when it is the same or cannot be had now.
    int replacement_file();
    // Following: true when bytes already read have changed since: the first
    // and the last kWitnessBytes read are compared with the file as it is.
    bool read_bytes_changed();
    // Notes bytes just read (following) as the witnesses of what was read.
    void witness(const char* bytes, size_t count);
    // Reading starts again at the file's first byte.
    void start_again();
    // Says that the file was rewritten, and starts again.
    void report_rewrite();

    // Makes every wait end (the wake-up pipe readable).
    void wake();

    static constexpr size_t kWitnessBytes = 4096;

    int fd_;
    int own_fd_ = -1;          // following: a file opened in place of the caller's, closed here
    std::string head_, tail_;  // following: the first and the last kWitnessBytes read since the start
    int64_t origin_ = 0;       // the offset where reading started (standard input may start in the middle)
    bool reached_end_ = false; // following: the present end was reached, and nothing has been read since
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
