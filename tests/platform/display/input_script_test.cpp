// The headless input script: each command, the used-up rule, and the lines
// that stop the run with a message naming the file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/screen.h"
#include "support/headless_screen.h"
#include "platform/display/input_script.h"
#include "platform/machine/mouse_driver.h"
#include "support/run_program.h"

using testing_support::TempDir;

namespace {

// Runs input scripts at two levels: directly through load_input_script and step, and through the
// graphics start, the console and the mouse driver. The direct tests write a script to a temporary
// directory, then gather what each step emits in the shared `recorded` list, which run_steps
// empties before every step. Scripts that cannot be loaded must raise EndProgram, with the message
// caught from stderr. The ScriptedRun tests name the script in ENCONTRO_INPUT before initgraph,
// then drive it by polling the keyboard.
std::vector<platform::Event> recorded;
void record(const platform::Event& e) { recorded.push_back(e); }

// The events of each of the first `steps` steps.
std::vector<std::vector<platform::Event>> run_steps(platform::InputScript& script, int steps) {
    std::vector<std::vector<platform::Event>> out;
    for (int i = 0; i < steps; ++i) {
        // Without this, a step would also show the events of those before it, and a step that
        // finds nothing would not come out empty.
        recorded.clear();
        script.step(record);
        out.push_back(recorded);
    }
    return out;
}

TEST(InputScript, EachCommandIsOneStepOfEvents) {
    TempDir dir;
    // The layout is uneven on purpose: indents, a tab, a carriage return and trailing blanks must
    // all be accepted. The comment, the blank line and `buttons` take no step, so `move` is
    // steps[0].
    std::string file = dir.write("in.txt",
                                 "# a comment\n"
                                 "buttons 3\n"
                                 "\n"
                                 "move 12 -34\n"
                                 "  down left\n"
                                 "up right\r\n"
                                 "down\tmiddle\n"
                                 "key\n"
                                 "key q\n"
                                 "snap out dir/shot 1.png  \n"
                                 "pass 2\n"
                                 "key +");  // no final newline
    auto script = platform::load_input_script(file.c_str());
    EXPECT_EQ(script->buttons(), 3);
    // The commands fill steps 0 to 9, with `pass 2` taking two of them; the last three run past
    // the end of the script.
    auto steps = run_steps(*script, 13);
    using T = platform::Event::Type;
    ASSERT_EQ(steps[0].size(), 1u);
    EXPECT_EQ(steps[0][0].type, T::pointer_move);
    EXPECT_EQ(steps[0][0].x, 12);
    EXPECT_EQ(steps[0][0].y, -34);
    EXPECT_EQ(steps[1][0].type, T::button_down);
    EXPECT_EQ(steps[1][0].button, platform::MouseButton::left);
    EXPECT_EQ(steps[2][0].type, T::button_up);
    EXPECT_EQ(steps[2][0].button, platform::MouseButton::right);
    EXPECT_EQ(steps[3][0].button, platform::MouseButton::middle);
    EXPECT_EQ(steps[4][0].type, T::key);
    // A bare `key` presses the space bar.
    EXPECT_EQ(steps[4][0].key, ' ');
    EXPECT_EQ(steps[5][0].key, 'q');
    EXPECT_EQ(steps[6][0].type, T::snapshot);
    // The file name is the rest of the line: spaces inside it are kept, the two at its end
    // dropped.
    EXPECT_EQ(steps[6][0].file, "out dir/shot 1.png");
    EXPECT_TRUE(steps[7].empty()) << "pass 2: this step and the next find nothing";
    EXPECT_TRUE(steps[8].empty());
    ASSERT_EQ(steps[9].size(), 1u);
    EXPECT_EQ(steps[9][0].key, '+');
    // Used up: a key press at every step.
    for (int i = 10; i < 13; ++i) {
        ASSERT_EQ(steps[i].size(), 1u) << i;
        EXPECT_EQ(steps[i][0].type, T::key);
    }
}

TEST(InputScript, WheelShiftAndNamedKeys) {
    TempDir dir;
    std::string file = dir.write("in.txt",
                                 "wheel up\n"
                                 "wheel down 3\n"
                                 "wheel up 127\n"
                                 "shift down\n"
                                 "shift up\n"
                                 "key home\n"
                                 "key esc\n"
                                 "key enter\n"
                                 "key pagedown\n");
    auto script = platform::load_input_script(file.c_str());
    auto steps = run_steps(*script, 9);
    using T = platform::Event::Type;
    // Down gives a negative count, and a missing number means one notch.
    const int notches[] = {1, -3, 127};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(steps[i].size(), 1u) << i;
        EXPECT_EQ(steps[i][0].type, T::wheel);
        EXPECT_EQ(steps[i][0].notches, notches[i]);
    }
    ASSERT_EQ(steps[3].size(), 1u);
    EXPECT_EQ(steps[3][0].type, T::shift);
    EXPECT_TRUE(steps[3][0].down);
    EXPECT_EQ(steps[4][0].type, T::shift);
    EXPECT_FALSE(steps[4][0].down);
    // A key without a character is 0 and its scan code, in one step.
    const std::vector<std::vector<int>> keys = {{0, 71}, {27}, {13}, {0, 81}};
    for (size_t i = 0; i < keys.size(); ++i) {
        std::vector<int> got;
        // Three wheel and two shift commands come first, so the named keys begin at step 5.
        for (const platform::Event& e : steps[5 + i]) {
            EXPECT_EQ(e.type, T::key);
            got.push_back(e.key);
        }
        EXPECT_EQ(got, keys[i]) << i;
    }
}

TEST(InputScript, DefaultsAndPassZero) {
    TempDir dir;
    std::string file = dir.write("in.txt", "pass 0\nkey a\n");
    auto script = platform::load_input_script(file.c_str());
    // Two buttons are assumed when the script has no `buttons` line.
    EXPECT_EQ(script->buttons(), 2);
    auto steps = run_steps(*script, 1);
    ASSERT_EQ(steps[0].size(), 1u) << "pass 0 takes no step";
    EXPECT_EQ(steps[0][0].key, 'a');
    std::string empty = dir.write("empty.txt", "");
    auto none = platform::load_input_script(empty.c_str());
    EXPECT_EQ(none->buttons(), 2);
    // An empty script is used up from the start, so its very first step already gives an event.
    EXPECT_EQ(run_steps(*none, 1)[0].size(), 1u);
    std::string no_mouse = dir.write("zero.txt", "buttons 0\n");
    EXPECT_EQ(platform::load_input_script(no_mouse.c_str())->buttons(), 0);
}

struct BadLine {
    // A std::string rather than a C string, so that a case can contain a zero byte.
    std::string content;
    // Counted from 1, with comments and blank lines included.
    int line;
};

class InputScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptErrors, StopWithFileAndLine) {
    TempDir dir;
    std::string file = dir.write("bad.txt", GetParam().content);
    testing::internal::CaptureStderr();
    // Stays -1 if loading does not throw, which then fails the check for 2.
    int status = -1;
    try {
        platform::load_input_script(file.c_str());
    } catch (const platform::EndProgram& end) {
        status = end.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("encontro: " + file + ":" + std::to_string(GetParam().line) + ": "), std::string::npos)
        << err;
}

// Numbers are tried just past their limits: 32768 and -32769 for a move, 1000001 for a pass, 65536
// for buttons, 0 and 128 for the wheel. `buttons` is refused once a command has come before it,
// and commands and key names must be in lower case. The explicit length 10 keeps the zero byte,
// where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(BadLine{"jump 1 2\n", 1}, BadLine{"key a\nmove 1\n", 2}, BadLine{"move 1 2 3\n", 1},
                      BadLine{"move 1 x\n", 1}, BadLine{"move 1 2x\n", 1}, BadLine{"move 32768 0\n", 1},
                      BadLine{"move 0 -32769\n", 1}, BadLine{"move 99999999999999999999 0\n", 1},
                      BadLine{"down\n", 1}, BadLine{"down both\n", 1}, BadLine{"up left right\n", 1},
                      BadLine{"key ab\n", 1}, BadLine{"key a b\n", 1}, BadLine{"snap\n", 1},
                      BadLine{"pass\n", 1}, BadLine{"pass -1\n", 1}, BadLine{"pass 1000001\n", 1},
                      BadLine{"buttons 2 3\n", 1}, BadLine{"buttons -1\n", 1}, BadLine{"buttons 65536\n", 1},
                      BadLine{"# c\n\nkey\nbuttons 3\n", 4}, BadLine{"MOVE 1 2\n", 1},
                      BadLine{"key\nmove 1\x01 2\n", 2}, BadLine{std::string("move 1 2\0\n", 10), 1},
                      BadLine{"wheel\n", 1}, BadLine{"wheel left\n", 1}, BadLine{"wheel up 0\n", 1},
                      BadLine{"wheel down 128\n", 1}, BadLine{"wheel up 1 2\n", 1}, BadLine{"shift\n", 1},
                      BadLine{"shift on\n", 1}, BadLine{"key HOME\n", 1}, BadLine{"key escape\n", 1}));

TEST(InputScript, OverlongLineAndUnreadableFile) {
    TempDir dir;
    std::string file = dir.write("long.txt", "key\n" + std::string(5000, '#') + "\n");
    testing::internal::CaptureStderr();
    EXPECT_THROW(platform::load_input_script(file.c_str()), platform::EndProgram);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file + ":2:"), std::string::npos) << err;
    testing::internal::CaptureStderr();
    std::string missing = dir.file("missing.txt");
    EXPECT_THROW(platform::load_input_script(missing.c_str()), platform::EndProgram);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    testing::internal::CaptureStderr();
    EXPECT_THROW(platform::load_input_script(dir.path().c_str()), platform::EndProgram);  // a directory
    // The text is not checked, but the capture must be ended before another can begin.
    testing::internal::GetCapturedStderr();
}

// The script through the headless backend, the console and the mouse driver.
class ScriptedRun : public ::testing::Test {
protected:
    // The variable must be set before initgraph, which is where the script gets loaded. Call this
    // once at the start of a test, before any driver or console call.
    void start(const std::string& script) {
        testing_support::headless_environment();
        std::string file = dir.write("input.txt", script);
        setenv("ENCONTRO_INPUT", file.c_str(), 1);
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    }
    void TearDown() override {
        gfx::closegraph();
        // The environment belongs to the whole process, so a leftover value would hand this script
        // to later tests.
        unsetenv("ENCONTRO_INPUT");
    }
    // The driver answers in the same registers it was asked with. In these tests ax selects the
    // request: 0 resets, 1 shows the pointer, 3 reads position and buttons, 5 reads presses, and 7
    // sets the horizontal range.
    static MouseRegs call(uint16_t ax, uint16_t bx = 0) {
        MouseRegs regs;
        regs.ax = ax;
        regs.bx = bx;
        mouse_interrupt(regs);
        return regs;
    }
    TempDir dir;
};

TEST_F(ScriptedRun, KbhitAppliesOneCommandAndGetchRunsToAKey) {
    start("buttons 3\nmove 100 200\ndown left\nup left\nmove 5 6\nkey x\nkey y\n");
    MouseRegs reset = call(0);
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_EQ(reset.bx, 3);
    // One poll applies one command, here the move, and returns 0 because no key came of it.
    EXPECT_EQ(con::kbhit(), 0);
    MouseRegs pos = call(3);
    EXPECT_EQ(pos.cx, 100);
    EXPECT_EQ(pos.dx, 200);
    EXPECT_EQ(con::kbhit(), 0);
    EXPECT_EQ(call(3).bx, 1) << "left is down after the second poll";
    // On the way to `key x` this also applies `up left` and `move 5 6`, which the next call sees.
    EXPECT_EQ(con::getch(), 'x') << "getch applies commands until a key arrives";
    pos = call(3);
    EXPECT_EQ(pos.cx, 5);
    // The press is reported where the button went down, (100, 200), although the pointer has since
    // moved to (5, 6).
    MouseRegs press = call(5, 0);
    EXPECT_EQ(press.bx, 1);
    EXPECT_EQ(press.cx, 100);
    EXPECT_EQ(press.dx, 200);
    EXPECT_EQ(con::getch(), 'y');
    EXPECT_EQ(con::getch(), ' ') << "used up: a key at every wait";
    EXPECT_EQ(con::kbhit(), 1);
}

TEST_F(ScriptedRun, MovesAreLimitedByTheDriverRanges) {
    start("move 600 10\nmove -5 900\n");
    call(0);
    // Built by hand because call() sets only ax and bx, and the limits 50 and 300 go in cx and dx.
    MouseRegs range;
    range.ax = 7;
    range.cx = 50;
    range.dx = 300;
    mouse_interrupt(range);
    con::kbhit();
    EXPECT_EQ(call(3).cx, 300);
    con::kbhit();
    MouseRegs pos = call(3);
    EXPECT_EQ(pos.cx, 50);
    // No vertical range was set, so 900 is cut to the last row of the screen.
    EXPECT_EQ(pos.dx, 479);
}

TEST_F(ScriptedRun, SnapWritesTheScreenAsItStands) {
    std::string shot = dir.file("mid.png");
    start("snap " + shot + "\n");
    // Changes the colour shown for index 0, not the pixels: in the snapshot the background is
    // still 0 while palette entry 0 has become 0xAA00AA.
    gfx::setbkcolor(5);
    gfx::putpixel(20, 30, 13);
    MouseRegs show;
    show.ax = 1;
    mouse_interrupt(show);  // the pointer never shows in a snapshot
    // This poll runs the snap command, so the picture holds what was drawn before it and not the
    // pixel set after.
    con::kbhit();
    gfx::putpixel(21, 30, 13);  // after the snapshot
    testing_support::Image image = testing_support::read_png(shot);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.at(20, 30), 13);
    EXPECT_EQ(image.at(21, 30), 0);
    EXPECT_EQ(image.at(320, 240), 0);
    EXPECT_EQ(image.palette[0], 0xAA00AAu);
}

TEST_F(ScriptedRun, SnapThatCannotBeWrittenEndsTheRunWithStatus1) {
    start("snap /nonexistent-dir/mid.png\n");
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        // The file is written when the command runs, so the failure comes out of the poll and not
        // out of initgraph. Its status is 1, against 2 for a script that cannot be understood.
        con::kbhit();
    } catch (const platform::EndProgram& end) {
        status = end.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot write snapshot /nonexistent-dir/mid.png"), std::string::npos) << err;
}

TEST_F(ScriptedRun, PassKeepsPollsEmpty) {
    start("pass 3\nkey z\n");
    EXPECT_EQ(con::kbhit(), 0);
    EXPECT_EQ(con::kbhit(), 0);
    EXPECT_EQ(con::kbhit(), 0);
    EXPECT_EQ(con::kbhit(), 1);
    // kbhit only reports the key; it stays waiting until getch takes it.
    EXPECT_EQ(con::getch(), 'z');
}

TEST_F(ScriptedRun, NoMouseWithButtonsZero) {
    start("buttons 0\n");
    // A reset answers 0 when there is no mouse, and 0xFFFF when there is one.
    EXPECT_EQ(call(0).ax, 0);
}

TEST(ScriptedStart, BadScriptStopsInitgraph) {
    TempDir dir;
    testing_support::headless_environment();
    std::string file = dir.write("input.txt", "key\nwat\n");
    setenv("ENCONTRO_INPUT", file.c_str(), 1);
    testing::internal::CaptureStderr();
    int status = -1;
    int driver = gfx::DETECT, mode = 0;
    try {
        // The whole script is checked here, so the bad second line stops the start before any
        // command has run.
        gfx::initgraph(&driver, &mode, "");
    } catch (const platform::EndProgram& end) {
        status = end.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Done by hand, as this test has no fixture to clean up after it.
    unsetenv("ENCONTRO_INPUT");
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find(file + ":2: cannot understand 'wat'"), std::string::npos) << err;
    // A start that was stopped must leave no backend behind.
    EXPECT_EQ(platform::backend(), nullptr);
}

}  // namespace
