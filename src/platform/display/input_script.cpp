// The headless backend's input script. The whole file is read and checked
// when graphics start, so a mistake stops the run before anything is drawn;
// then each step applies one command.
//
// Limits: a line holds at most kMaxLineLength bytes, a script at most
// kMaxLines lines; coordinates are 16-bit; `pass N` takes N up to kMaxPass,
// and the passes of a whole script add up to at most kMaxTotalPasses (so a
// script's polls are bounded too); `buttons N` takes 0 to 65535 (the count that
// reset reports in BX). Only a regular file is read: a FIFO or a device could
// block or never end.
#include "platform/display/input_script.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/shown_text.h"
#include "platform/system/file_clash.h"
#include "platform/system/input_file.h"

namespace platform {

constexpr size_t kMaxLineLength = 1024;
constexpr long kMaxLines = 1000000;
constexpr long kMaxPass = 1000000;
constexpr long kMaxTotalPasses = 10000000;

namespace {

struct Command {
    enum class Kind { move, down, up, key, snap, pass, wheel, shift };
    Kind kind = Kind::key;
    int x = 0, y = 0;                          // move
    MouseButton button = MouseButton::left;    // down, up
    int key = ' ';                             // key: the character; a special key: its scan code
    bool special = false;                      // key: getch gives 0, then the scan code
    int notches = 0;                           // wheel: positive away from the user
    bool down = false;                         // shift: held
    std::string file;                          // snap
    long count = 0;                            // pass
};

class ScriptFile final : public InputScript {
public:
    ScriptFile(std::vector<Command> commands, int buttons) : commands_(std::move(commands)), buttons_(buttons) {}

    // NOTE: `pass N` makes N steps find nothing, the step that reads it
    // being the first; `pass 0` takes no step and the next command follows.
    void step(EventSink sink) override {
        while (true) {
            if (passes_left_ > 0) {
                --passes_left_;
                return;
            }
            if (next_ == commands_.size()) {
                // Used up: every later step is a key press, so every run ends.
                Event key;
                key.type = Event::Type::key;
                key.key = ' ';
                sink(key);
                return;
            }
            const Command& c = commands_[next_++];
            if (c.kind == Command::Kind::pass) {
                passes_left_ = c.count;
                continue;
            }
            Event e;
            switch (c.kind) {
            case Command::Kind::move:
                e.type = Event::Type::pointer_move;
                e.x = c.x;
                e.y = c.y;
                break;
            case Command::Kind::down:
            case Command::Kind::up:
                e.type = c.kind == Command::Kind::down ? Event::Type::button_down : Event::Type::button_up;
                e.button = c.button;
                break;
            case Command::Kind::key:
                e.type = Event::Type::key;
                if (c.special) {
                    // A key without a character arrives as 0 and its scan code, as from a keyboard.
                    e.key = 0;
                    sink(e);
                }
                e.key = c.key;
                break;
            case Command::Kind::wheel:
                e.type = Event::Type::wheel;
                e.notches = c.notches;
                break;
            case Command::Kind::shift:
                e.type = Event::Type::shift;
                e.down = c.down;
                break;
            case Command::Kind::snap:
                e.type = Event::Type::snapshot;
                e.file = c.file;
                break;
            case Command::Kind::pass:
                break;
            }
            sink(e);
            return;
        }
    }

    int buttons() const override { return buttons_; }

private:
    std::vector<Command> commands_;
    size_t next_ = 0;
    long passes_left_ = 0;
    int buttons_;
};

// The words of a line, split at blanks and tabs.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole decimal number in [low, high], nothing else in the word.
bool parse_number(const std::string& word, long low, long high, long& value) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    if (begin != end && *begin == '+') ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && begin != end && value >= low && value <= high;
}

// Keys named by a word: control characters and keys that give none.
struct NamedKey {
    const char* name;
    int code;
    bool special;  // a scan code after 0
};
constexpr NamedKey kNamedKeys[] = {
    {"esc", 27, false},  {"enter", 13, false}, {"tab", 9, false},    {"backspace", 8, false},
    {"home", 71, true},  {"end", 79, true},    {"up", 72, true},     {"down", 80, true},
    {"left", 75, true},  {"right", 77, true},  {"pageup", 73, true}, {"pagedown", 81, true},
};

bool parse_named_key(const std::string& word, Command& c) {
    for (const NamedKey& k : kNamedKeys) {
        if (word == k.name) {
            c.key = k.code;
            c.special = k.special;
            return true;
        }
    }
    return false;
}

bool parse_button(const std::string& word, MouseButton& button) {
    if (word == "left") button = MouseButton::left;
    else if (word == "right") button = MouseButton::right;
    else if (word == "middle") button = MouseButton::middle;
    else return false;
    return true;
}

// The rest of a line after its first word, without surrounding blanks.
std::string rest_after_first_word(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    i = line.find_first_of(" \t", i);
    if (i == std::string::npos) return "";
    size_t first = line.find_first_not_of(" \t", i);
    if (first == std::string::npos) return "";
    size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

// Understands one command line; false when it cannot.
bool parse_command(const std::string& line, Command& c) {
    std::vector<std::string> w = split_words(line);
    const std::string& name = w[0];
    long a = 0, b = 0;
    if (name == "move" && w.size() == 3 && parse_number(w[1], -32768, 32767, a) &&
        parse_number(w[2], -32768, 32767, b)) {
        c.kind = Command::Kind::move;
        c.x = static_cast<int>(a);
        c.y = static_cast<int>(b);
        return true;
    }
    if ((name == "down" || name == "up") && w.size() == 2 && parse_button(w[1], c.button)) {
        c.kind = name == "down" ? Command::Kind::down : Command::Kind::up;
        return true;
    }
    if (name == "key" && w.size() <= 2) {
        c.kind = Command::Kind::key;
        if (w.size() == 1) {
            c.key = ' ';
            return true;
        }
        if (w[1].size() > 1) return parse_named_key(w[1], c);
        unsigned char ch = static_cast<unsigned char>(w[1][0]);
        c.key = ch;
        return ch > 32 && ch < 127;
    }
    // `wheel up [N]`: N notches (default 1) away from the user; `wheel down [N]` towards.
    if (name == "wheel" && (w.size() == 2 || w.size() == 3) && (w[1] == "up" || w[1] == "down")) {
        long count = 1;
        if (w.size() == 3 && !parse_number(w[2], 1, 127, count)) return false;
        c.kind = Command::Kind::wheel;
        c.notches = static_cast<int>(w[1] == "up" ? count : -count);
        return true;
    }
    if (name == "shift" && w.size() == 2 && (w[1] == "down" || w[1] == "up")) {
        c.kind = Command::Kind::shift;
        c.down = w[1] == "down";
        return true;
    }
    if (name == "snap" && w.size() >= 2) {
        c.kind = Command::Kind::snap;
        c.file = rest_after_first_word(line);
        return true;
    }
    if (name == "pass" && w.size() == 2 && parse_number(w[1], 0, kMaxPass, a)) {
        c.kind = Command::Kind::pass;
        c.count = a;
        return true;
    }
    return false;
}

[[noreturn]] void script_error(const char* file, long line, const std::string& what) {
    std::fprintf(stderr, "encontro: %s:%ld: %s\n", shown_text(file).c_str(), line, what.c_str());
    throw EndProgram{2};
}

// A snap that would overwrite an input of the run or one of its other outputs
// ends the run before anything is drawn: status 1, as for a snapshot not written.
void refuse_clashing_snap(const char* script, long line, const std::string& snap) {
    const std::string role = clashing_run_file(snap.c_str(), FileUse::snapshot);
    if (role.empty()) return;
    std::fprintf(stderr, "encontro: %s:%ld: snap '%s' is %s; nothing is written\n", shown_text(script).c_str(), line,
                 shown_text(snap).c_str(), role.c_str());
    throw EndProgram{1};
}

// The message for a line that cannot be understood; its bytes are escaped.
std::string not_understood(const std::string& line) { return "cannot understand '" + shown_text(line) + "'"; }

}  // namespace

std::unique_ptr<InputScript> load_input_script(const char* file) {
    std::string reason;
    std::FILE* fp = open_regular_file(file, &reason);
    if (fp == nullptr) {
        std::fprintf(stderr, "encontro: cannot read input script %s: %s\n", shown_text(file).c_str(),
                     reason.c_str());
        throw EndProgram{2};
    }
    std::vector<Command> commands;
    int buttons = 2;
    long line_number = 0;
    long total_passes = 0;
    bool at_end = false;
    std::set<std::string> checked_snaps;
    try {
        while (!at_end) {
            std::string line;
            int ch;
            while ((ch = std::fgetc(fp)) != EOF && ch != '\n') {
                if (line.size() == kMaxLineLength) script_error(file, line_number + 1, "line too long");
                line.push_back(static_cast<char>(ch));
            }
            if (ch == EOF) {
                if (std::ferror(fp)) script_error(file, line_number + 1, "cannot read the file");
                at_end = true;
                if (line.empty()) break;
            }
            if (++line_number > kMaxLines) script_error(file, line_number, "too many lines");
            if (!line.empty() && line.back() == '\r') line.pop_back();  // files written with CR LF
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            std::vector<std::string> words = split_words(line);
            long count = 0;
            if (words[0] == "buttons") {
                // Only before any other command: the count is fixed before the run starts.
                if (!commands.empty() || words.size() != 2 || !parse_number(words[1], 0, 65535, count))
                    script_error(file, line_number, not_understood(line));
                buttons = static_cast<int>(count);
                continue;
            }
            Command c;
            if (!parse_command(line, c)) script_error(file, line_number, not_understood(line));
            if (c.kind == Command::Kind::snap && checked_snaps.insert(c.file).second) refuse_clashing_snap(file, line_number, c.file);
            if (c.kind == Command::Kind::pass) {
                total_passes += c.count;
                if (total_passes > kMaxTotalPasses) script_error(file, line_number, "more than 10000000 passes in all");
            }
            commands.push_back(std::move(c));
        }
    } catch (...) {
        std::fclose(fp);
        throw;
    }
    std::fclose(fp);
    return std::make_unique<ScriptFile>(std::move(commands), buttons);
}

}  // namespace platform
