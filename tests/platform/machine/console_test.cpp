// The console: kbhit and getch over the backend's pump, the bounded key
// queue, a closed window, delay, and presenting only what changed.
#include <gtest/gtest.h>

#include "platform/machine/console.h"
#include "support/fake_backend.h"
#include "support/headless_screen.h"
#include "platform/machine/mouse_driver.h"
#include "support/run_program.h"

using platform_test::FakeBackend;
using GraphicsTest = testing_support::HeadlessScreen;
using platform_test::key_event;
using platform_test::quit_event;

namespace {

// These tests put a scripted backend under the console and check its behaviour by counting. A test
// queues event batches on the fake, one for each pump, and the fake records the wait passed to
// each pump and the frames presented, so time and redraws are asserted without real waiting. The
// base SetUp runs first and the fake is installed after it. The first test stays on the plain
// headless backend, and the last one runs with no graphics at all.
class ConsoleTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        fake = platform_test::install_fake_backend();
    }
    // Null until SetUp has run; the fixture never deletes it.
    FakeBackend* fake = nullptr;
};

TEST_F(GraphicsTest, HeadlessWithoutScriptAnswersEveryKeyWaitAtOnce) {
    EXPECT_EQ(con::kbhit(), 1);
    // A space comes back each time, so a program that pauses for a key runs on with nobody at the
    // keyboard.
    EXPECT_EQ(con::getch(), ' ');
    EXPECT_EQ(con::getch(), ' ');
    con::delay(1000000);  // returns at once: the test would time out otherwise
    MouseRegs regs;
    regs.ax = 0;
    mouse_interrupt(regs);
    EXPECT_EQ(regs.ax, 0) << "no mouse without an input script";
}

TEST_F(ConsoleTest, KbhitPumpsOnceAndDoesNotReadTheKey) {
    EXPECT_EQ(con::kbhit(), 0);
    ASSERT_EQ(fake->pump_waits.size(), 1u);
    // A live display waits for an event (the pump returns when one comes), so
    // an idle polling loop wakes only a few times a second.
    EXPECT_GE(fake->pump_waits[0], 100);
    EXPECT_LE(fake->pump_waits[0], 1000);
    fake->batches.push_back({key_event('a')});
    EXPECT_EQ(con::kbhit(), 1);
    EXPECT_EQ(con::kbhit(), 1);
    // The first kbhit pumped in vain and the second fetched 'a'; the third finds it still queued,
    // so the count stays at 2.
    EXPECT_EQ(fake->pump_waits.size(), 2u) << "a waiting key answers without pumping";
    EXPECT_EQ(con::getch(), 'a');
    EXPECT_EQ(con::kbhit(), 0);
}

// getch pumps until a key arrives: two empty batches, then the third brings both keys. The 'y'
// stays queued, so the second getch returns it and the count remains 3.
TEST_F(ConsoleTest, GetchWaitsThroughEmptyPumpsAndKeepsOrder) {
    fake->batches.push_back({});
    fake->batches.push_back({});
    fake->batches.push_back({key_event('x'), key_event('y')});
    EXPECT_EQ(con::getch(), 'x');
    EXPECT_EQ(fake->pump_waits.size(), 3u);
    EXPECT_EQ(con::getch(), 'y');
    EXPECT_EQ(fake->pump_waits.size(), 3u);
}

TEST_F(ConsoleTest, KeyQueueRefusesKeysWhenFull) {
    std::vector<platform::Event> many;
    for (int i = 0; i < 200; ++i) many.push_back(key_event(i));
    fake->batches.push_back(many);
    int read = 0;
    EXPECT_EQ(con::kbhit(), 1);
    // The pump count stays at 1 while kbhit answers from the queue. Once the queue is dry, kbhit
    // pumps again, finds nothing and ends the loop, so read is the number of keys kept.
    while (fake->pump_waits.size() == 1) {
        if (!con::kbhit()) break;
        // Each key's code is its position in the batch, so equality with read also shows that the
        // refused keys are the last ones, not the oldest.
        ASSERT_EQ(con::getch(), read) << "keys come out in the order they went in";
        ++read;
    }
    EXPECT_GE(read, 16);
    EXPECT_LT(read, 200) << "the queue is bounded";
}

// Closing is a lasting state, not one queued key: getch gives the same value again and kbhit keeps
// answering 1.
TEST_F(ConsoleTest, ClosedWindowIsAKeyInEveryLaterWait) {
    fake->batches.push_back({quit_event()});
    EXPECT_EQ(con::kbhit(), 1);
    EXPECT_TRUE(platform::window_closed());
    int c = con::getch();
    EXPECT_EQ(con::getch(), c);
    EXPECT_EQ(con::kbhit(), 1);
    size_t pumps = fake->pump_waits.size();
    con::delay(5000);
    EXPECT_EQ(fake->pump_waits.size(), pumps) << "delay ends at once once the window is closed";
}

TEST_F(ConsoleTest, DelayPumpsUntilTheTimeIsUp) {
    con::delay(100);
    uint32_t waited = 0;
    for (int w : fake->pump_waits) {
        EXPECT_LE(w, 100);
        waited += static_cast<uint32_t>(w);
    }
    EXPECT_EQ(waited, 100u) << "the fake clock moves on by the pump waits";
    // A closed window during the pause ends it, and counts as a key.
    fake->pump_waits.clear();
    fake->batches.push_back({quit_event()});
    // The quit arrives with the first pump, so one pump is enough although 100000 ms were asked
    // for.
    con::delay(100000);
    EXPECT_EQ(fake->pump_waits.size(), 1u);
    EXPECT_EQ(con::kbhit(), 1);
}

// The pump inside delay queues the key instead of dropping it.
TEST_F(ConsoleTest, KeysDuringDelayWaitForTheNextRead) {
    fake->batches.push_back({key_event('k')});
    con::delay(50);
    EXPECT_EQ(con::getch(), 'k');
}

TEST_F(ConsoleTest, PresentsOnlyWhenSomethingChanged) {
    con::kbhit();
    ASSERT_EQ(fake->presents.size(), 1u);  // the new display is shown once
    con::kbhit();
    EXPECT_EQ(fake->presents.size(), 1u);
    // Two changes before one kbhit cost a single frame, the second.
    gfx::setbkcolor(2);
    gfx::putpixel(3, 4, 5);
    con::kbhit();
    ASSERT_EQ(fake->presents.size(), 2u);
    const platform::Frame& frame = fake->presents.back();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    // The background colour shows through palette entry 0; the pixels themselves keep index 0.
    EXPECT_EQ(frame.palette[0], 0x00AA00u);
    EXPECT_EQ(frame.palette[5], 0xAA00AAu);
    EXPECT_EQ(frame.pixels[4 * 640 + 3], 5);
    EXPECT_FALSE(frame.pointer.visible);
    // Showing the pointer is a change too.
    MouseRegs regs;
    regs.ax = 1;
    mouse_interrupt(regs);
    con::kbhit();
    ASSERT_EQ(fake->presents.size(), 3u);
    EXPECT_TRUE(fake->presents.back().pointer.visible);
    EXPECT_EQ(fake->presents.back().pointer.x, 320);
    EXPECT_EQ(fake->presents.back().pointer.y, 240);
    // A pointer that moves is presented again; one that stays is not.
    fake->batches.push_back({platform_test::move_event(10, 20)});
    // Two calls, so that a move taken in by the first is on show by the second at the latest; the
    // count still rises only from 3 to 4.
    con::kbhit();
    con::kbhit();
    ASSERT_EQ(fake->presents.size(), 4u);
    EXPECT_EQ(fake->presents.back().pointer.x, 10);
    fake->batches.push_back({platform_test::move_event(10, 20)});
    con::kbhit();
    con::kbhit();
    EXPECT_EQ(fake->presents.size(), 4u);
}

TEST_F(ConsoleTest, SnapshotEventWritesTheScreenAsItStands) {
    testing_support::TempDir dir;
    gfx::putpixel(1, 2, 11);
    platform::Event snap;
    snap.type = platform::Event::Type::snapshot;
    snap.file = dir.file("s.png");
    fake->batches.push_back({snap});
    con::kbhit();
    testing_support::Image image = testing_support::read_png(dir.file("s.png"));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.at(1, 2), 11);
}

TEST_F(ConsoleTest, LongDrawingsPresentAndPumpAsTheyGo) {
    // Each clock reading moves the fake time on by 40 ms, so drawing calls see time pass without
    // any real delay.
    fake->ms_per_clock_read = 40;
    size_t before = fake->pump_waits.size();
    for (int i = 0; i < 2000; ++i) gfx::putpixel(i % 640, 0, 3);
    EXPECT_GT(fake->pump_waits.size(), before);
    EXPECT_FALSE(fake->presents.empty());
    // A wait of 0 only collects events that are already there, so pumping does not hold up the
    // drawing.
    for (size_t i = before; i < fake->pump_waits.size(); ++i) EXPECT_EQ(fake->pump_waits[i], 0);
    // Keys typed while the program draws wait for it.
    fake->batches.push_back({key_event('q')});
    for (int i = 0; i < 2000; ++i) gfx::putpixel(i % 640, 1, 3);
    EXPECT_EQ(con::getch(), 'q');
}

// A drawing call has no return value to report the closed window, so it throws EndProgram. The
// initial -1 would remain if nothing were thrown.
TEST_F(ConsoleTest, ClosingTheWindowWhileDrawingEndsTheProgram) {
    fake->ms_per_clock_read = 40;
    fake->batches.push_back({quit_event()});
    int status = -1;
    try {
        for (int i = 0; i < 100000; ++i) gfx::line(0, 0, 10, 10);
    } catch (const platform::EndProgram& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 0);
}

TEST_F(ConsoleTest, HeadlessDrawingNeverPumps) {
    // The clock runs as fast as in the live drawing tests, so only the missing live display
    // explains the absence of pumps and frames.
    fake->is_live = false;
    fake->ms_per_clock_read = 40;
    for (int i = 0; i < 5000; ++i) gfx::putpixel(0, 0, 1);
    EXPECT_TRUE(fake->pump_waits.empty());
    EXPECT_TRUE(fake->presents.empty());
}

TEST(ConsoleClosed, WithoutGraphicsNothingWaits) {
    // Closes whatever an earlier test may have left open; getch then answers 0, not a space.
    gfx::closegraph();
    EXPECT_EQ(con::kbhit(), 0);
    EXPECT_EQ(con::getch(), 0);
    con::delay(100000);
}

}  // namespace
