// Fuzzes parse_config_line with one line of any bytes and checks the settings
// it leaves against an independent model of the line format: at most the one
// field that the key selects changes, to the value the format gives, and
// every text field stays terminated inside its 30 bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config_model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The line as a caller hands it: zero-terminated, with room to spare so
    // that an overrun of the line itself shows up under AddressSanitizer.
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    const std::string cleaned = fuzz::clean_line(line.data());

    settings = Settings{};
    const Settings start = settings;
    const int16_t result = parse_config_line(line.data());
    FUZZ_CHECK(result == 1, "parse_config_line returned %d", result);
    FUZZ_CHECK(fuzz::texts_terminated(settings), "a text setting lost its terminator");

    // A cleaned line longer than the 79-character working copies may be
    // skipped or cut; a text value longer than 29 characters may be cut or
    // the line skipped. Each allowed reading is one model outcome.
    std::vector<Settings> allowed;
    for (bool cut_text : {true, false}) {
        Settings expected = start;
        fuzz::model_apply(expected, cleaned, cut_text);
        allowed.push_back(expected);
        if (cleaned.size() > 79) {
            Settings cut = start;
            fuzz::model_apply(cut, cleaned.substr(0, 79), cut_text);
            allowed.push_back(cut);
            allowed.push_back(start);
        }
    }
    bool matched = false;
    const char* difference = nullptr;
    for (const Settings& expected : allowed) {
        const char* d = fuzz::first_difference(settings, expected);
        if (!d) matched = true;
        else if (!difference) difference = d;
    }
    FUZZ_CHECK(matched, "field %s differs from the model for cleaned line \"%s\"", difference, cleaned.c_str());
    return 0;
}
