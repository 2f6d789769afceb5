// Shows a byte string in test messages: printable ASCII as it is, other bytes as \xNN.
#pragma once
#include <cstdio>
#include <string>

namespace testing_support {

inline std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace testing_support
