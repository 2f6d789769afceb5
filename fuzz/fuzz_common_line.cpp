// Differential fuzzing of the one-pass scanner of the common line shape
// against the way every other piece is read: the piece cut at its line end
// (piece_length), terminated and scanned by scan_point_line. On arbitrary
// bytes (the input itself, repeated up to the bytes the scanner may read),
// whenever scan_common_point_line takes a line it must give that piece's
// length, seven fields and their values bit for bit; when it does not, it
// must have written nothing. Half of the inputs are lines built near the
// common shape from the fuzz bytes ("%f"-like numbers of one or two digits
// and six decimals, other digit counts, signs, blanks, line ends, one byte
// changed anywhere), the other half raw bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "datafiles/line_scanner.h"
#include "datafiles/point_pipeline.h"
#include "fuzz_support.h"
#include "support/sentinel_record.h"

namespace {

using testing_support::sentinel_record;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void append_digits(std::string& out, Bytes& in, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + in.next() % 10));
}

// A number mostly as "%f" writes small ones, sometimes of other digit counts.
void append_number(std::string& out, Bytes& in) {
    const uint8_t shape = in.next();
    if (shape % 3 == 1) out.push_back('-');
    if (shape % 29 == 2) out.push_back('+');
    const uint8_t counts = in.next();
    const bool usual = counts < 192;
    append_digits(out, in, usual ? 1 + counts % 2 : counts % 10);
    if (usual || counts % 3 != 0) {
        out.push_back('.');
        append_digits(out, in, usual ? 6 : in.next() % 10);
    }
    if (shape % 37 == 3) out.push_back((shape & 1) ? 'e' : 'E');
}

constexpr char kStray[] = "0123456789+-.eExX ()\t\n\r\v\f,;a";

std::string build_line(Bytes& in) {
    std::string out = "(";
    for (int field = 0; field < 7; ++field) {
        append_number(out, in);
        if (field == 2 || field == 4) out += ") (";
        else if (field == 6) out += ')';
        else out += ' ';
    }
    const uint8_t end = in.next();
    if (end < 100) out += "\r\n";
    else if (end < 200) out += '\n';
    else if (end < 230) out += std::string(end % 200, ' ') + "\n";
    const uint8_t change = in.next();
    if (change < 48) out[in.next() * out.size() / 256] = kStray[in.next() % (sizeof kStray - 1)];
    else if (change < 64) out[in.next() * out.size() / 256] = '\0';
    else if (change < 80) out.resize(in.next() * out.size() / 256);
    return out;
}

void compare(std::string bytes, const uint8_t* data, size_t size) {
    // The bytes after the line are those of the input again, as the next
    // lines of a chunk would be.
    for (size_t i = 0; bytes.size() < kCommonLineReadable; ++i) bytes.push_back(static_cast<char>(data[i % size]));
    // NOTE: a heap block of exactly these bytes: a read past them is caught.
    auto* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    IntersectionPoint common = sentinel_record();
    const size_t length = scan_common_point_line(copy, common);
    if (length == 0) {
        const IntersectionPoint untouched = sentinel_record();
        FUZZ_CHECK(std::memcmp(&common, &untouched, sizeof common) == 0, "fields written for a line not taken");
    } else {
        const size_t piece = piece_length(copy, bytes.size());
        std::string text(copy, piece);
        IntersectionPoint reference = sentinel_record();
        const int fields = scan_point_line(text.c_str(), reference);
        FUZZ_CHECK(length == piece, "length %zu, the piece's %zu", length, piece);
        FUZZ_CHECK(fields == 7, "taken, but the piece gives %d fields", fields);
        FUZZ_CHECK(std::memcmp(&common, &reference, sizeof common) == 0,
                   "fields differ: common x=%a y=%a z=%a uF=%a vF=%a uG=%a vG=%a, piece x=%a y=%a z=%a uF=%a "
                   "vF=%a uG=%a vG=%a",
                   common.x, common.y, common.z, common.uF, common.vF, common.uG, common.vG, reference.x,
                   reference.y, reference.z, reference.uF, reference.vF, reference.uG, reference.vG);
    }
    delete[] copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        Bytes in(data + 1, size - 1);
        compare(build_line(in), data, size);
    } else {
        compare(std::string(reinterpret_cast<const char*>(data + 1), size - 1), data, size);
    }
    return 0;
}
