// Bytes from files and names as they may be shown in a message on a terminal.
#pragma once
#include <string>
#include <string_view>

// The bytes with every one outside 0x20-0x7E written as \xHH and a backslash
// as \\, so that no byte of a file (0x9B is a terminal's control sequence
// introducer) reaches the terminal raw and the text shown is unambiguous.
std::string shown_text(std::string_view bytes);
