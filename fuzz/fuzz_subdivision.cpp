// Fuzzes the subdivision stage with a whole file of any bytes, on the headless
// screen. Every pixel it changes must be a cell mark: colour xcor, within two
// pixels of F's or G's box. And the picture must be exactly that of a plain
// reading: lines read with fgets into a 100-byte buffer, code lines (first
// character 1 to 4) scanned with sscanf("%49s %49s"), every line marking the
// current pair of codes with the same drawing operations, a code that no line
// has supplied yet not marked.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/subdivision.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "scene/domain_window.h"

namespace {

void reference_stage(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "r");
    if (!f) std::abort();
    char line[100];
    char code_f[50] = "", code_g[50] = "";
    bool have_f = false, have_g = false;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] >= '1' && line[0] <= '4') {
            const int n = std::sscanf(line, "%49s %49s", code_f, code_g);
            have_f = have_f || n >= 1;
            have_g = have_g || n >= 2;
        }
        const CellCentre cf = decode_cell_code(code_f, domain_range_f());
        const CellCentre cg = decode_cell_code(code_g, domain_range_g());
        if (have_f) mark_cell_centre(cf.u, cf.v, domain_box_f(), settings.xcor, domain_range_f());
        if (have_g) mark_cell_centre(cg.u, cg.v, domain_box_g(), settings.xcor, domain_range_g());
    }
    std::fclose(f);
}

FUZZ_NO_COVERAGE bool near_box(long x, long y, const DomainBox& b) {
    return x >= b.a - 2 && x <= b.c + 2 && y >= b.b - 2 && y <= b.d + 2;
}

// Every pixel set is a mark in colour xcor near one of the two boxes.
FUZZ_NO_COVERAGE void check_marks_only() {
    const auto& s = platform::screen();
    const DomainBox bf = domain_box_f(), bg = domain_box_g();
    for (int i = 0; i < s.width * s.height; ++i) {
        if (s.pixels[i] == 0) continue;
        const long x = i % s.width, y = i / s.width;
        FUZZ_CHECK(s.pixels[i] == (settings.xcor & 15), "pixel (%ld,%ld) has colour %d", x, y, s.pixels[i]);
        FUZZ_CHECK(near_box(x, y, bf) || near_box(x, y, bg), "mark at (%ld,%ld) far from both windows", x, y);
    }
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
    settings.xcor = static_cast<int16_t>(1 + size % 15);  // any mark colour but the background
    gfx::cleardevice();
    read_subdivision_file(name.c_str());
    fuzz::check_screen_sane();
    check_marks_only();
    const auto& s = platform::screen();

    const std::vector<uint8_t> stage(s.pixels, s.pixels + s.width * s.height);
    gfx::cleardevice();
    reference_stage(name);
    const long i = fuzz::first_difference_from(stage.data());
    FUZZ_CHECK(i < 0, "pixel (%ld,%ld) is %d after the stage, %d after the plain reading", i % s.width,
               i / s.width, stage[static_cast<size_t>(i)], s.pixels[i]);
    return 0;
}
