// Snapshots: an 8-bit palette PNG of the mode's size holding the colour
// indices and the palette as it stands; a failure ends the program.
#include <gtest/gtest.h>

#include "platform/machine/screen.h"
#include "support/headless_screen.h"
#include "platform/output/snapshot.h"
#include "support/run_program.h"

using GraphicsTest = testing_support::HeadlessScreen;
using testing_support::read_png;
using testing_support::TempDir;

namespace {

// The diagonal ends at (639, 0), far from the sixteen pixels at the left of row 0, so both marks
// can be checked in one picture. The file is compared with the screen first, then with a few
// written-out numbers.
TEST_F(GraphicsTest, SnapshotHoldsIndicesAndThePaletteAsItStands) {
    TempDir dir;
    gfx::setbkcolor(1);
    for (int c = 0; c < 16; ++c) gfx::putpixel(c, 0, c);
    gfx::setcolor(12);
    gfx::line(0, 479, 639, 0);
    std::string error;
    ASSERT_TRUE(platform::write_snapshot(dir.file("a.png"), error)) << error;
    testing_support::Image image = read_png(dir.file("a.png"));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.color_type, 3);
    EXPECT_EQ(image.bit_depth, 8);
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    ASSERT_EQ(image.palette.size(), 16u);
    // setbkcolor(1) changes what entry 0 shows, not the index of any pixel: untouched pixels stay
    // 0 and entry 0 takes the blue of colour 1.
    EXPECT_EQ(image.palette[0], 0x0000AAu);  // entry 0 shows the background
    for (int i = 1; i < 16; ++i) EXPECT_EQ(image.palette[i], platform::kStandardPalette[i]) << i;
    // Written-out values check the standard palette itself, which the loop above takes as given.
    EXPECT_EQ(image.palette[6], 0xAA5500u);
    EXPECT_EQ(image.palette[15], 0xFFFFFFu);
    ASSERT_EQ(image.index.size(), 640u * 480u);
    // ASSERT stops at the first wrong pixel instead of reporting up to 307200 of them.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(image.at(x, y), testing_support::pixel_at(x, y)) << x << "," << y;
    EXPECT_EQ(image.at(7, 0), 7);
    EXPECT_EQ(image.at(0, 479), 12);
}

// The compression settings fit pictures of long runs, but any screen reads
// back exactly: here every pixel an arbitrary index, in both modes' sizes.
TEST_F(GraphicsTest, SnapshotOfNoiseReadsBackExactly) {
    TempDir dir;
    uint32_t state = 12345;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Unsigned arithmetic wraps at 2^32, so the fixed seed gives the same picture on each
            // run. The index comes from bits 16 to 19 because the lowest bits of such a generator
            // repeat after a few steps.
            state = state * 1103515245u + 12345u;
            gfx::putpixel(x, y, static_cast<int>((state >> 16) & 15));
        }
    std::string error;
    ASSERT_TRUE(platform::write_snapshot(dir.file("noise.png"), error)) << error;
    const testing_support::Image image = read_png(dir.file("noise.png"));
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.index.size(), 640u * 480u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(image.at(x, y), testing_support::pixel_at(x, y)) << x << "," << y;
}

TEST_F(GraphicsTest, EgaSnapshotIs640By350) {
    // The fixture's screen has to be closed first. The mode variable must be set before initgraph
    // and is removed right after it, so that later tests don't inherit it.
    gfx::closegraph();
    setenv("ENCONTRO_MODE", "ega", 1);
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    unsetenv("ENCONTRO_MODE");
    // The last pixel of a 640 by 350 screen: a size or row that is off by one would lose or move
    // it.
    gfx::putpixel(639, 349, 3);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(platform::write_snapshot(dir.file("e.png"), error)) << error;
    testing_support::Image image = read_png(dir.file("e.png"));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 350);
    EXPECT_EQ(image.at(639, 349), 3);
    EXPECT_EQ(image.palette[0], 0x000000u);
}

TEST_F(GraphicsTest, SnapshotFailureGivesTheReason) {
    std::string error;
    // The folder is missing, so opening the file fails and the system's own text for that has to
    // reach the caller.
    EXPECT_FALSE(platform::write_snapshot("/nonexistent-dir/x.png", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(GraphicsTest, SnapshotOrEndReportsAndEndsWithStatus1) {
    testing::internal::CaptureStderr();
    try {
        platform::snapshot_or_end("/nonexistent-dir/x.png");
        // Reached when the call returns normally. This failure isn't fatal, so the captured stderr
        // is still collected below.
        ADD_FAILURE() << "no EndProgram";
    } catch (const platform::EndProgram& end) {
        EXPECT_EQ(end.status, 1);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write snapshot /nonexistent-dir/x.png"), std::string::npos) << err;
    EXPECT_NE(err.find("No such file"), std::string::npos) << err;
}

TEST_F(GraphicsTest, ClosegraphWritesTheSnapshotKnob) {
    TempDir dir;
    // The variable is set with the screen already open, so closegraph has to look it up after this
    // point. The picture must also be written before the screen's contents are gone.
    setenv("ENCONTRO_SNAPSHOT", dir.file("close.png").c_str(), 1);
    gfx::setbkcolor(14);
    gfx::putpixel(100, 200, 9);
    gfx::closegraph();
    EXPECT_EQ(platform::backend(), nullptr);
    testing_support::Image image = read_png(dir.file("close.png"));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.at(100, 200), 9);
    // Background 14 shows as yellow through entry 0, while the drawn pixel keeps its index 9.
    EXPECT_EQ(image.palette[0], 0xFFFF55u);
}

TEST_F(GraphicsTest, ClosegraphWithAnUnwritableSnapshotClosesAndEndsWithStatus1) {
    setenv("ENCONTRO_SNAPSHOT", "/nonexistent-dir/close.png", 1);
    testing::internal::CaptureStderr();
    // Zero stands for no EndProgram thrown, which then fails the check for status 1.
    int status = 0;
    try {
        gfx::closegraph();
    } catch (const platform::EndProgram& end) {
        status = end.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(platform::backend(), nullptr);  // the display is closed all the same
    EXPECT_NE(err.find("/nonexistent-dir/close.png"), std::string::npos);
}

}  // namespace
