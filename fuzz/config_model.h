// An independent model of what one configuration line does to the settings,
// written from the file format's rules, for the configuration fuzz targets.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"

namespace fuzz {

enum class Kind { integer, real, flag, text };

struct Field {
    const char* keyword;  // nullptr: a field no key sets
    int16_t compare_length;
    Kind kind;
    size_t offset;
    size_t size;
};

#define FIELD(name, n, kind) {#name, n, Kind::kind, offsetof(Settings, name), sizeof(Settings::name)}

// The keyword table in the order a key is tested against it.
inline const std::vector<Field>& keyword_table() {
    static const std::vector<Field> table = {
        FIELD(xcentro, 7, integer),    FIELD(ycentro, 7, integer),    FIELD(fi, 2, real),
        FIELD(teta, 4, real),          FIELD(uminf, 5, real),         FIELD(umaxf, 5, real),
        FIELD(vminf, 5, real),         FIELD(vmaxf, 5, real),         FIELD(uming, 5, real),
        FIELD(umaxg, 5, real),         FIELD(vming, 5, real),         FIELD(vmaxg, 5, real),
        FIELD(mens_dom_f, 10, text),   FIELD(mens_dom_g, 10, text),   FIELD(x_subdiv, 8, flag),
        FIELD(graf_x, 6, flag),        FIELD(mouse, 5, flag),         FIELD(eixos, 5, flag),
        FIELD(pontilhado, 8, flag),    FIELD(d_domf, 6, integer),     FIELD(c_domf, 6, integer),
        FIELD(b_domf, 6, integer),     FIELD(a_domf, 6, integer),     FIELD(d_domg, 6, integer),
        FIELD(c_domg, 6, integer),     FIELD(b_domg, 6, integer),     FIELD(a_domg, 6, integer),
        FIELD(cor_domg, 8, integer),   FIELD(cor_domf, 8, integer),   FIELD(cor_moldg, 9, integer),
        FIELD(cor_moldf, 9, integer),  FIELD(cor_inter, 9, integer),  FIELD(cor_eixos, 9, integer),
        FIELD(tam_eixos, 9, integer),  FIELD(cor_graf1, 9, integer),  FIELD(cor_graf2, 9, integer),
        FIELD(tam, 3, integer),        FIELD(cor_fundo, 9, integer),  FIELD(nuf, 3, integer),
        FIELD(nug, 3, integer),        FIELD(nvf, 3, integer),        FIELD(nvg, 3, integer),
        FIELD(corx3d, 6, integer),     FIELD(xcor, 4, integer),
    };
    return table;
}

// Every field of the record, the one without a key included.
inline std::vector<Field> all_fields() {
    std::vector<Field> fields = keyword_table();
    fields.push_back({nullptr, 0, Kind::text, offsetof(Settings, subdiv_file), sizeof(Settings::subdiv_file)});
    return fields;
}
#undef FIELD

inline const char* field_name(const Field& f) { return f.keyword ? f.keyword : "subdiv_file"; }

// Texts compare as zero-terminated texts; other fields bit for bit.
inline bool same_field(const Settings& a, const Settings& b, const Field& f) {
    if (f.kind == Kind::text)
        return std::strncmp(reinterpret_cast<const char*>(&a) + f.offset,
                            reinterpret_cast<const char*>(&b) + f.offset, f.size) == 0;
    return std::memcmp(reinterpret_cast<const char*>(&a) + f.offset, reinterpret_cast<const char*>(&b) + f.offset,
                       f.size) == 0;
}

// Name of the first field that differs, or nullptr.
inline const char* first_difference(const Settings& a, const Settings& b) {
    for (const Field& f : all_fields())
        if (!same_field(a, b, f)) return field_name(f);
    return nullptr;
}

// Each text field holds its terminator inside its 30 bytes.
inline bool texts_terminated(const Settings& s) {
    return std::memchr(s.mens_dom_f, 0, sizeof s.mens_dom_f) && std::memchr(s.mens_dom_g, 0, sizeof s.mens_dom_g) &&
           std::memchr(s.subdiv_file, 0, sizeof s.subdiv_file);
}

inline bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Decimal integer: white space, sign, digits; the low 16 bits of the exact number.
inline int16_t model_integer(const char* p) {
    while (is_c_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    if (negative) value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

// Decimal real: white space, sign, digits with an optional point, optional exponent.
// No infinity, NaN or hexadecimal form; 0 when no number begins here.
inline double model_real(const char* p) {
    while (is_c_space(*p)) ++p;
    std::string number;
    if (*p == '+' || *p == '-') number.push_back(*p++);
    size_t digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) number.push_back(*p);
    if (*p == '.') {
        number.push_back(*p++);
        for (; *p >= '0' && *p <= '9'; ++p, ++digits) number.push_back(*p);
    }
    if (digits == 0) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (*q >= '0' && *q <= '9') {
            number.append(p, static_cast<size_t>(q - p));
            for (; *q >= '0' && *q <= '9'; ++q) number.push_back(*q);
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The row a key selects, or nullptr.
inline const Field* match_key(const std::string& key) {
    for (const Field& f : keyword_table()) {
        const size_t n = static_cast<size_t>(f.compare_length);
        if (key.size() < n) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) same = upper(key[i]) == upper(f.keyword[i]);
        if (same) return &f;
    }
    return nullptr;
}

// The line cleaned as the parser cleans it: comment cut, blanks and tabs removed.
inline std::string clean_line(const char* line) {
    std::string text(line);
    const size_t semicolon = text.find(';');
    if (semicolon != std::string::npos && semicolon >= 1) text.resize(semicolon);
    std::string cleaned;
    for (char c : text)
        if (c != ' ' && c != '\t') cleaned.push_back(c);
    return cleaned;
}

// Applies a cleaned line to s as the format says. Text values longer than 29
// characters are cut to 29 when cut_long_text, else the line is skipped.
inline void model_apply(Settings& s, const std::string& cleaned, bool cut_long_text) {
    if (cleaned.empty() || cleaned[0] == '.' || cleaned[0] == '%') return;
    const size_t eq = cleaned.find('=');
    if (eq == std::string::npos || eq == 0) return;
    const std::string key = cleaned.substr(0, eq);
    const std::string value = cleaned.substr(eq + 1);
    const Field* f = match_key(key);
    if (!f) return;
    char* field = reinterpret_cast<char*>(&s) + f->offset;
    switch (f->kind) {
    case Kind::integer: {
        const int16_t v = model_integer(value.c_str());
        std::memcpy(field, &v, sizeof v);
        break;
    }
    case Kind::real: {
        const double v = model_real(value.c_str());
        std::memcpy(field, &v, sizeof v);
        break;
    }
    case Kind::flag: {
        int16_t v;
        std::memcpy(&v, field, sizeof v);
        const char c = value.empty() ? '\0' : value[0];
        if (c == 'S' || c == 's' || c == '1') v = 1;
        if (c == 'N' || c == 'n' || c == '0') v = 0;
        std::memcpy(field, &v, sizeof v);
        break;
    }
    case Kind::text: {
        if (value.size() > static_cast<size_t>(kTextFieldSize - 1) && !cut_long_text) return;
        const size_t n = std::min(value.size(), static_cast<size_t>(kTextFieldSize - 1));
        std::memset(field, 0, f->size);
        std::memcpy(field, value.data(), n);
        break;
    }
    }
}

}  // namespace fuzz
