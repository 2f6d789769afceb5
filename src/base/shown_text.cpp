// Escaping bytes for messages.
#include "base/shown_text.h"

// Escapes a byte string in one pass, each input byte becoming one, two or four characters.
std::string shown_text(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, 0x9B would be negative, and shifting it would index before kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte <= 0x7E) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}
