// Fuzzes the intersection point stage with a whole data file of any bytes,
// on the headless screen. The picture it leaves must be exactly the picture
// of a plain reading of the same file: lines read with fgets into a 200-byte
// buffer, the optional header skipped, each line scanned with sscanf and the
// system's format into one reused record (NaN before a line supplies a field,
// so such a field fails the check), and each point that passes drawn with the
// same drawing operations, from the same domain window state.
// The comparison is exact where every number in the file has the number form
// the data files use (no infinities, NaNs or hexadecimal reals; every "e"
// followed by an exponent), since only there is the fast scanner bound to
// give the standard scanner's results. On other files the stage must still
// end and leave a valid screen.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/text_ops.h"
#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "fuzz_support.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "scene/domain_window.h"
#include "support/oracles/plotting.h"

namespace {

// True when every number-like run in the data has the data files' number form.
bool plain_numbers_only(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N' || c == 'x' || c == 'X') return false;
        if (c == 'e' || c == 'E') {
            size_t j = i + 1;
            if (j < size && (data[j] == '+' || data[j] == '-')) ++j;
            if (j >= size || data[j] < '0' || data[j] > '9') return false;
        }
    }
    return true;
}

// The stage as the file format describes it, drawn with the system's operations.
void reference_stage(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) std::abort();
    char line[200];
    if (std::fgets(line, sizeof line, f) && compare_prefix_nocase(line, "(ponto inter", 12) != -1) std::rewind(f);
    const float unset = std::numeric_limits<float>::quiet_NaN();
    float r[7] = {unset, unset, unset, unset, unset, unset, unset};
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, "(%f %f %f) (%f %f) (%f %f)", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]);
        const double x = r[0], y = r[1], z = r[2], uf = r[3], vf = r[4], ug = r[5], vg = r[6];
        if (!check_intersection_point(x, y, z, uf, vf, ug, vg)) continue;
        const double px = surface_f_x(uf, vf), py = surface_f_y(uf, vf), pz = surface_f_z(uf, vf);
        if (settings.graf_x) plot_block(px, py, pz, settings.cor_inter);
        else plot_point(px, py, pz, settings.cor_inter);
        plot_in_domain_window(uf, vf, domain_box_f(), settings.cor_domf, settings.cor_moldf, domain_range_f(),
                              settings.mens_dom_f);
        plot_in_domain_window(ug, vg, domain_box_g(), settings.cor_domg, settings.cor_moldg, domain_range_g(),
                              settings.mens_dom_g);
    }
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_graphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_file("points");
    fuzz::write_file(name, data, size);

    settings = Settings{};
    settings.graf_x = static_cast<int16_t>(size % 2);  // both point forms
    gfx::cleardevice();
    reset_domain_windows();
    FILE* file = std::fopen(name.c_str(), "rb");
    FUZZ_CHECK(file != nullptr, "cannot open the scratch file");
    plot_intersection_points(file, name.c_str());
    fuzz::check_screen_sane();
    if (!plain_numbers_only(data, size)) return 0;

    const auto& s = platform::screen();
    const std::vector<uint8_t> stage(s.pixels, s.pixels + s.width * s.height);
    settings = Settings{};
    settings.graf_x = static_cast<int16_t>(size % 2);
    gfx::cleardevice();
    reset_domain_windows();
    reference_stage(name);
    const long i = fuzz::first_difference_from(stage.data());
    FUZZ_CHECK(i < 0, "pixel (%ld,%ld) is %d after the stage, %d after the plain reading", i % s.width,
               i / s.width, stage[static_cast<size_t>(i)], s.pixels[i]);
    return 0;
}
