// The subdivision file: each code line names a cell of F's domain and a cell
// of G's domain by quadrant digits; the centre of each is marked with a small
// cross in its domain window, in colour xcor. Depends on the domain windows
// for the mapping and the cross, and on the settings for boxes and ranges.
#include "datafiles/subdivision.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/extended.h"
#include "datafiles/line_scanner.h"
#include "scene/domain_window.h"
#include "config/settings.h"
#include "platform/system/input_file.h"
#include "platform/system/quit.h"

namespace {

constexpr int kLineBufferSize = 100;  // one read takes at most 99 characters
constexpr int kCodeWidth = kCellCodeSize - 1;
constexpr unsigned kLinesPerQuitCheck = 4096;  // reads between two looks at the quit state

// Copies one word of at most kCodeWidth characters from p (which is not at
// white space or the end) into code, terminated; returns where reading stopped.
// NOTE: a longer word is cut after kCodeWidth characters and its rest is left
// for the next field, as "%49s" does; a code buffer is never overrun.
const char* take_word(const char* p, char* code) {
    int n = 0;
    while (n < kCodeWidth && *p != '\0' && !is_scan_space(*p)) code[n++] = *p++;
    code[n] = '\0';
    return p;
}

}  // namespace

int16_t scan_code_line(const char* line, char* code_f, char* code_g) {
    const char* p = line;
    skip_scan_space(p);
    if (*p == '\0') return -1;
    p = take_word(p, code_f);
    skip_scan_space(p);
    if (*p == '\0') return 1;
    take_word(p, code_g);
    return 2;
}

namespace {

// (a + b) / 2 in extended precision, rounded to double: no overflow for
// bounds near the double range.
double midpoint(double a, double b) { return static_cast<double>((static_cast<Extended>(a) + b) / 2); }

}  // namespace

DomainRange select_quadrant(const DomainRange& range, int16_t quadrant) {
    const double mu = midpoint(range.umin, range.umax);
    const double mv = midpoint(range.vmin, range.vmax);
    switch (quadrant) {
        case 1: return {range.umin, mu, mv, range.vmax};
        case 2: return {mu, range.umax, mv, range.vmax};
        case 3: return {range.umin, mu, range.vmin, mv};
        default: return {mu, range.umax, range.vmin, mv};
    }
}

DomainRange decode_cell_range(const char* code, DomainRange range) {
    for (const char* p = code; *p != '\0'; ++p) {
        const int16_t quadrant = (*p == '1' || *p == '2' || *p == '3') ? static_cast<int16_t>(*p - '0') : 4;
        range = select_quadrant(range, quadrant);
    }
    return range;
}

CellCentre decode_cell_code(const char* code, DomainRange range) {
    range = decode_cell_range(code, range);
    return {midpoint(range.umin, range.umax), midpoint(range.vmin, range.vmax)};
}

namespace {

CellPairObserver cell_pair_observer = nullptr;

}  // namespace

void set_cell_pair_observer(CellPairObserver observer) { cell_pair_observer = observer; }

// NOTE: only a regular file is read (anything else could block or never end);
// a read error is reported and ends the run.
void read_subdivision_file(const char* file_name) {
    FILE* file = platform::open_settings_file(file_name);
    if (file == nullptr) return;
    unsigned lines = 0;
    char line[kLineBufferSize];
    char code_f[kCellCodeSize] = "";
    char code_g[kCellCodeSize] = "";
    // NOTE: a code that no line has supplied yet is not marked: no F cross
    // before the first code line, no G cross before a line with a second word.
    bool have_f = false, have_g = false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] >= '1' && line[0] <= '4') {
            // NOTE: the cell size in brackets after the codes is not used, so it is not read.
            const int16_t fields = scan_code_line(line, code_f, code_g);
            have_f = have_f || fields >= 1;
            have_g = have_g || fields >= 2;
            if (cell_pair_observer != nullptr && have_f && have_g)
                cell_pair_observer(decode_cell_range(code_f, domain_range_f()), decode_cell_range(code_g, domain_range_g()));
        }
        const DomainRange range_f = domain_range_f();
        const DomainRange range_g = domain_range_g();
        const CellCentre centre_f = decode_cell_code(code_f, range_f);
        const CellCentre centre_g = decode_cell_code(code_g, range_g);
        if (have_f) mark_cell_centre(centre_f.u, centre_f.v, domain_box_f(), settings.xcor, range_f);
        if (have_g) mark_cell_centre(centre_g.u, centre_g.v, domain_box_g(), settings.xcor, range_g);
        if (++lines % kLinesPerQuitCheck == 0) platform::check_quit();
    }
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0) platform::end_on_read_error(file_name, error);
}
