// Reading key=value lines of the configuration file into the settings.
#pragma once
#include <cstdint>

// 1 when the file was read to its end, 0 when it cannot be opened or is not a
// regular file (said on standard error); a read error ends the program (status 74).
int16_t read_config_file(const char* file_name);
// Applies one line (line end included) to the settings; modifies the line. Always 1.
int16_t parse_config_line(char* line);
