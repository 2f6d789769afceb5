// Whole runs with every number of threads: the snapshot and the JSON check
// report are the same bytes for one thread, two, seven and the default (one a
// core), on the example, on a million points, and on a file whose lines are
// long or supply only some numbers all through (so every chunk boundary falls
// among them). The report's count of points is pinned against a count of the
// file's pieces made here, so every thread count losing or doubling the same
// chunk does not pass unseen. The picture is the same with and without a report.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

using namespace testing_support;

namespace {

std::string example_data() { return read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"); }

std::vector<std::string> example_lines() {
    std::vector<std::string> lines;
    std::istringstream in(example_data());
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string a_million_points() {
    const std::vector<std::string> lines = example_lines();
    std::string data = "(ponto inter)  (uF vF)  (uG vG)\n";
    data.reserve(75'000'000);
    for (size_t i = 0; i < 1'000'000; ++i) data += lines[i % lines.size()] + "\r\n";
    return data;
}

// Lines of several pieces, lines that supply only (x y z) or five numbers,
// blank lines and text, over about 3 MB, without a header.
std::string long_and_partial_lines() {
    const std::vector<std::string> lines = example_lines();
    std::string data;
    for (size_t i = 0; data.size() < 3'000'000; ++i) {
        const std::string& point = lines[i % lines.size()];
        switch (i % 7) {
        case 0: data += point + "\n"; break;
        case 1: data += point + std::string(150 + i % 300, ' ') + lines[(i + 7) % lines.size()] + "\n"; break;
        case 2: data += point.substr(0, point.find(')') + 1) + "\n"; break;
        case 3: data += point.substr(0, point.rfind('(')) + "\r\n"; break;
        case 4: data += point + std::string(i % 500, '\t') + "\n"; break;
        case 5: data += "\n texto\n"; break;
        case 6: data += point + "\r\n"; break;
        }
    }
    return data;
}

// Points the check counts: one for each piece of at most 199 bytes (line end
// included) of each line after a header.
uint64_t pieces_after_header(const std::string& data) {
    uint64_t pieces = 0;
    size_t start = data.rfind("(ponto inter", 0) == 0 ? data.find('\n') + 1 : 0;
    while (start < data.size()) {
        const size_t end = data.find('\n', start);
        const size_t length = (end == std::string::npos ? data.size() : end + 1) - start;
        pieces += (length + 198) / 199;
        start += length;
    }
    return pieces;
}

struct FileCase {
    const char* name;
    std::string (*make)();
};

const FileCase kFiles[] = {
    {"example", example_data},
    {"a_million_points", a_million_points},
    {"long_and_partial_lines", long_and_partial_lines},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class EveryThreadCount : public ::testing::TestWithParam<FileCase> {};

TEST_P(EveryThreadCount, GivesTheSamePictureAndReport) {
    TempDir dir;
    const std::string data = GetParam().make();
    dir.write("data.txt", data);
    const std::string points = "\"points\": " + std::to_string(pieces_after_header(data)) + ",";
    std::string first_picture, first_report;
    for (const char* threads : {"1", "2", "7", ""}) {
        RunOptions options;
        options.cwd = dir.path();
        options.args = {"--report-json", "report.json", "data.txt"};
        if (*threads != '\0') options.args.insert(options.args.begin(), {"--threads", threads});
        options.env = {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}};
        const RunResult run = run_encontro(options);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::string picture = read_file_bytes(dir.file("shot.png"));
        const std::string report = read_file_bytes(dir.file("report.json"));
        ASSERT_FALSE(picture.empty());
        ASSERT_NE(report.find(points), std::string::npos) << report;
        if (first_picture.empty()) {
            first_picture = picture;
            first_report = report;
            continue;
        }
        EXPECT_TRUE(picture == first_picture) << "threads " << (*threads ? threads : "default");
        EXPECT_EQ(report, first_report) << "threads " << (*threads ? threads : "default");
    }
}

// Without a report the workers prepare the points' pixel writes; with one,
// or with --show-rejected, the drawing thread does, as the report sees each
// point, the failed points' pixels in their places among them. The pictures
// are the same for every thread count, with and without a report.
TEST_P(EveryThreadCount, DrawsTheSamePictureWithAndWithoutAReport) {
    TempDir dir;
    dir.write("data.txt", GetParam().make());
    auto picture = [&dir](std::vector<std::string> args) {
        RunOptions options;
        options.cwd = dir.path();
        options.args = std::move(args);
        options.args.push_back("data.txt");
        options.env = {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}};
        const RunResult run = run_encontro(options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return read_file_bytes(dir.file("shot.png"));
    };
    const std::string plotted = picture({"--threads", "1", "--report-json", "report.json"});
    const std::string rejected = picture({"--threads", "1", "--show-rejected"});
    ASSERT_FALSE(plotted.empty());
    for (const char* threads : {"1", "2", "7", ""}) {
        std::vector<std::string> args;
        if (*threads != '\0') args = {"--threads", threads};
        EXPECT_TRUE(picture(args) == plotted) << "threads " << (*threads ? threads : "default");
        args.push_back("--show-rejected");
        EXPECT_TRUE(picture(args) == rejected) << "--show-rejected, threads " << (*threads ? threads : "default");
    }
}

INSTANTIATE_TEST_SUITE_P(WholeRun, EveryThreadCount, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& file) { return std::string(file.param.name); });

}  // namespace
