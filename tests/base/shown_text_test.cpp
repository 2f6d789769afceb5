// Bytes shown in messages: printable ASCII as it is, everything else escaped.
#include <gtest/gtest.h>

#include <string>

#include "base/shown_text.h"

namespace {

TEST(ShownText, EscapesEveryByteOutsidePrintableAscii) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"move 1 2", "move 1 2"},
        {" ~", " ~"},                                   // the ends of the printable range stay
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1f\x7f", "\\x1f\\x7f"},                      // just outside the range
        {"\x9b[2J", "\\x9b[2J"},                         // a terminal's control sequence introducer
        {"\x80\xff", "\\x80\\xff"},
        {"\t\r\n\x1b", "\\x09\\x0d\\x0a\\x1b"},
        {"\\x41", "\\\\x41"},                            // a backslash is doubled, so nothing reads as an escape
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},                // UTF-8 bytes too
    };
    for (const Case& c : cases) EXPECT_EQ(shown_text(c.bytes), c.shown) << c.shown;
}

}  // namespace
