// Fuzzes the headless input script reader with a whole file of any bytes.
// The reader either refuses the file (EndProgram with a non-zero status) or
// gives a script that, stepped, ends with key presses once it is used up.
// Where every line is plainly well formed by a strict reading of the
// commands, the script must be accepted and deliver exactly the events its
// lines name, in order.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/display/input_script.h"

namespace {

using platform::Event;
using platform::MouseButton;

std::vector<Event> delivered;
void record(const Event& event) { delivered.push_back(event); }

// One event the strict reading expects, or a number of polls without events.
struct Expected {
    bool is_pass = false;
    long polls = 0;
    Event event;
};

bool plain_number(const std::string& s, long min, long max, long& value) {
    if (s.empty() || s.size() > 6) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return false;
    value = std::strtol(s.c_str(), nullptr, 10);
    return value >= min && value <= max;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string w;
    for (char c : line) {
        if (c == ' ') {
            if (!w.empty()) out.push_back(w), w.clear();
        } else {
            w.push_back(c);
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

// Reads the script strictly: lines of printable characters and single
// blanks, commands exactly as the script format names them. False when a
// line is outside that reading (then nothing is expected of its events).
bool strict_reading(const uint8_t* data, size_t size, std::vector<Expected>& expected, long& buttons) {
    std::string text(reinterpret_cast<const char*>(data), size);
    buttons = 2;
    bool any_command = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The reader takes lines of at most 1024 bytes (comments too) and refuses longer ones.
        if (line.size() > 1024) return false;
        for (char c : line)
            if (c < 32 || c > 126) return false;
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == ' ' || line.back() == ' ' || line.find("  ") != std::string::npos) return false;
        const std::vector<std::string> w = words(line);
        Expected e;
        long a = 0, b = 0;
        if (w[0] == "buttons" && w.size() == 2 && !any_command && plain_number(w[1], 0, 3, a)) {
            buttons = a;
            any_command = true;
            continue;
        }
        any_command = true;
        if (w[0] == "move" && w.size() == 3 && plain_number(w[1], -9999, 9999, a) &&
            plain_number(w[2], -9999, 9999, b)) {
            e.event.type = Event::Type::pointer_move;
            e.event.x = static_cast<int>(a);
            e.event.y = static_cast<int>(b);
        } else if ((w[0] == "down" || w[0] == "up") && w.size() == 2 &&
                   (w[1] == "left" || w[1] == "right" || w[1] == "middle")) {
            e.event.type = w[0] == "down" ? Event::Type::button_down : Event::Type::button_up;
            e.event.button = w[1] == "left" ? MouseButton::left : w[1] == "right" ? MouseButton::right
                                                                                  : MouseButton::middle;
        } else if (w[0] == "key" && w.size() == 1) {
            e.event.type = Event::Type::key;
            e.event.key = ' ';
        } else if (w[0] == "key" && w.size() == 2 && w[1].size() == 1) {
            e.event.type = Event::Type::key;
            e.event.key = static_cast<unsigned char>(w[1][0]);
        } else if (w[0] == "snap" && w.size() == 2) {
            e.event.type = Event::Type::snapshot;
            e.event.file = w[1];
        } else if (w[0] == "pass" && w.size() == 2 && plain_number(w[1], 0, 999, a)) {
            e.is_pass = true;
            e.polls = a;
        } else {
            return false;
        }
        expected.push_back(e);
    }
    return true;
}

bool same_event(const Event& a, const Event& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case Event::Type::key: return a.key == b.key;
    case Event::Type::pointer_move: return a.x == b.x && a.y == b.y;
    case Event::Type::button_down:
    case Event::Type::button_up: return a.button == b.button;
    case Event::Type::snapshot: return a.file == b.file;
    case Event::Type::quit: return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_file("script");
    fuzz::write_file(name, data, size);

    std::vector<Expected> expected;
    long buttons = 2;
    const bool strict = strict_reading(data, size, expected, buttons);

    // A refused script is reported on stderr; that message is not wanted in
    // the fuzzer's log, so stderr points to /dev/null while the file is read.
    std::unique_ptr<platform::InputScript> script;
    int refused_status = 0;
    std::fflush(stderr);
    const int saved_stderr = dup(2);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    try {
        script = platform::load_input_script(name.c_str());
    } catch (const platform::EndProgram& end) {
        refused_status = end.status == 0 ? -1 : end.status;
    }
    std::fflush(stderr);
    dup2(saved_stderr, 2);
    close(saved_stderr);
    close(null_fd);
    if (refused_status != 0) {
        FUZZ_CHECK(refused_status > 0, "a refused script ends with status 0");
        FUZZ_CHECK(!strict, "a plainly well-formed script was refused");
        return 0;
    }
    FUZZ_CHECK(script != nullptr, "load_input_script returned nothing");
    FUZZ_CHECK(script->buttons() >= 0, "button count %d", script->buttons());

    if (!strict) {
        // Only that it ends: after at most one step per byte of the file,
        // unless pass counts were given, a key press comes on every step.
        delivered.clear();
        for (size_t i = 0; i < 4 * size + 16 && delivered.size() < 100000; ++i) script->step(record);
        return 0;
    }
    FUZZ_CHECK(script->buttons() == buttons, "buttons %d, script says %ld", script->buttons(), buttons);
    for (const Expected& e : expected) {
        const long steps = e.is_pass ? e.polls : 1;
        for (long i = 0; i < steps; ++i) {
            delivered.clear();
            script->step(record);
            if (e.is_pass) {
                FUZZ_CHECK(delivered.empty(), "a pass step delivered %zu events", delivered.size());
            } else {
                FUZZ_CHECK(delivered.size() == 1, "a command step delivered %zu events", delivered.size());
                FUZZ_CHECK(same_event(delivered[0], e.event), "event of type %d differs from its line",
                           static_cast<int>(delivered[0].type));
            }
        }
    }
    // Used up: every further step is a key press.
    for (int i = 0; i < 3; ++i) {
        delivered.clear();
        script->step(record);
        FUZZ_CHECK(delivered.size() == 1 && delivered[0].type == Event::Type::key,
                   "a used-up script delivered %zu events", delivered.size());
    }
    return 0;
}
