// The sample files in examples/: every listed point passes the program's
// check, the subdivision file is made of code lines whose cell pairs cover
// the listed points, and every setting line of encontro.cfg names a key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/config_reader.h"
#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "datafiles/subdivision.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<std::string> read_lines(const std::string& name) {
    std::ifstream in(std::string(ENCONTRO_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct SamplePoint {
    float f[7];
};

std::vector<SamplePoint> sample_points() {
    std::vector<SamplePoint> points;
    const std::vector<std::string> lines = read_lines("dados.txt");
    for (size_t i = 1; i < lines.size(); ++i) {
        SamplePoint p;
        if (std::sscanf(lines[i].c_str(), "(%f %f %f) (%f %f) (%f %f)", &p.f[0], &p.f[1], &p.f[2], &p.f[3],
                        &p.f[4], &p.f[5], &p.f[6]) == 7)
            points.push_back(p);
    }
    return points;
}

// The code of the cell at the given depth that holds (u, v); a point on a
// dividing line belongs to the upper or right quarter.
std::string cell_code(double u, double v, DomainRange range, size_t depth) {
    std::string code;
    while (code.size() < depth) {
        const double mu = (range.umin + range.umax) / 2, mv = (range.vmin + range.vmax) / 2;
        const int16_t q = v >= mv ? (u < mu ? 1 : 2) : (u < mu ? 3 : 4);
        code += static_cast<char>('0' + q);
        range = select_quadrant(range, q);
    }
    return code;
}

TEST(SampleData, EveryPointPassesTheCheck) {
    const std::vector<std::string> lines = read_lines("dados.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("(ponto inter", 0), 0u);
    for (const std::string& line : lines) EXPECT_LT(line.size() + 1, 200u);  // one read of the program
    const std::vector<SamplePoint> points = sample_points();
    EXPECT_EQ(points.size() + 1, lines.size());  // every line after the header is a point
    EXPECT_GE(points.size(), 1000u);
    EXPECT_LE(points.size(), 10000u);
    int failed = 0;
    for (const SamplePoint& p : points)
        failed += !check_intersection_point(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], p.f[6]);
    EXPECT_EQ(failed, 0);
}

TEST(SampleData, SubdivisionLinesAreCodeLines) {
    const std::vector<std::string> lines = read_lines("subdiv.txt");
    EXPECT_GE(lines.size(), 100u);
    EXPECT_LE(lines.size(), 5000u);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_LT(line.size() + 1, 100u);  // one read of the program
        ASSERT_TRUE(line[0] >= '1' && line[0] <= '4');
        char code_f[kCellCodeSize], code_g[kCellCodeSize];
        float size = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%49s %49s [%f]", code_f, code_g, &size), 3);
        EXPECT_EQ(std::strspn(code_f, "1234"), std::strlen(code_f));
        EXPECT_EQ(std::strspn(code_g, "1234"), std::strlen(code_g));
        EXPECT_EQ(std::strlen(code_f), std::strlen(code_g));
        EXPECT_FLOAT_EQ(size, std::ldexp(1.0f, -static_cast<int>(std::strlen(code_f))));
    }
}

// The cells that hold a true intersection point meet, so their pair is listed.
TEST(SampleData, SubdivisionCoversEveryPoint) {
    std::set<std::pair<std::string, std::string>> pairs;
    size_t depth = 0;
    for (const std::string& line : read_lines("subdiv.txt")) {
        char code_f[kCellCodeSize], code_g[kCellCodeSize];
        if (scan_code_line(line.c_str(), code_f, code_g) < 2) continue;
        pairs.insert({code_f, code_g});
        depth = std::strlen(code_f);
    }
    ASSERT_GT(depth, 0u);
    const DomainRange range_f{-kPi, kPi, -kPi, kPi}, range_g{-6, 6, -6, 6};
    int inside_g = 0, missing = 0;
    for (const SamplePoint& p : sample_points()) {
        if (std::fabs(p.f[5]) >= 6 || std::fabs(p.f[6]) >= 6) continue;
        ++inside_g;
        missing += !pairs.count({cell_code(p.f[3], p.f[4], range_f, depth), cell_code(p.f[5], p.f[6], range_g, depth)});
    }
    EXPECT_GT(inside_g, 1000);
    EXPECT_EQ(missing, 0);
}

// Each setting line of the example sets a field: applied alone to a record
// whose every byte differs from what the line stores, it changes the record.
TEST(SampleData, EveryConfigLineNamesAKey) {
    int settings_lines = 0;
    for (std::string line : read_lines("encontro.cfg")) {
        const size_t comment = line.find(';');
        const std::string setting = line.substr(0, comment);
        if (setting.find_first_not_of(" \t\r") == std::string::npos) continue;
        ++settings_lines;
        SCOPED_TRACE(line);
        std::memset(static_cast<void*>(&settings), 0x5A, sizeof settings);
        unsigned char before[sizeof settings];
        std::memcpy(before, &settings, sizeof settings);
        line += "\n";
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        parse_config_line(text.data());
        EXPECT_NE(std::memcmp(before, &settings, sizeof settings), 0);
    }
    EXPECT_GT(settings_lines, 20);
    settings = Settings{};
}

TEST(SampleData, ConfigTurnsOnAxesAndSubdivision) {
    settings = Settings{};
    ASSERT_EQ(read_config_file((std::string(ENCONTRO_SOURCE_DIR) + "/examples/encontro.cfg").c_str()), 1);
    EXPECT_EQ(settings.x_subdiv, 1);
    EXPECT_EQ(settings.eixos, 1);
    EXPECT_EQ(settings.tam, 30);
    EXPECT_EQ(settings.xcentro, 399);
    EXPECT_EQ(settings.d_domg, 400);
    EXPECT_EQ(settings.uminf, -kPi);
    EXPECT_EQ(std::strncmp(settings.mens_dom_f, "Dominio_de_F", 12), 0);
    settings = Settings{};
}

}  // namespace
