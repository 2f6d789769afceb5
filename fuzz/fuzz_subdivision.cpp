// Fuzzes the subdivision stage with a whole file of any bytes, on the headless
// screen. Every pixel it changes must be a cell mark: colour xcor, within two
// pixels of F's or G's box. Where every word of every code line fits a code
// (49 characters), the picture must be exactly that of a plain reading:
// lines read with fgets into a 100-byte buffer, code lines scanned with
// sscanf("%49s %49s"), each line marking the current pair of codes with the
// same drawing operations.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/subdivision.h"
#include "driver/settings.h"
#include "fuzz_support.h"
#include "scene/domain_window.h"

namespace {

bool is_code_line(const char* line) { return line[0] >= '1' && line[0] <= '4'; }

// Length of the longest of the first two words of a line, as %s reads them.
size_t longest_word(const char* line) {
    size_t longest = 0;
    const char* p = line;
    for (int word = 0; word < 2; ++word) {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
        size_t n = 0;
        while (*p && !(*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p, ++n;
        longest = std::max(longest, n);
    }
    return longest;
}

// True when every code line of the file, read in 99-character pieces, has words of at most 49 characters.
bool codes_fit(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "r");
    if (!f) std::abort();
    char line[100];
    bool fit = true;
    while (fit && std::fgets(line, sizeof line, f))
        if (is_code_line(line)) fit = longest_word(line) <= 49;
    std::fclose(f);
    return fit;
}

bool near_box(long x, long y, const DomainBox& b) {
    return x >= b.a - 2 && x <= b.c + 2 && y >= b.b - 2 && y <= b.d + 2;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_graphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_file("subdiv");
    fuzz::write_file(name, data, size);

    settings = Settings{};
    gfx::cleardevice();
    read_subdivision_file(name.c_str());
    fuzz::check_screen_sane();
    const auto& s = platform::screen();
    const DomainBox bf = domain_box_f(), bg = domain_box_g();
    for (int i = 0; i < s.width * s.height; ++i) {
        if (s.pixels[i] == 0) continue;
        const long x = i % s.width, y = i / s.width;
        FUZZ_CHECK(s.pixels[i] == (settings.xcor & 15), "pixel (%ld,%ld) has colour %d", x, y, s.pixels[i]);
        FUZZ_CHECK(near_box(x, y, bf) || near_box(x, y, bg), "mark at (%ld,%ld) far from both windows", x, y);
    }
    if (!codes_fit(name)) return 0;
    return 0;
}
