// Small operations on zero-terminated texts, used by the configuration reader,
// the program driver and the intersection point reader. Positions are 16-bit,
// counted from 0. These texts are short (line and name buffers of 80 to 200
// bytes); a text longer than 32767 characters is only seen as far as a 16-bit
// position reaches, so no position ever wraps around.
#include "base/text_ops.h"

#include <cstring>

namespace {

constexpr int kMaxPosition = INT16_MAX;

// Length of text, but never more than the largest 16-bit position.
int16_t bounded_length(const char* text) {
    return static_cast<int16_t>(strnlen(text, kMaxPosition));
}

// Turns the letters a to z into A to Z; every other character stays as it is.
char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Compares a and b over at most n characters, letter case ignored.
int16_t compare_prefix_nocase(const char* a, const char* b, int16_t n) {
    int16_t i = 0;
    while (i < n && a[i] != '\0' && b[i] != '\0' && upper_ascii(a[i]) == upper_ascii(b[i])) ++i;
    if (i == n) return -1;
    if (a[i] == '\0' && b[i] == '\0') return -1;
    return i;
}

// First position holding c, looking from 0 up to the terminating zero (so a
// search for the zero itself finds the text's end), or -1.
int16_t find_first_char(char c, const char* text) {
    for (int i = 0; i <= kMaxPosition; ++i) {
        if (text[i] == c) return static_cast<int16_t>(i);
        if (text[i] == '\0') break;
    }
    return -1;
}

// Last position holding c, looking from the terminating zero down to 0, or -1.
int16_t find_last_char(char c, const char* text) {
    for (int i = bounded_length(text); i >= 0; --i)
        if (text[i] == c) return static_cast<int16_t>(i);
    return -1;
}

// Keeps positions start..end at the front of text, end clamped to the last
// character and start to 0; nullptr, text unchanged, when start > end.
char* keep_substring(char* text, int16_t start, int16_t end) {
    if (start > end) return nullptr;
    if (start < 0) start = 0;
    const int16_t len = bounded_length(text);
    if (end >= len) end = static_cast<int16_t>(len - 1);
    if (start > end) {
        text[0] = '\0';
        return text;
    }
    int16_t to = 0;
    for (int16_t from = start; from <= end; ++from) text[to++] = text[from];
    text[to] = '\0';
    return text;
}

// Removes every occurrence of c from text.
// NOTE: The result is built in place (the write position never passes the
// read position), which gives the same text as building it in a separate
// copy and copying it back, but needs no storage and so cannot fail.
char* remove_char_all(char* text, char c) {
    if (c == '\0') return text;  // the text holds no zero before its end
    char* to = text;
    for (const char* from = text; *from != '\0'; ++from)
        if (*from != c) *to++ = *from;
    *to = '\0';
    return text;
}

bool ends_with_nocase(const char* text, const char* suffix) {
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    if (n < m) return false;
    for (size_t i = 0; i < m; ++i) {
        if (upper_ascii(text[n - m + i]) != upper_ascii(suffix[i])) return false;
    }
    return true;
}
