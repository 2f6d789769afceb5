#include "driver/program_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct NameCase {
    const char* path;
    const char* base;      // the path reduced in place
    const char* usage;     // out with an empty extension
    const char* config;    // out with "cfg"
};

// Runs make_program_file_name on a copy of path; returns out, and the reduced path in reduced.
std::string make_name(const std::string& path, const char* extension, std::string* reduced = nullptr) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    char out[kFileNameSize + 8];
    std::memset(out, '#', sizeof out);
    make_program_file_name(buffer.data(), extension, out);
    // Nothing is written past the 100-byte buffer.
    for (size_t i = kFileNameSize; i < sizeof out; ++i) EXPECT_EQ(out[i], '#') << path;
    if (reduced) *reduced = buffer.data();
    return out;
}

TEST(MakeProgramFileName, BaseNameAndConfigurationName) {
    const NameCase cases[] = {
        {"/opt/a.b/NAME.V2.EXE", "NAME", "NAME", "NAME.cfg"},   // directories go first, then the first "."
        {"/opt/a.b/NAME.EXE", "NAME", "NAME", "NAME.cfg"},
        {"/opt/tools/.X", ".X", ".X", ".X.cfg"},               // a leading "." is kept
        {"NAME.EXE", "NAME", "NAME", "NAME.cfg"},
        {"/opt/tools/NAME", "NAME", "NAME", "NAME.cfg"},
        {"./encontro", "encontro", "encontro", "encontro.cfg"},
        {"build/encontro", "encontro", "encontro", "encontro.cfg"},
        {"encontro", "encontro", "encontro", "encontro.cfg"},
        {"Encontro.Exe", "Encontro", "Encontro", "Encontro.cfg"},  // case kept, extension as given
        {"/opt/tools/", "", "", ".cfg"},                        // trailing separator: empty name
        {"/", "", "", ".cfg"},
        {"", "", "", ".cfg"},
        {"C:\\TOOLS\\NAME.EXE", "C:\\TOOLS\\NAME", "C:\\TOOLS\\NAME", "C:\\TOOLS\\NAME.cfg"},  // '\' is no separator here
        {"/opt/x/..", "..", "..", "...cfg"},                    // a "." at 0 keeps the name whole
        {"/opt/x/a..b", "a", "a", "a.cfg"},
    };
    for (const auto& c : cases) {
        std::string reduced;
        EXPECT_EQ(make_name(c.path, "", &reduced), c.usage) << c.path;
        EXPECT_EQ(reduced, c.base) << c.path;
        EXPECT_EQ(make_name(c.path, "cfg"), c.config) << c.path;
    }
}

TEST(MakeProgramFileName, ReducingTwiceGivesTheSameName) {
    char path[] = "/opt/tools/.X";
    char out[kFileNameSize];
    make_program_file_name(path, "", out);
    make_program_file_name(path, "cfg", out);
    EXPECT_STREQ(out, ".X.cfg");
}

TEST(MakeProgramFileName, OverlongNamesAreCutToFitKeepingTheExtension) {
    const std::string name95(95, 'n');
    const std::string name96(96, 'n');
    const std::string name150(150, 'n');
    // 95 + ".cfg" is 99 characters: fits whole.
    EXPECT_EQ(make_name("/opt/" + name95 + ".EXE", "cfg"), name95 + ".cfg");
    // One more: the base name is cut so that ".cfg" stays whole.
    EXPECT_EQ(make_name("/opt/" + name96 + ".EXE", "cfg"), name95 + ".cfg");
    EXPECT_EQ(make_name("/opt/" + name150, "cfg"), name95 + ".cfg");
    // Without an extension the name is cut to 99 characters.
    EXPECT_EQ(make_name("/opt/" + name150, ""), std::string(99, 'n'));
    EXPECT_EQ(make_name(std::string(99, 'n'), ""), std::string(99, 'n'));
    // The path itself keeps the whole base name.
    std::string reduced;
    make_name("/opt/" + name150 + ".EXE", "cfg", &reduced);
    EXPECT_EQ(reduced, name150);
}

TEST(MakeProgramFileName, ExtensionThatLeavesNoRoomGivesAnEmptyName) {
    EXPECT_EQ(make_name("NAME", std::string(97, 'e').c_str()), "N." + std::string(97, 'e'));
    EXPECT_EQ(make_name("NAME", std::string(98, 'e').c_str()), "");
}

TEST(MakeProgramFileName, PathsBeyond16BitPositionsStayExact) {
    // Directory parts far longer than 32767 characters: the base name is still found.
    const std::string deep = "/" + std::string(40000, 'd') + "/" + std::string(20000, 'e') + "/NAME.EXE";
    EXPECT_EQ(make_name(deep, "cfg"), "NAME.cfg");
    EXPECT_EQ(make_name(deep, ""), "NAME");
    // A base name that long is cut like any over-long name.
    const std::string huge = "/opt/" + std::string(50000, 'h') + ".EXE";
    EXPECT_EQ(make_name(huge, "cfg"), std::string(95, 'h') + ".cfg");
    // The separator just before the last 32767 characters.
    const std::string edge = std::string(100, 'p') + "/" + std::string(32767, 'q');
    EXPECT_EQ(make_name(edge, ""), std::string(99, 'q'));
}

}  // namespace
