// The window backend on its own, on a virtual X display: what a present shows
// (palette, pointer masks, scale, letterbox), and how X input becomes the
// platform's events (keys, pointer positions in screen pixels, buttons, quit).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/display/backend.h"
#include "support/xvfb.h"

using namespace testing_support;
using platform::Event;
using platform::MouseButton;

namespace {

constexpr int kWidth = 640, kHeight = 480;

const uint32_t kPalette[16] = {0x0000AA, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::vector<Event> received;
void collect(const Event& event) { received.push_back(event); }

// Stripes of every colour index, so each palette entry shows somewhere.
std::vector<uint8_t> test_pattern() {
    std::vector<uint8_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = static_cast<uint8_t>((x / 8 + y / 16) % 16);
    return pixels;
}

class WindowBackend : public XvfbTest {
protected:
    void SetUp() override { start_window_display(1920, 1080); }

    void TearDown() override {
        if (backend_) backend_->close();
        backend_.reset();
        if (saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
        else unsetenv("DISPLAY");
    }

    // The display, made this process's own: the back end runs in the test.
    void start_window_display(int width, int height) {
        if (!platform::make_window_backend()) GTEST_SKIP() << "built without the window backend";
        if (const char* display = getenv("DISPLAY")) saved_display_ = display;
        start_display(width, height);
        if (IsSkipped() || HasFatalFailure()) return;
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
    }

    // Opens the window at scale 1 and shows the test pattern.
    void open_window(const char* scale = "1") {
        if (scale) setenv("ENCONTRO_SCALE", scale, 1);
        else unsetenv("ENCONTRO_SCALE");
        backend_ = platform::make_window_backend();
        ASSERT_TRUE(backend_->open(kWidth, kHeight));
        unsetenv("ENCONTRO_SCALE");
        window_ = xvfb_->find_window("encontro", 10000);
        ASSERT_NE(window_, 0u);
        pixels_ = test_pattern();
        frame_.pixels = pixels_.data();
        frame_.width = kWidth;
        frame_.height = kHeight;
        for (int i = 0; i < 16; ++i) frame_.palette[i] = kPalette[i];
        backend_->present(frame_);
        pump_for(100);
    }

    // Pumps events for about ms milliseconds, collecting them in `received`.
    void pump_for(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) backend_->pump(10, collect);
    }

    // The test pattern through the palette, each pixel a scale x scale block.
    RgbImage expected_picture(int scale = 1) const {
        RgbImage image;
        image.width = kWidth * scale;
        image.height = kHeight * scale;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) image.rgb.push_back(kPalette[pixels_[(y / scale) * kWidth + x / scale]]);
        return image;
    }

    // The picture at the given scale, centred in a black window of the given size.
    RgbImage letterboxed(int width, int height, int scale) const {
        RgbImage image;
        image.width = width;
        image.height = height;
        image.rgb.assign(static_cast<size_t>(width) * height, 0x000000);
        RgbImage picture = expected_picture(scale);
        int left = (width - picture.width) / 2, top = (height - picture.height) / 2;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) image.rgb[(y + top) * width + x + left] = picture.at(x, y);
        return image;
    }

    // Waits until the window shows `want`; returns the number of differing pixels.
    long wait_for(const RgbImage& want, std::string* where) {
        long differences = 0;
        for (int attempt = 0; attempt < 200; ++attempt) {
            pump_for(10);
            differences = count_differences(xvfb_->screenshot(window_), want, where);
            if (differences == 0) break;
        }
        return differences;
    }

    std::optional<std::string> saved_display_;
    std::unique_ptr<platform::Backend> backend_;
    unsigned long window_ = 0;
    std::vector<uint8_t> pixels_;
    platform::Frame frame_;
};

TEST_F(WindowBackend, PresentShowsTheIndicesThroughThePalette) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    std::string where;
    EXPECT_EQ(wait_for(expected_picture(), &where), 0) << where;
    EXPECT_TRUE(backend_->live());
    EXPECT_EQ(backend_->mouse_buttons(), 3);
}

TEST_F(WindowBackend, PaletteChangeShowsAtTheNextPresent) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    frame_.palette[0] = 0xFF5555;  // a new background colour
    backend_->present(frame_);
    RgbImage want = expected_picture();
    for (size_t i = 0; i < pixels_.size(); ++i)
        if (pixels_[i] == 0) want.rgb[i] = 0xFF5555;
    std::string where;
    EXPECT_EQ(wait_for(want, &where), 0) << where;
}

// Each pointer pixel is (screen AND screen-mask bit) XOR cursor-mask bit, the
// bits spread over all four bits of the colour index.
TEST_F(WindowBackend, PointerIsDrawnFromItsMasksOverThePicture) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    platform::PointerImage& p = frame_.pointer;
    p.visible = true;
    p.x = 100;
    p.y = 200;
    p.hot_x = 3;
    p.hot_y = 4;
    for (int row = 0; row < 16; ++row) {
        p.screen_mask[row] = 0xFF00;  // columns 0-7 keep the screen, 8-15 clear it
        p.cursor_mask[row] = 0xF0F0;  // columns 0-3 and 8-11 flip every bit
    }
    // A plain colour 5 under the pointer, so every result is known.
    for (int y = 190; y < 220; ++y)
        for (int x = 90; x < 120; ++x) pixels_[y * kWidth + x] = 5;
    backend_->present(frame_);
    RgbImage want = expected_picture();
    const int left = 100 - 3, top = 200 - 4;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            // By column group: 5 XOR 15 = 10; 5 kept; 0 XOR 15 = 15; 0.
            const uint8_t index[4] = {10, 5, 15, 0};
            want.rgb[(top + row) * kWidth + left + col] = kPalette[index[col / 4]];
        }
    std::string where;
    EXPECT_EQ(wait_for(want, &where), 0) << where;

    // The framebuffer itself is never touched by the pointer.
    for (int y = 190; y < 220; ++y)
        for (int x = 90; x < 120; ++x) ASSERT_EQ(pixels_[y * kWidth + x], 5);

    // Hidden again: the picture alone.
    p.visible = false;
    backend_->present(frame_);
    EXPECT_EQ(wait_for(expected_picture(), &where), 0) << where;
}

// A pointer partly off any edge draws only its part on the screen.
TEST_F(WindowBackend, PointerAtTheEdgesIsCut) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        int x, y;
    } places[] = {{0, 0}, {639, 479}, {-5, 240}, {645, 100}, {320, -10}, {320, 490}, {-100, -100}};
    platform::PointerImage& p = frame_.pointer;
    p.visible = true;
    p.hot_x = 8;
    p.hot_y = 8;
    for (int row = 0; row < 16; ++row) {
        p.screen_mask[row] = 0;
        p.cursor_mask[row] = 0xFFFF;  // a solid white square
    }
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        p.x = place.x;
        p.y = place.y;
        backend_->present(frame_);
        RgbImage want = expected_picture();
        for (int y = place.y - 8; y < place.y + 8; ++y)
            for (int x = place.x - 8; x < place.x + 8; ++x)
                if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) want.rgb[y * kWidth + x] = 0xFFFFFF;
        std::string where;
        EXPECT_EQ(wait_for(want, &where), 0) << where;
    }
}

// A frame of another size than the window's is not shown (never read past it).
TEST_F(WindowBackend, FrameOfAnotherSizeIsIgnored) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<uint8_t> small(kWidth * 350, 15);
    platform::Frame other = frame_;
    other.pixels = small.data();
    other.height = 350;
    backend_->present(other);
    std::string where;
    EXPECT_EQ(wait_for(expected_picture(), &where), 0) << where;
}

struct ScreenCase {
    int width, height, scale;
};

class AutomaticScale : public WindowBackend, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override { start_window_display(GetParam().width, GetParam().height); }
};

// The largest whole factor at which 640 x 480 fits the screen, at least 1.
TEST_P(AutomaticScale, LargestWholeFactorThatFits) {
    open_window(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    WindowGeometry g = xvfb_->geometry(window_);
    EXPECT_EQ(g.width, kWidth * GetParam().scale);
    EXPECT_EQ(g.height, kHeight * GetParam().scale);
    if (g.width > GetParam().width || g.height > GetParam().height) return;  // cannot be read whole
    std::string where;
    EXPECT_EQ(wait_for(expected_picture(GetParam().scale), &where), 0) << where;
}

INSTANTIATE_TEST_SUITE_P(Screens, AutomaticScale,
                         ::testing::Values(ScreenCase{1920, 1080, 2}, ScreenCase{1280, 1024, 2},
                                           ScreenCase{1279, 1024, 1}, ScreenCase{1024, 768, 1},
                                           ScreenCase{800, 600, 1}, ScreenCase{640, 480, 1}, ScreenCase{600, 400, 1},
                                           ScreenCase{2560, 1600, 3}, ScreenCase{3840, 2160, 4}));

// A resized window shows the picture again at once, at the largest whole
// factor that fits, centred on black bars.
TEST_F(WindowBackend, ResizedWindowIsRedrawnLetterboxed) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    const ScreenCase sizes[] = {{1000, 700, 1}, {1400, 1000, 2}, {1300, 500, 1}, {700, 1000, 1}, {1600, 1000, 2}};
    for (const ScreenCase& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        xvfb_->resize_window(window_, size.width, size.height);
        std::string where;
        // No present: the backend redraws from what it showed last.
        EXPECT_EQ(wait_for(letterboxed(size.width, size.height, size.scale), &where), 0) << where;
    }
}

struct KeyCase {
    const char* keysym;        // as xdotool names it
    std::vector<int> keys;     // the key events it gives
};

// Keys giving a character deliver it; special keys deliver 0 and then the old
// PC scan code, as getch did; modifier keys alone deliver nothing.
TEST_F(WindowBackend, KeysBecomeCharacters) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    const KeyCase cases[] = {
        {"a", {'a'}},          {"shift+a", {'A'}},   {"7", {'7'}},          {"space", {' '}},
        {"Return", {13}},      {"KP_Enter", {13}},   {"Escape", {27}},      {"BackSpace", {8}},
        {"Tab", {9}},          {"ctrl+c", {3}},      {"ctrl+a", {1}},       {"Up", {0, 72}},
        {"Down", {0, 80}},     {"Left", {0, 75}},    {"Right", {0, 77}},    {"F1", {0, 59}},
        {"F10", {0, 68}},      {"F12", {0, 134}},    {"Home", {0, 71}},     {"Delete", {0, 83}},
        {"shift", {}},         {"ctrl", {}},         {"alt", {}},           {"Caps_Lock", {}},
        {"Caps_Lock", {}},  // (and off again)
        {"Shift_R", {}},       {"super", {}},        {"plus", {'+'}},       {"question", {'?'}},
        // Characters beyond ASCII: Latin-1 ones by their code, others as '?'.
        {"eacute", {233}},     {"ccedilla", {231}},  {"EuroSign", {'?'}},
        // Fullscreen on and off, and the desktop's window switch: no keys.
        {"alt+Return", {}},    {"alt+Return", {}},   {"F11", {}},           {"F11", {}},
        {"alt+KP_Enter", {}},  {"alt+KP_Enter", {}}, {"alt+Tab", {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.keysym);
        received.clear();
        // NOTE: pump while xdotool types: for a character missing from the
        // keyboard map it binds a spare key code only for the moment of the press.
        std::atomic<bool> typed = false;
        std::thread typist([&] {
            xvfb_->key(window_, c.keysym);
            typed = true;
        });
        while (!typed) backend_->pump(5, collect);
        typist.join();
        pump_for(150);
        std::vector<int> keys;
        for (const Event& e : received)
            if (e.type == Event::Type::key) keys.push_back(e.key);
        EXPECT_EQ(keys, c.keys);
    }
}

// Either Shift key arrives as the Shift state after it changed, held until
// both are up; it is no key.
TEST_F(WindowBackend, ShiftArrivesAsItsState) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* command;  // xdotool, with the window focused
        std::vector<bool> states;
    };
    const Case cases[] = {
        {"keydown Shift_L", {true}}, {"keydown Shift_R", {true}}, {"keyup Shift_L", {true}},
        {"keyup Shift_R", {false}},  {"key shift", {true, false}}, {"key a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        received.clear();
        std::atomic<bool> typed = false;
        std::thread typist([&] {
            xvfb_->run("xdotool windowfocus --sync " + std::to_string(window_) + " " + c.command);
            typed = true;
        });
        while (!typed) backend_->pump(5, collect);
        typist.join();
        pump_for(150);
        std::vector<bool> states;
        for (const Event& e : received)
            if (e.type == Event::Type::shift) states.push_back(e.down);
        EXPECT_EQ(states, c.states);
    }
}

// Pointer positions arrive in screen pixels: the window's scale and letterbox
// taken off, positions over the black bars clamped to the screen's edge.
TEST_F(WindowBackend, PointerPositionsAreScreenPixels) {
    open_window("2");
    ASSERT_FALSE(HasFatalFailure());
    xvfb_->resize_window(window_, 1400, 1000);  // scale 2, bars 60 left and right, 20 above and below
    pump_for(200);
    WindowGeometry g = xvfb_->geometry(window_);
    ASSERT_EQ(g.width, 1400);
    const struct {
        int wx, wy;  // pixel of the window
        int x, y;    // screen pixel expected
    } cases[] = {{60, 20, 0, 0},       {61, 21, 0, 0},        {62, 22, 1, 1},       {60 + 2 * 320, 20 + 2 * 240, 320, 240},
                 {1339, 979, 639, 479}, {10, 500, 0, 240},     {1390, 500, 639, 240}, {700, 5, 320, 0},
                 {700, 995, 320, 479}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wx) + "," + std::to_string(c.wy));
        xvfb_->move_pointer(g.x + c.wx, g.y + c.wy);
        received.clear();
        pump_for(100);
        ASSERT_FALSE(received.empty());
        const Event& last = received.back();
        EXPECT_EQ(last.type, Event::Type::pointer_move);
        EXPECT_EQ(last.x, c.x);
        EXPECT_EQ(last.y, c.y);
        // Move off the point so the next case is a real movement.
        xvfb_->move_pointer(g.x + 700 + (c.wx == 700 ? 3 : 0), g.y + 400);
    }
}

// A click gives the position first, then the button going down and up; the
// wheel gives nothing.
TEST_F(WindowBackend, ButtonsArriveWithTheirPosition) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    xvfb_->move_pointer_in(window_, 123, 45);
    const struct {
        int x_button;
        MouseButton button;
    } cases[] = {{1, MouseButton::left}, {3, MouseButton::right}, {2, MouseButton::middle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x_button);
        pump_for(50);
        received.clear();
        xvfb_->click(c.x_button);
        pump_for(150);
        std::vector<Event::Type> types;
        for (const Event& e : received) {
            types.push_back(e.type);
            if (e.type == Event::Type::pointer_move) {
                EXPECT_EQ(e.x, 123);
                EXPECT_EQ(e.y, 45);
            } else {
                EXPECT_EQ(e.button, c.button);
            }
        }
        std::vector<Event::Type> want = {Event::Type::pointer_move, Event::Type::button_down,
                                         Event::Type::pointer_move, Event::Type::button_up};
        EXPECT_EQ(types, want);
    }
    // A button held down stays down until it is released.
    pump_for(50);
    received.clear();
    xvfb_->button_down(1);
    pump_for(150);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().type, Event::Type::button_down);
    received.clear();
    xvfb_->move_pointer_in(window_, 200, 100);
    pump_for(100);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().type, Event::Type::pointer_move);
    for (const Event& e : received) EXPECT_NE(e.type, Event::Type::button_up);
    received.clear();
    xvfb_->button_up(1);
    pump_for(150);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().type, Event::Type::button_up);
    EXPECT_EQ(received.back().button, MouseButton::left);
    EXPECT_EQ(received.front().x, 200);
    EXPECT_EQ(received.front().y, 100);

    // The wheel: X buttons 4 (away from the user) and 5 (towards) are one
    // notch each, never a button.
    for (const auto& [x_button, notches] : {std::pair{4, 1}, std::pair{5, -1}}) {
        received.clear();
        xvfb_->click(x_button);
        pump_for(150);
        ASSERT_EQ(received.size(), 1u) << "X button " << x_button;
        EXPECT_EQ(received[0].type, Event::Type::wheel);
        EXPECT_EQ(received[0].notches, notches);
    }
}

// The desktop's cursor is hidden only while the pointer image shows and the
// desktop's pointer lies on the picture; over the letterbox bars it shows,
// and the pointer image is not drawn there.
TEST_F(WindowBackend, HostCursorIsHiddenOnlyWhereThePointerImageShows) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    auto cursor_after_pumps = [this] {
        pump_for(150);
        return xvfb_->cursor_hidden();
    };
    xvfb_->move_pointer_in(window_, 100, 100);
    EXPECT_EQ(cursor_after_pumps(), false) << "no pointer image yet";
    platform::PointerImage& p = frame_.pointer;
    p.visible = true;
    p.x = 100;
    p.y = 100;
    for (int row = 0; row < 16; ++row) {
        p.screen_mask[row] = 0;
        p.cursor_mask[row] = 0xFFFF;
    }
    backend_->present(frame_);
    EXPECT_EQ(cursor_after_pumps(), true);
    p.visible = false;
    backend_->present(frame_);
    EXPECT_EQ(cursor_after_pumps(), false) << "the driver hid its pointer";
    p.visible = true;
    backend_->present(frame_);
    EXPECT_EQ(cursor_after_pumps(), true);
    // Bars of 180 and 110 around the picture: over one, the cursor shows and
    // the image is not drawn.
    xvfb_->resize_window(window_, 1000, 700);
    pump_for(200);
    xvfb_->move_pointer_in(window_, 20, 20);
    EXPECT_EQ(cursor_after_pumps(), false);
    std::string where;
    EXPECT_EQ(wait_for(letterboxed(1000, 700, 1), &where), 0) << where;
    xvfb_->move_pointer_in(window_, 180 + 100, 110 + 100);
    EXPECT_EQ(cursor_after_pumps(), true);
}

// Closing the window travels back as a quit event.
TEST_F(WindowBackend, ClosingTheWindowGivesQuit) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    received.clear();
    xvfb_->close_window(window_);
    pump_for(300);
    bool quit = false;
    for (const Event& e : received) quit = quit || e.type == Event::Type::quit;
    EXPECT_TRUE(quit);
}

// pump waits for the first event, and returns early when one comes.
TEST_F(WindowBackend, PumpWaitsForTheFirstEvent) {
    open_window();
    ASSERT_FALSE(HasFatalFailure());
    pump_for(200);
    received.clear();
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        xvfb_->key(window_, "x");
    });
    // One pump with a long wait takes the key that arrives during it.
    for (int i = 0; i < 20 && received.empty(); ++i) backend_->pump(1000, collect);
    typist.join();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().type, Event::Type::key);
    EXPECT_EQ(received.back().key, 'x');
}

// Without a display the window cannot open (SDL's own fallback on an invisible
// offscreen driver would leave the program waiting for a key no one can
// press); closing afterwards is harmless.
TEST(WindowBackendWithoutDisplay, OpenFails) {
    auto backend = platform::make_window_backend();
    if (!backend) GTEST_SKIP() << "built without the window backend";
    std::optional<std::string> saved;
    if (const char* display = getenv("DISPLAY")) saved = display;
    setenv("DISPLAY", ":4095", 1);
    setenv("WAYLAND_DISPLAY", "no-such-display", 1);
    EXPECT_FALSE(backend->open(kWidth, kHeight));
    backend->close();
    unsetenv("WAYLAND_DISPLAY");
    if (saved) setenv("DISPLAY", saved->c_str(), 1);
    else unsetenv("DISPLAY");
}

}  // namespace
