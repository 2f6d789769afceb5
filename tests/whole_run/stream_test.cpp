// Whole runs reading the data from pipes: standard input, /dev/stdin, a FIFO
// with a slow writer, process substitution. Each snapshot equals, byte for
// byte, that of a run on a regular file holding the same bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

using namespace testing_support;

namespace {

std::string example_data() { return read_file_bytes(std::string(ENCONTRO_SOURCE_DIR) + "/examples/dados.txt"); }

struct ShellRun {
    int status = -1;
    std::string err;
};

// Runs a bash script in dir with the program's path in $ENCONTRO, headless,
// the snapshot written to dir/shot.png.
ShellRun run_shell(const TempDir& dir, const std::string& script, std::map<std::string, std::string> env = {}) {
    env["ENCONTRO"] = ENCONTRO_BINARY;
    env["ENCONTRO_VIDEO"] = "headless";
    env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    const std::vector<std::string> strings = program_environment(env);
    const std::string err_file = dir.file("stderr.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        if (!freopen(err_file.c_str(), "w", stderr)) _exit(126);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        std::vector<char*> envp;
        for (const std::string& e : strings) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const char* argv[] = {"bash", "-c", script.c_str(), nullptr};
        execve("/bin/bash", const_cast<char**>(argv), envp.data());
        _exit(127);
    }
    ShellRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = read_file_bytes(err_file);
    return run;
}

struct DataCase {
    const char* name;
    std::string (*make)();
};

std::string with_crlf(std::string data) {
    std::string out;
    for (char c : data) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string first_lines(const std::string& data, int lines) {
    size_t at = 0;
    for (int i = 0; i < lines && at != std::string::npos; ++i) at = data.find('\n', at + 1);
    return data.substr(0, at == std::string::npos ? data.size() : at + 1);
}

const DataCase kDataCases[] = {
    {"header_larger_than_64k", [] { return example_data(); }},
    {"no_header", [] { return example_data().substr(example_data().find('\n') + 1); }},
    {"crlf", [] { return with_crlf(example_data()); }},
    {"no_final_line_end", [] {
         std::string d = example_data();
         d.pop_back();
         return d;
     }},
    {"no_header_smaller_than_64k", [] {
         const std::string d = example_data();
         return first_lines(d.substr(d.find('\n') + 1), 300);
     }},
    {"one_line_without_header_or_end", [] {
         const std::string d = example_data();
         std::string line = first_lines(d.substr(d.find('\n') + 1), 1);
         line.pop_back();
         return line;
     }},
};

// The ways a pipe can be named; each reads data.txt through one.
struct PipeCase {
    const char* name;
    const char* script;
};

const PipeCase kPipeCases[] = {
    {"stdin_dash", "cat data.txt | \"$ENCONTRO\" --report-json report.json -"},
    {"dev_stdin", "cat data.txt | \"$ENCONTRO\" --report-json report.json /dev/stdin"},
    {"process_substitution", "\"$ENCONTRO\" --report-json report.json <(cat data.txt)"},
    // Following a pipe reads it to its writer's end: its report is that of the whole file.
    {"stdin_dash_followed", "cat data.txt | \"$ENCONTRO\" --follow --report-json report.json -"},
    // A writer that pauses inside lines: a few bytes, a pause, more, a pause, the rest.
    {"slow_fifo_writer",
     "mkfifo fifo && { { head -c 37 data.txt; sleep 0.2; tail -c +38 data.txt | head -c 70000; sleep 0.3;"
     " tail -c +70038 data.txt; } > fifo & } && \"$ENCONTRO\" --report-json report.json fifo; status=$?; wait;"
     " exit $status"},
};

// The JSON report without its data_file line (the file's name differs).
std::string report_without_name(const std::string& json) {
    std::string out;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"data_file\"") == std::string::npos) out += line + "\n";
    return out;
}

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class PipedData : public ::testing::TestWithParam<std::tuple<DataCase, PipeCase>> {};

TEST_P(PipedData, GivesTheSnapshotOfTheRegularFile) {
    const auto& [data_case, pipe_case] = GetParam();
    TempDir dir;
    dir.write("data.txt", data_case.make());
    const ShellRun regular = run_shell(dir, "\"$ENCONTRO\" --report-json report.json data.txt");
    ASSERT_EQ(regular.status, 0) << regular.err;
    const std::string expected = read_file_bytes(dir.file("shot.png"));
    const std::string expected_report = report_without_name(read_file_bytes(dir.file("report.json")));
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected_report.find("\"points\""), std::string::npos);
    std::remove(dir.file("shot.png").c_str());
    std::remove(dir.file("report.json").c_str());
    const ShellRun piped = run_shell(dir, pipe_case.script);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(read_file_bytes(dir.file("shot.png")) == expected) << "the snapshots differ";
    EXPECT_EQ(report_without_name(read_file_bytes(dir.file("report.json"))), expected_report);
}

INSTANTIATE_TEST_SUITE_P(WholeRun, PipedData,
                         ::testing::Combine(::testing::ValuesIn(kDataCases), ::testing::ValuesIn(kPipeCases)),
                         [](const ::testing::TestParamInfo<PipedData::ParamType>& run) {
                             return std::string(std::get<0>(run.param).name) + "_" + std::get<1>(run.param).name;
                         });

// The points of a pipe are drawn: a run on an empty file draws none, so the
// snapshots differ (the comparison above would hold for two empty pictures).
TEST(PipedDataPoints, ArePlotted) {
    TempDir dir;
    dir.write("data.txt", example_data());
    dir.write("empty.txt", "");
    ASSERT_EQ(run_shell(dir, "\"$ENCONTRO\" empty.txt").status, 0);
    const Image empty = read_png(dir.file("shot.png"));
    ASSERT_EQ(run_shell(dir, "cat data.txt | \"$ENCONTRO\" /dev/stdin").status, 0);
    const Image piped = read_png(dir.file("shot.png"));
    ASSERT_TRUE(empty.ok() && piped.ok());
    EXPECT_GT(histogram(piped)[14], histogram(empty)[14] + 1000);  // cor_inter: the points
}

}  // namespace
