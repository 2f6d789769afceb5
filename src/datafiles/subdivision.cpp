// The subdivision file: each code line names a cell of F's domain and a cell
// of G's domain by quadrant digits; the centre of each is marked with a small
// cross in its domain window, in colour xcor. Depends on the domain windows
// for the mapping and the cross, and on the settings for boxes and ranges.
#include "datafiles/subdivision.h"

#include <cstdio>
#include <cstdlib>

#include "datafiles/line_scanner.h"
#include "scene/domain_window.h"
#include "config/settings.h"

namespace {

constexpr int kLineBufferSize = 100;  // one read takes at most 99 characters
constexpr int kCodeWidth = kCellCodeSize - 1;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

// Matches the letters of word (lower case) at p, ignoring case; returns the
// position after them, or nullptr when the text differs or ends first.
const char* match_letters(const char* p, const char* word) {
    for (; *word != '\0'; ++word, ++p)
        if (to_lower(*p) != *word) return nullptr;
    return p;
}

// Reads one real at p (not at white space) as "%f" of the standard scanner
// does: it takes the longest run of characters that may still begin a number
// (sign; "nan"; "inf" or "infinity"; hexadecimal "0x" digits, point and "p"
// exponent; decimal digits, point and "e" exponent), then converts that run
// with strtof. It fails when the run is only a sign, or only a sign and "0x",
// or when nothing of it converts. Returns 1 and stores the value on success,
// 0 on failure. The real is not used, but the count of fields it gives is the
// standard scanner's on every input, hexadecimal reals and infinities included.
int16_t scan_real(const char* p, float* value) {
    const char* start = p;
    bool got_sign = false;
    if (*p == '-' || *p == '+') {
        got_sign = true;
        ++p;
        if (*p == '\0') return 0;
    }
    if (to_lower(*p) == 'n') {
        if (match_letters(p, "nan") == nullptr) return 0;
        // Only the three letters belong to the run: a "(...)" after them is not read.
        char text[5] = {};
        int n = 0;
        if (got_sign) text[n++] = *start;
        text[n++] = 'n', text[n++] = 'a', text[n] = 'n';
        *value = std::strtof(text, nullptr);
        return 1;
    }
    if (to_lower(*p) == 'i') {
        const char* after_inf = match_letters(p, "inf");
        if (after_inf == nullptr) return 0;
        // After "inf", an "i" commits the run to the whole word "infinity".
        if (to_lower(*after_inf) == 'i' && match_letters(after_inf, "inity") == nullptr) return 0;
        *value = std::strtof(start, nullptr);
        return 1;
    }
    bool hex = false, got_digit = false, got_dot = false, got_exp = false;
    char exp_char = 'e';
    if (*p == '0') {
        ++p;
        if (to_lower(*p) == 'x') {
            hex = true;
            exp_char = 'p';
            ++p;
        } else {
            got_digit = true;
        }
    }
    for (;; ++p) {
        const char c = *p;
        if (is_digit(c)) {
            got_digit = true;
        } else if (hex && !got_exp && is_hex_digit(c)) {
            got_digit = true;
        } else if (got_exp && to_lower(p[-1]) == exp_char && (c == '-' || c == '+')) {
            // A sign directly after the exponent letter.
        } else if (got_digit && !got_exp && to_lower(c) == exp_char) {
            got_exp = got_dot = true;
        } else if (!got_dot && c == '.') {
            got_dot = true;
        } else {
            break;
        }
    }
    const long run = p - start;
    if (run == (got_sign ? 1 : 0) || (hex && run == (got_sign ? 3 : 2))) return 0;
    // NOTE: strtof never reads past the end of this run (it stops where the
    // run stopped, or earlier), so it may work on the line itself.
    char* end = nullptr;
    const float converted = std::strtof(start, &end);
    if (end == start) return 0;
    *value = converted;
    return 1;
}

}  // namespace

int16_t scan_code_line(const char* line, char* code_f, char* code_g, float* size) {
    const char* p = line;
    skip_scan_space(p);
    if (*p == '\0') return -1;
    p = take_word(p, code_f);
    skip_scan_space(p);
    if (*p == '\0') return 1;
    p = take_word(p, code_g);
    skip_scan_space(p);
    if (*p != '[') return 2;
    ++p;
    skip_scan_space(p);
    if (*p == '\0') return 2;
    return static_cast<int16_t>(2 + scan_real(p, size));
}

DomainRange select_quadrant(const DomainRange& range, int16_t quadrant) {
    const double mu = (range.umin + range.umax) / 2;
    const double mv = (range.vmin + range.vmax) / 2;
    switch (quadrant) {
        case 1: return {range.umin, mu, mv, range.vmax};
        case 2: return {mu, range.umax, mv, range.vmax};
        case 3: return {range.umin, mu, range.vmin, mv};
        default: return {mu, range.umax, range.vmin, mv};
    }
}

CellCentre decode_cell_code(const char* code, DomainRange range) {
    for (const char* p = code; *p != '\0'; ++p) {
        const int16_t quadrant = (*p == '1' || *p == '2' || *p == '3') ? static_cast<int16_t>(*p - '0') : 4;
        range = select_quadrant(range, quadrant);
    }
    return {(range.umin + range.umax) / 2, (range.vmin + range.vmax) / 2};
}

void read_subdivision_file(const char* file_name) {
    FILE* file = std::fopen(file_name, "rt");
    if (file == nullptr) return;
    char line[kLineBufferSize];
    char code_f[kCellCodeSize] = "";
    char code_g[kCellCodeSize] = "";
    // NOTE: a code that no line has supplied yet is not marked: no F cross
    // before the first code line, no G cross before a line with a second word.
    bool have_f = false, have_g = false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] >= '1' && line[0] <= '4') {
            float size = 0;  // the cell size in brackets is read and not used
            const int16_t fields = scan_code_line(line, code_f, code_g, &size);
            have_f = have_f || fields >= 1;
            have_g = have_g || fields >= 2;
        }
        const DomainRange range_f = domain_range_f();
        const DomainRange range_g = domain_range_g();
        const CellCentre centre_f = decode_cell_code(code_f, range_f);
        const CellCentre centre_g = decode_cell_code(code_g, range_g);
        if (have_f) mark_cell_centre(centre_f.u, centre_f.v, domain_box_f(), settings.xcor, range_f);
        if (have_g) mark_cell_centre(centre_g.u, centre_g.v, domain_box_g(), settings.xcor, range_g);
    }
    std::fclose(file);
}
