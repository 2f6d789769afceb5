// Shared pieces of the fuzz targets: a scratch file per process, headless
// graphics, a settings comparison and a check that fails loudly.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine/graphics.h"
#include "platform/machine/screen.h"

namespace fuzz {

// Marks the harness's own whole-screen loops: they are checks, not code under
// test, and coverage hooks there would cost more than the stage they check.
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
// Marks the harness's plain loops over the framebuffer and its copies, which
// run once or more for every operation: neither coverage hooks nor the
// sanitizers' checks of each load (the buffers are the program's own, fixed
// in size, and the loops stay inside them).
#define FUZZ_PLAIN_LOOP __attribute__((no_sanitize("coverage", "address", "undefined")))

// Aborts with a message when a property does not hold, so libFuzzer keeps the input.
#define FUZZ_CHECK(cond, ...)                                                            \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n", __FILE__, __LINE__, \
                         #cond);                                                         \
            std::fprintf(stderr, "" __VA_ARGS__);                                        \
            std::fprintf(stderr, "\n");                                                  \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// The fuzz input read as a stream of bytes; zeros once it is used up.
class InputBytes {
public:
    InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    // The next bytes (at most 8) as one number, the first the highest.
    uint64_t word(int bytes = 8) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | next();
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A file name private to this process (several workers may run at once).
inline std::string scratch_file(const char* stem) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/encontro-fuzz-" + stem + "-" + std::to_string(getpid());
}

// Writes exactly these bytes to the file.
inline void write_file(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Opens the headless screen once per process.
inline void start_headless_graphics() {
    static bool started = false;
    if (started) return;
    setenv("ENCONTRO_VIDEO", "headless", 1);
    setenv("ENCONTRO_MODE", "vga", 1);
    unsetenv("ENCONTRO_SNAPSHOT");
    unsetenv("ENCONTRO_INPUT");
    int driver = gfx::DETECT, mode = 0;
    gfx::initgraph(&driver, &mode, "");
    if (gfx::graphresult() != gfx::grOk) {
        std::fprintf(stderr, "headless graphics did not start\n");
        std::abort();
    }
    started = true;
}

// Every pixel holds a colour index 0-15 and the screen keeps its size.
// The index of the first pixel above 15, or -1; eight pixels a step.
FUZZ_PLAIN_LOOP inline long first_pixel_above_15(const uint8_t* pixels, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + i, sizeof word);
        if ((word & 0xF0F0F0F0F0F0F0F0ull) != 0) break;
    }
    for (; i < count; ++i)
        if (pixels[i] > 15) return static_cast<long>(i);
    return -1;
}

inline void check_screen_sane() {
    const platform::Screen& s = platform::screen();
    FUZZ_CHECK(s.width == platform::kScreenWidth && s.height == platform::kMaxScreenHeight,
               "screen size changed to %d x %d", s.width, s.height);
    const long bad = first_pixel_above_15(s.pixels, static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    FUZZ_CHECK(bad < 0, "pixel %ld holds %d", bad, bad < 0 ? 0 : s.pixels[bad]);
}

// The index of the first pixel where the screen differs from copy, or -1.
FUZZ_NO_COVERAGE inline long first_difference_from(const uint8_t* copy) {
    const platform::Screen& s = platform::screen();
    const size_t n = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    if (std::memcmp(s.pixels, copy, n) == 0) return -1;
    for (size_t i = 0; i < n; ++i)
        if (s.pixels[i] != copy[i]) return static_cast<long>(i);
    return -1;
}

}  // namespace fuzz
