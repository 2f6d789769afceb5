// Differential fuzzing of the data line scanners against the standard scanner.
// scan_point_line must give sscanf's "(%f %f %f) (%f %f) (%f %f)" result
// field for field, bit for bit, and the same count, on every line whose
// numbers have the data files' number form (optional sign, digits with an
// optional point, optional exponent; no infinities, NaNs or hexadecimal
// reals). Half of the inputs are built in that form from the fuzz bytes
// (numbers of up to 300 digits, exponents up to 9999, any white space,
// lines cut anywhere); the other half are raw bytes, compared when they hold
// none of the letters of those other forms and otherwise only run.
// scan_code_line must give sscanf's "%49s %49s" result on any line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "datafiles/intersection_points.h"
#include "datafiles/line_scanner.h"
#include "datafiles/subdivision.h"
#include "fuzz_support.h"
#include "support/sentinel_record.h"

namespace {

using testing_support::sentinel_record;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void append_space(std::string& out, Bytes& in) {
    static const char kSpaces[] = " \t\r\n\v\f";
    const uint8_t b = in.next();
    const int n = b < 128 ? 1 : b % 4;
    for (int i = 0; i < n; ++i) out.push_back(kSpaces[in.next() % 6]);
}

void append_digits(std::string& out, Bytes& in, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + in.next() % 10));
}

// A count of digits: mostly short, sometimes hundreds.
int digit_count(Bytes& in) {
    const uint8_t b = in.next();
    if (b < 200) return b % 8;
    if (b < 250) return b % 40;
    return 100 + in.next() % 201;
}

// One real of the number form: sign, digits, point, digits, exponent.
void append_number(std::string& out, Bytes& in) {
    const uint8_t shape = in.next();
    if (shape % 3 == 1) out.push_back('-');
    if (shape % 3 == 2) out.push_back('+');
    int whole = digit_count(in);
    int fraction = (shape & 8) ? digit_count(in) : 0;
    if (whole + fraction == 0) whole = 1;
    append_digits(out, in, whole);
    if (shape & 8) out.push_back('.');
    append_digits(out, in, fraction);
    if (shape & 16) {
        out.push_back((shape & 32) ? 'E' : 'e');
        const uint8_t sign = in.next();
        if (sign % 3 == 1) out.push_back('-');
        if (sign % 3 == 2) out.push_back('+');
        const uint8_t kind = in.next();
        if (kind < 32) out += "999";
        else append_digits(out, in, 1 + kind % 4);
    }
}

// Bytes that may replace one of a built line without leaving the number form.
constexpr char kStray[] = "0123456789+-.eE ()\t\n,;a_";

// A data line of the number form, sometimes cut short or with one stray byte.
std::string build_point_line(Bytes& in) {
    std::string out;
    static const int kGroup[3] = {3, 2, 2};
    for (int g = 0; g < 3; ++g) {
        if (g > 0) append_space(out, in);
        out.push_back('(');
        for (int i = 0; i < kGroup[g]; ++i) {
            append_space(out, in);
            append_number(out, in);
        }
        if (in.next() < 16) append_space(out, in);  // white space before ")" stops the scan
        out.push_back(')');
    }
    const uint8_t tail = in.next();
    if (tail < 64 && !out.empty()) out.resize(in.next() * out.size() / 256);
    else if (tail < 96 && !out.empty()) out[in.next() * out.size() / 256] = kStray[in.next() % (sizeof kStray - 1)];
    return out;
}

bool has_other_number_forms(const std::string& line) {
    for (char c : line)
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N' || c == 'x' || c == 'X') return true;
    return false;
}

void compare_point_scans(const std::string& line) {
    IntersectionPoint fast = sentinel_record();
    IntersectionPoint standard = sentinel_record();
    const int got = scan_point_line(line.c_str(), fast);
    const int expected = std::sscanf(line.c_str(), "(%f %f %f) (%f %f) (%f %f)", &standard.x, &standard.y,
                                     &standard.z, &standard.uF, &standard.vF, &standard.uG, &standard.vG);
    FUZZ_CHECK(got == expected, "scan_point_line gave %d fields, sscanf %d, for \"%s\"", got, expected,
               line.c_str());
    FUZZ_CHECK(std::memcmp(&fast, &standard, sizeof fast) == 0,
               "fields differ: fast x=%a y=%a z=%a uF=%a vF=%a uG=%a vG=%a, standard x=%a y=%a z=%a uF=%a vF=%a "
               "uG=%a vG=%a, for \"%s\"",
               fast.x, fast.y, fast.z, fast.uF, fast.vF, fast.uG, fast.vG, standard.x, standard.y, standard.z,
               standard.uF, standard.vF, standard.uG, standard.vG, line.c_str());
}

void compare_code_scans(const std::string& line) {
    char fast_f[kCellCodeSize] = "F", fast_g[kCellCodeSize] = "G";
    char std_f[kCellCodeSize] = "F", std_g[kCellCodeSize] = "G";
    const int got = scan_code_line(line.c_str(), fast_f, fast_g);
    const int expected = std::sscanf(line.c_str(), "%49s %49s", std_f, std_g);
    FUZZ_CHECK(got == expected, "scan_code_line gave %d fields, sscanf %d, for \"%s\"", got, expected, line.c_str());
    FUZZ_CHECK(std::strcmp(fast_f, std_f) == 0 && std::strcmp(fast_g, std_g) == 0,
               "codes \"%s\" \"%s\", sscanf \"%s\" \"%s\"", fast_f, fast_g, std_f, std_g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string line;
    if (data[0] & 1) {
        Bytes in(data + 1, size - 1);
        line = build_point_line(in);
        const size_t nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);
        compare_point_scans(line);
        return 0;
    }
    line.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    if (has_other_number_forms(line)) {
        IntersectionPoint p = sentinel_record();
        scan_point_line(line.c_str(), p);
    } else {
        compare_point_scans(line);
    }
    compare_code_scans(line);
    return 0;
}
