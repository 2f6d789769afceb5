// The configuration file reader: key=value lines applied to the settings.
// A line is cleaned (comment cut, blanks and tabs removed), split at its first
// "=", and its key looked up in the keyword table by a case-blind prefix
// comparison. No line is ever reported; a line that means nothing is skipped.
#include "config/config_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text_ops.h"
#include "base/numbers.h"
#include "config/settings.h"
#include "platform/system/input_file.h"
#include "platform/system/quit.h"

namespace {

constexpr int kLineBufferSize = 200;  // one read takes at most 199 characters
constexpr int kWorkBufferSize = 80;   // key and value copies: at most 79 characters
constexpr unsigned kLinesPerQuitCheck = 4096;  // reads between two looks at the quit state

enum class ValueKind { integer, real, flag, text };

// One row of the keyword table: the key, how many of its characters a key
// must begin with, and the field it sets.
struct ConfigKeyword {
    const char* keyword;
    int16_t compare_length;
    ValueKind kind;
    int16_t Settings::* integer_field = nullptr;  // integer and flag
    double Settings::* real_field = nullptr;
    char (Settings::* text_field)[kTextFieldSize] = nullptr;
};

constexpr ConfigKeyword integer_row(const char* keyword, int16_t length, int16_t Settings::* field) {
    return {keyword, length, ValueKind::integer, field, nullptr, nullptr};
}
constexpr ConfigKeyword flag_row(const char* keyword, int16_t length, int16_t Settings::* field) {
    return {keyword, length, ValueKind::flag, field, nullptr, nullptr};
}
constexpr ConfigKeyword real_row(const char* keyword, int16_t length, double Settings::* field) {
    return {keyword, length, ValueKind::real, nullptr, field, nullptr};
}
constexpr ConfigKeyword text_row(const char* keyword, int16_t length, char (Settings::* field)[kTextFieldSize]) {
    return {keyword, length, ValueKind::text, nullptr, nullptr, field};
}

// In the order a key is tested. "tam_eixos" comes before "tam", which would
// match it too; "pontilhado" is compared over its first 8 characters only.
constexpr ConfigKeyword kKeywords[] = {
    integer_row("xcentro", 7, &Settings::xcentro),
    integer_row("ycentro", 7, &Settings::ycentro),
    real_row("fi", 2, &Settings::fi),
    real_row("teta", 4, &Settings::teta),
    real_row("uminf", 5, &Settings::uminf),
    real_row("umaxf", 5, &Settings::umaxf),
    real_row("vminf", 5, &Settings::vminf),
    real_row("vmaxf", 5, &Settings::vmaxf),
    real_row("uming", 5, &Settings::uming),
    real_row("umaxg", 5, &Settings::umaxg),
    real_row("vming", 5, &Settings::vming),
    real_row("vmaxg", 5, &Settings::vmaxg),
    text_row("mens_dom_f", 10, &Settings::mens_dom_f),
    text_row("mens_dom_g", 10, &Settings::mens_dom_g),
    flag_row("x_subdiv", 8, &Settings::x_subdiv),
    flag_row("graf_x", 6, &Settings::graf_x),
    flag_row("mouse", 5, &Settings::mouse),
    flag_row("eixos", 5, &Settings::eixos),
    flag_row("pontilhado", 8, &Settings::pontilhado),
    integer_row("d_domf", 6, &Settings::d_domf),
    integer_row("c_domf", 6, &Settings::c_domf),
    integer_row("b_domf", 6, &Settings::b_domf),
    integer_row("a_domf", 6, &Settings::a_domf),
    integer_row("d_domg", 6, &Settings::d_domg),
    integer_row("c_domg", 6, &Settings::c_domg),
    integer_row("b_domg", 6, &Settings::b_domg),
    integer_row("a_domg", 6, &Settings::a_domg),
    integer_row("cor_domg", 8, &Settings::cor_domg),
    integer_row("cor_domf", 8, &Settings::cor_domf),
    integer_row("cor_moldg", 9, &Settings::cor_moldg),
    integer_row("cor_moldf", 9, &Settings::cor_moldf),
    integer_row("cor_inter", 9, &Settings::cor_inter),
    integer_row("cor_eixos", 9, &Settings::cor_eixos),
    integer_row("tam_eixos", 9, &Settings::tam_eixos),
    integer_row("cor_graf1", 9, &Settings::cor_graf1),
    integer_row("cor_graf2", 9, &Settings::cor_graf2),
    integer_row("tam", 3, &Settings::tam),
    integer_row("cor_fundo", 9, &Settings::cor_fundo),
    integer_row("nuf", 3, &Settings::nuf),
    integer_row("nug", 3, &Settings::nug),
    integer_row("nvf", 3, &Settings::nvf),
    integer_row("nvg", 3, &Settings::nvg),
    integer_row("corx3d", 6, &Settings::corx3d),
    integer_row("xcor", 4, &Settings::xcor),
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal integer as strtol does (leading white space, optional sign,
// digits up to the first non-digit; no digits gives 0) and keeps its low 16
// bits. The digits are accumulated modulo 2^16, so a digit string of any
// length gives exactly the low 16 bits of its value and nothing can overflow.
int16_t read_integer(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    uint16_t value = 0;
    for (; is_digit(*text); ++text) value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    if (negative) value = static_cast<uint16_t>(0u - value);
    return wrap16(value);
}

// Reads a decimal real: leading white space, optional sign, digits with an
// optional decimal point (at least one digit), optional exponent of "e" or
// "E", optional sign and digits. Reading stops at the first character that
// does not fit; no number gives 0.
// NOTE: strtod alone would also take "inf", "nan" and hexadecimal forms,
// which are no numbers here; so the plain decimal prefix is found first and
// only that prefix is converted. A number beyond the range of a double (such
// as 1e999) is stored as the infinity of its sign, one too small as 0 or a
// subnormal, as strtod rounds it; the drawing copes with infinite values (no
// wire-frame for an infinite bound, no pixel for an infinite position).
double read_real(const char* text) {
    while (is_space(*text)) ++text;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; is_digit(*p); ++p) ++digits;
    if (*p == '.') {
        ++p;
        for (; is_digit(*p); ++p) ++digits;
    }
    if (digits == 0) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (is_digit(*q)) {
            while (is_digit(*q)) ++q;
            p = q;
        }
    }
    char number[kWorkBufferSize];
    const size_t length = static_cast<size_t>(p - text);
    if (length >= sizeof number) return 0.0;  // cannot happen: values hold at most 79 characters
    std::memcpy(number, text, length);
    number[length] = '\0';
    return std::strtod(number, nullptr);
}

// Stores a value into the row's field by the row's kind.
void store_value(const ConfigKeyword& row, const char* value) {
    switch (row.kind) {
    case ValueKind::integer:
        settings.*row.integer_field = read_integer(value);
        break;
    case ValueKind::real:
        settings.*row.real_field = read_real(value);
        break;
    case ValueKind::flag:
        // Only the first character counts; anything else leaves the flag alone.
        if (value[0] == 'S' || value[0] == 's' || value[0] == '1') settings.*row.integer_field = 1;
        else if (value[0] == 'N' || value[0] == 'n' || value[0] == '0') settings.*row.integer_field = 0;
        break;
    case ValueKind::text:
        // A value that does not fit the 30-byte field is cut to its first 29
        // characters: the caption still shows its beginning, and a line end
        // that falls beyond the cut is simply not stored.
        {
            char* field = settings.*row.text_field;
            const size_t length = strnlen(value, kTextFieldSize - 1);
            std::memcpy(field, value, length);
            field[length] = '\0';
        }
        break;
    }
}

}  // namespace

// Opens the file, parses it line by line in reads of at most 199 characters, closes it.
// NOTE: only a regular file is read (anything else could block or never end);
// a read error is reported and ends the run.
int16_t read_config_file(const char* file_name) {
    FILE* file = platform::open_settings_file(file_name);
    if (file == nullptr) return 0;
    char line[kLineBufferSize];
    unsigned lines = 0;
    while (std::fgets(line, kLineBufferSize, file) != nullptr) {
        parse_config_line(line);
        if (++lines % kLinesPerQuitCheck == 0) platform::check_quit();
    }
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0) platform::end_on_read_error(file_name, error);
    return 1;
}

// Applies one line to the settings.
int16_t parse_config_line(char* line) {
    const int16_t semicolon = find_first_char(';', line);
    if (semicolon >= 1) keep_substring(line, 0, static_cast<int16_t>(semicolon - 1));
    remove_char_all(line, ' ');
    remove_char_all(line, '\t');
    if (line[0] == '.' || line[0] == '%') return 1;

    // A cleaned line longer than 79 characters does not fit the key and value
    // copies. Such a line is skipped whole: cutting it could store a number or
    // caption that the line does not say (a cut digit string is another value).
    const size_t length = std::strlen(line);
    if (length >= kWorkBufferSize) return 1;
    char key[kWorkBufferSize];
    char value[kWorkBufferSize];
    std::memcpy(key, line, length + 1);
    std::memcpy(value, line, length + 1);

    const int16_t equals = find_first_char('=', line);
    if (equals < 0) return 1;
    // With "=" at position 0 the key stays the whole line and matches nothing.
    keep_substring(key, 0, static_cast<int16_t>(equals - 1));
    keep_substring(value, static_cast<int16_t>(equals + 1), static_cast<int16_t>(length));

    for (const ConfigKeyword& row : kKeywords) {
        if (compare_prefix_nocase(key, row.keyword, row.compare_length) == -1) {
            store_value(row, value);
            break;
        }
    }
    return 1;
}
