// Fuzzes parse_config_line with one line of any bytes and checks the settings
// it leaves against an independent model of the line format: at most the one
// field that the key selects changes, to the value the format gives (integers
// the low 16 bits of the exact number, reals only of the plain decimal form),
// and every text field stays terminated inside its 30 bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config_model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The line as a caller hands it: zero-terminated in a buffer of exactly
    // its length, so that reading or writing past it shows under AddressSanitizer.
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    const std::string cleaned = fuzz::clean_line(line.data());

    settings = Settings{};
    const Settings start = settings;
    const int16_t result = parse_config_line(line.data());
    FUZZ_CHECK(result == 1, "parse_config_line returned %d", result);
    FUZZ_CHECK(fuzz::texts_terminated(settings), "a text setting lost its terminator");

    // The reader's documented choices: a cleaned line longer than the
    // 79-character working copies is skipped whole; a text value longer than
    // 29 characters is cut to its first 29.
    Settings expected = start;
    if (cleaned.size() <= 79) fuzz::model_apply(expected, cleaned, true);
    const char* difference = fuzz::first_difference(settings, expected);
    FUZZ_CHECK(difference == nullptr, "field %s differs from the model for cleaned line \"%s\"", difference,
               cleaned.c_str());
    return 0;
}
