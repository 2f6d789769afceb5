// Reading reals out of a text line exactly as the standard formatted-input
// scanner does for a "%f" conversion, for the number form this system reads:
// optional sign, digits with an optional decimal point, optional exponent.
// Infinities, NaNs and hexadecimal reals are not part of that form and never
// convert. Each value is rounded once, directly to single precision.
#pragma once
#include <cstddef>

// Characters in one piece of a line at most: the pieces that fgets with a
// 200-byte buffer gives.
constexpr size_t kLinePieceMax = 199;

// Result of one directive, counted as the standard scanner counts them.
constexpr int kFieldConverted = 1;   // the field was read and stored
constexpr int kFieldMismatch = 0;    // the text there does not fit
constexpr int kFieldInputEnd = -1;   // the text ended before the field began

// True for the bytes that the standard scanner treats as white space
// (blank, \t, \n, \v, \f, \r).
inline bool is_scan_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Moves p past any white space.
inline void skip_scan_space(const char*& p) {
    while (is_scan_space(*p)) ++p;
}

// One "%f": skips white space, reads the longest prefix of a real, stores it in
// out and moves p past it. Returns kFieldConverted, kFieldMismatch (out
// untouched) or kFieldInputEnd (only white space was left; out untouched).
// The text must be zero-terminated; nothing past the terminator is read.
int scan_float_field(const char*& p, float& out);

// One literal character of a format, after optional white space when
// skip_space is set (a blank before it in the format): kFieldConverted when it
// matches (p moves past it), kFieldMismatch when another character stands there,
// kFieldInputEnd when the text ends first.
inline int scan_literal(const char*& p, char literal, bool skip_space) {
    if (skip_space) skip_scan_space(p);
    if (*p == '\0') return kFieldInputEnd;
    if (*p != literal) return kFieldMismatch;
    ++p;
    return kFieldConverted;
}

// One data line's fields, single precision as the scanner stores them.
struct IntersectionPoint {
    float x, y, z;  // the point in space
    float uF, vF;   // its parameters on F
    float uG, vG;   // its parameters on G
};

// Scans "(%f %f %f) (%f %f) (%f %f)" as the standard scanner does, writing only the
// fields it converts, in order; returns their count, or -1 when the line ends
// before the first field (the standard scanner's EOF).
int scan_point_line(const char* line, IntersectionPoint& point);

// Bytes from a line's start that scan_common_point_line may read: all of them
// must be readable (they need not belong to the line).
constexpr size_t kCommonLineReadable = kLinePieceMax + 16;

// The common shape of a data line, scanned in one pass that also finds the
// line's end: "(a b c) (d e) (f g)", one blank between the numbers, each an
// optional '-', 1 to 7 digits and optionally '.' and at most 7 digits, then
// anything up to a '\n' within the first kLinePieceMax bytes. For such a line
// it stores the seven values scan_point_line gives for the piece that ends at
// that '\n' and returns the piece's length; for any other (including one whose
// piece would end elsewhere) it returns 0 and writes nothing. The bytes need
// no terminator: a '\0' is not part of the shape.
size_t scan_common_point_line(const char* line, IntersectionPoint& point);
