// Fuzzes read_config_file with a whole file of any bytes. The settings it
// leaves must equal those of a plain reading of the same file: 199-character
// pieces read with fgets, each handed to parse_config_line in file order.
// Every text setting stays terminated inside its 30 bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/config_reader.h"
#include "config_model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_file("config");
    fuzz::write_file(name, data, size);

    settings = Settings{};
    const int16_t result = read_config_file(name.c_str());
    FUZZ_CHECK(result == 1, "read_config_file returned %d for a readable file", result);
    FUZZ_CHECK(fuzz::texts_terminated(settings), "a text setting lost its terminator");
    const Settings read = settings;

    settings = Settings{};
    FILE* f = std::fopen(name.c_str(), "rb");
    FUZZ_CHECK(f != nullptr, "cannot reopen the scratch file");
    char line[200];
    while (std::fgets(line, sizeof line, f)) parse_config_line(line);
    std::fclose(f);

    const char* difference = fuzz::first_difference(read, settings);
    FUZZ_CHECK(difference == nullptr, "field %s differs from the line-by-line reading", difference);

    settings = Settings{};
    FUZZ_CHECK(read_config_file("/nonexistent/encontro.cfg") == 0, "a missing file was read");
    FUZZ_CHECK(fuzz::first_difference(settings, Settings{}) == nullptr, "a missing file changed the settings");
    return 0;
}
