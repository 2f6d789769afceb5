// Differential fuzzing of the software 80-bit format against the x87's own
// long double: every operation the formulas use, bit for bit, on operands
// made from the fuzz bytes. Each operand is ten bytes of an 80-bit encoding
// made canonical (the integer bit set exactly when the exponent field is not
// 0, NaNs quiet: the only encodings the program makes), or eight bytes of a
// double, as the first byte of the pair chooses.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/soft_extended.h"
#include "fuzz_support.h"

namespace {

using Bytes = fuzz::InputBytes;

SoftExtended operand(Bytes& in, bool as_double) {
    if (as_double) return SoftExtended(std::bit_cast<double>(in.word(8)));
    uint64_t significand = in.word(8);
    const auto sign_exponent = static_cast<uint16_t>(in.word(2));
    const uint16_t field = sign_exponent & soft_extended::kMaxField;
    if (field == 0) {
        significand &= ~soft_extended::kIntegerBit;
    } else {
        significand |= soft_extended::kIntegerBit;
        if (field == soft_extended::kMaxField && (significand << 1) != 0) significand |= soft_extended::kQuietBit;
    }
    return SoftExtended::from_bits(significand, sign_exponent);
}

long double hardware(const SoftExtended& x) { return soft_extended_as_long_double(x); }

bool same(const SoftExtended& soft, long double hard) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &hard, sizeof hard);
    uint64_t significand = 0;
    uint16_t sign_exponent = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&sign_exponent, bytes + sizeof significand, sizeof sign_exponent);
    return soft.significand == significand && soft.sign_exponent == sign_exponent;
}

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    while (!in.done()) {
        const uint8_t kinds = in.next();
        const SoftExtended a = operand(in, kinds & 1), b = operand(in, kinds & 2);
        const long double x = hardware(a), y = hardware(b);
        FUZZ_CHECK(same(a + b, x + y), "sum");
        FUZZ_CHECK(same(a - b, x - y), "difference");
        FUZZ_CHECK(same(a * b, x * y), "product");
        FUZZ_CHECK(same(a / b, x / y), "quotient");
        FUZZ_CHECK((a < b) == (x < y) && (a <= b) == (x <= y) && (a == b) == (x == y) && (a != b) == (x != y),
                   "comparison");
        FUZZ_CHECK(bits(static_cast<double>(a)) == bits(static_cast<double>(x)), "to double");
        FUZZ_CHECK(same(a.truncated(), std::trunc(x)) && same(a.absolute(), std::fabs(x)), "trunc, fabs");
        const double p = static_cast<double>(a), q = static_cast<double>(b);
        FUZZ_CHECK(same(SoftExtended::difference(p, q), static_cast<long double>(p) - static_cast<long double>(q)),
                   "difference of doubles");
    }
    return 0;
}
