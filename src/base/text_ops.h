// Small operations on zero-terminated texts. Positions are counted from 0;
// -1 means not found.
#pragma once
#include <cstdint>

// -1 when a and b agree over their first n characters (letter case ignored),
// or agree and end together before n; otherwise the position of the first difference.
int16_t compare_prefix_nocase(const char* a, const char* b, int16_t n);
int16_t find_first_char(char c, const char* text);
int16_t find_last_char(char c, const char* text);
// Keeps positions start..end (clamped) at the front of text; nullptr, text unchanged, when start > end.
char* keep_substring(char* text, int16_t start, int16_t end);
char* remove_char_all(char* text, char c);
// True when text ends in suffix, letter case ignored (ASCII letters only).
bool ends_with_nocase(const char* text, const char* suffix);
