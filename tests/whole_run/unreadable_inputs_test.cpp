// Whole runs over inputs that cannot be read as files: a directory as the data
// file; a directory, a FIFO without a writer or an endless device as the
// configuration file, the subdivision file or the input script; read errors
// from the kernel (/proc/self/mem answers every read with EIO) and in the
// middle of a data file (a preloaded read() that fails at a given offset);
// input scripts beyond their bounds, and script messages about raw bytes.
// Each run must end by itself with its documented status and message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// Two points that pass the check, each drawn in both domain windows and in 3D.
const std::string kPointA = "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)\n";
const std::string kPointB = "(5.897232 0.994579 2.252544) (0.167080 0.042529) (5.897232 0.994579)\n";
const std::string kData = "(ponto inter)\n" + kPointA + kPointB;
// A few subdivision cells, so that a subdivision file that is read shows.
const std::string kSubdiv = "1 2\n23 41\n3142 2222\n";

// How a file of a run is made.
enum class Kind { absent, regular, link_to_regular, directory, fifo, dev_zero, eio };

void make_file(const TempDir& dir, const std::string& name, Kind kind, const std::string& content = "") {
    const std::string path = dir.file(name);
    switch (kind) {
    case Kind::absent: break;
    case Kind::regular: dir.write(name, content); break;
    case Kind::link_to_regular:
        dir.write("real-" + name, content);
        ASSERT_EQ(symlink(("real-" + name).c_str(), path.c_str()), 0);
        break;
    case Kind::directory: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
    case Kind::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Kind::dev_zero: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
    // A regular file (as stat says) whose every read fails with EIO.
    case Kind::eio: ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0); break;
    }
}

struct Files {
    Kind data = Kind::regular;
    Kind config = Kind::regular;
    Kind subdiv = Kind::absent;
    std::string config_text = "mouse=N\n";
    Kind script = Kind::absent;
};

struct Outcome {
    RunResult result;
    Image image;
};

constexpr int kTimeoutSeconds = 30;

Outcome run_files(const Files& files) {
    TempDir dir;
    make_file(dir, "dados.txt", files.data, kData);
    make_file(dir, "encontro.cfg", files.config, files.config_text);
    make_file(dir, "subdiv.txt", files.subdiv, kSubdiv);
    make_file(dir, "input.txt", files.script, "key q\n");
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.timeout_seconds = kTimeoutSeconds;
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    if (files.script != Kind::absent) options.env["ENCONTRO_INPUT"] = dir.file("input.txt");
    Outcome outcome;
    outcome.result = run_encontro(options);
    outcome.image = testing_support::read_png(dir.file("shot.png"));
    return outcome;
}

bool same_picture(const Image& a, const Image& b) {
    return a.ok() && b.ok() && a.width == b.width && a.height == b.height && a.index == b.index &&
           a.palette == b.palette;
}

// True when reading /proc/self/mem at its start fails with EIO here, as the
// read-error cases need.
bool kernel_gives_eio() {
    std::FILE* f = std::fopen("/proc/self/mem", "rb");
    if (f == nullptr) return false;
    char byte;
    const bool eio = std::fread(&byte, 1, 1, f) == 0 && std::ferror(f) && errno == EIO;
    std::fclose(f);
    return eio;
}

TEST(UnreadableInputs, DataFileThatIsADirectoryIsRefusedSilently) {
    Outcome run = run_files({.data = Kind::directory});
    EXPECT_EQ(run.result.exit_status, 66);
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.result.out, "");
    EXPECT_FALSE(run.image.ok()) << "graphics started for a directory";
}

struct SettingsInputCase {
    const char* name;
    Files files;
    Files same_as;        // the run whose picture it must give: the file missing
    std::string message;  // on standard error, once
};

void PrintTo(const SettingsInputCase& c, std::ostream* os) { *os << c.name; }

const std::string kSubdivOn = "mouse=N\nx_subdiv=S\n";
const std::string kConfigNotRead = "encontro: encontro.cfg is not a regular file; not read\n";
const std::string kSubdivNotRead = "encontro: subdiv.txt is not a regular file; not read\n";

const SettingsInputCase kSettingsInputCases[] = {
    {"config_directory", {.config = Kind::directory}, {.config = Kind::absent}, kConfigNotRead},
    {"config_fifo_without_writer", {.config = Kind::fifo}, {.config = Kind::absent}, kConfigNotRead},
    {"config_dev_zero", {.config = Kind::dev_zero}, {.config = Kind::absent}, kConfigNotRead},
    {"subdiv_directory",
     {.subdiv = Kind::directory, .config_text = kSubdivOn},
     {.subdiv = Kind::absent, .config_text = kSubdivOn},
     kSubdivNotRead},
    {"subdiv_fifo_without_writer",
     {.subdiv = Kind::fifo, .config_text = kSubdivOn},
     {.subdiv = Kind::absent, .config_text = kSubdivOn},
     kSubdivNotRead},
    {"subdiv_dev_zero",
     {.subdiv = Kind::dev_zero, .config_text = kSubdivOn},
     {.subdiv = Kind::absent, .config_text = kSubdivOn},
     kSubdivNotRead},
};

class SettingsInputs : public ::testing::TestWithParam<SettingsInputCase> {};

// A settings input that is not a regular file is said so once and read as missing.
TEST_P(SettingsInputs, NotRegularIsReportedOnceAndTreatedAsMissing) {
    const SettingsInputCase& c = GetParam();
    Outcome run = run_files(c.files);
    ASSERT_FALSE(run.result.timed_out) << "the run blocked or never ended";
    EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, c.message);
    Outcome missing = run_files(c.same_as);
    ASSERT_EQ(missing.result.exit_status, 0) << missing.result.err;
    EXPECT_TRUE(same_picture(run.image, missing.image)) << "the picture differs from the run without the file";
}

INSTANTIATE_TEST_SUITE_P(WholeRun, SettingsInputs, ::testing::ValuesIn(kSettingsInputCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A regular file, or a link to one, is read: the files the cases above leave
// out change the picture, so their reference runs prove something.
TEST(UnreadableInputs, RegularFilesAndLinksToThemAreRead) {
    const std::string config = "mouse=N\nx_subdiv=S\ncor_fundo=1\n";
    Outcome without = run_files({.config = Kind::absent, .subdiv = Kind::absent});
    for (const Kind kind : {Kind::regular, Kind::link_to_regular}) {
        Outcome with = run_files({.config = kind, .subdiv = kind, .config_text = config});
        ASSERT_EQ(with.result.exit_status, 0) << with.result.err;
        EXPECT_EQ(with.result.err, "");
        Outcome config_only = run_files({.config = kind, .subdiv = Kind::absent, .config_text = config});
        EXPECT_FALSE(same_picture(with.image, config_only.image)) << "the subdivision file was not read";
        EXPECT_FALSE(same_picture(config_only.image, without.image)) << "the configuration file was not read";
    }
}

std::string kind_name(Kind kind) {
    return kind == Kind::directory ? "directory" : kind == Kind::fifo ? "fifo_without_writer" : "dev_zero";
}

void PrintTo(Kind kind, std::ostream* os) { *os << kind_name(kind); }

class InputScriptNotRegular : public ::testing::TestWithParam<Kind> {};

// ENCONTRO_INPUT naming anything but a regular file is a script error.
TEST_P(InputScriptNotRegular, IsAScriptError) {
    Outcome run = run_files({.script = GetParam()});
    ASSERT_FALSE(run.result.timed_out) << "the run blocked or never ended";
    EXPECT_EQ(run.result.exit_status, 2);
    EXPECT_NE(run.result.err.find("encontro: cannot read input script "), std::string::npos) << run.result.err;
    EXPECT_NE(run.result.err.find("input.txt: not a regular file\n"), std::string::npos) << run.result.err;
    EXPECT_FALSE(run.image.ok()) << "a snapshot was written";
}

INSTANTIATE_TEST_SUITE_P(WholeRun, InputScriptNotRegular,
                         ::testing::Values(Kind::directory, Kind::fifo, Kind::dev_zero),
                         [](const auto& param_info) { return kind_name(param_info.param); });

struct ReadErrorCase {
    const char* name;
    Files files;
    std::string message;
    bool snapshot;  // graphics had started: the snapshot is written on the way out
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

const ReadErrorCase kReadErrorCases[] = {
    {"data_file", {.data = Kind::eio}, "encontro: cannot read dados.txt: Input/output error\n", true},
    {"config_file", {.config = Kind::eio}, "encontro: cannot read encontro.cfg: Input/output error\n", false},
    {"subdivision_file",
     {.subdiv = Kind::eio, .config_text = kSubdivOn},
     "encontro: cannot read subdiv.txt: Input/output error\n",
     true},
};

class ReadErrors : public ::testing::TestWithParam<ReadErrorCase> {};

// A read error is reported with the file's name and ends the run with 74.
TEST_P(ReadErrors, AreReportedAndEndTheRunWithStatus74) {
    if (!kernel_gives_eio()) GTEST_SKIP() << "reading /proc/self/mem does not fail with EIO here";
    const ReadErrorCase& c = GetParam();
    Outcome run = run_files(c.files);
    EXPECT_EQ(run.result.exit_status, 74);
    EXPECT_EQ(run.result.err, c.message);
    EXPECT_EQ(run.image.ok(), c.snapshot);
}

INSTANTIATE_TEST_SUITE_P(WholeRun, ReadErrors, ::testing::ValuesIn(kReadErrorCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A data file whose reads fail from a given offset on, beyond its first chunk:
// the points before the error are drawn, then the error ends the run.
struct MidFileCase {
    const char* name;
    std::string first_line;  // the header, or a first data line (then the file is read twice)
};

void PrintTo(const MidFileCase& c, std::ostream* os) { *os << c.name; }

class ReadErrorMidFile : public ::testing::TestWithParam<MidFileCase> {};

TEST_P(ReadErrorMidFile, DrawsWhatWasReadThenEndsWithStatus74) {
    // Point A on every line up to the fault (well beyond one 64 KiB chunk), then point B.
    std::string before = GetParam().first_line;
    while (before.size() < 300000) before += kPointA;
    const std::string after = kPointB + kPointB;
    TempDir dir;
    dir.write("dados.txt", before + after);
    dir.write("prefix.txt", before);
    dir.write("encontro.cfg", "mouse=N\n");
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("fault.png");
    options.env["LD_PRELOAD"] = ENCONTRO_READ_FAULT_LIBRARY;
    options.env["ENCONTRO_TEST_READ_FAULT_FILE"] = dir.file("dados.txt");
    options.env["ENCONTRO_TEST_READ_FAULT_AT"] = std::to_string(before.size());
    // The preloaded library comes before the sanitizers' runtime.
    const char* asan = getenv("ASAN_OPTIONS");
    options.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    RunResult fault = run_encontro(options);
    EXPECT_EQ(fault.exit_status, 74);
    EXPECT_EQ(fault.err, "encontro: cannot read dados.txt: Input/output error\n");

    RunOptions prefix = options;
    prefix.args = {"prefix.txt"};
    prefix.env.erase("LD_PRELOAD");
    prefix.env["ENCONTRO_SNAPSHOT"] = dir.file("prefix.png");
    RunResult whole_prefix = run_encontro(prefix);
    ASSERT_EQ(whole_prefix.exit_status, 0) << whole_prefix.err;
    RunOptions full = prefix;
    full.args = {"dados.txt"};
    full.env["ENCONTRO_SNAPSHOT"] = dir.file("full.png");
    RunResult whole_file = run_encontro(full);
    ASSERT_EQ(whole_file.exit_status, 0) << whole_file.err;

    const Image drawn = testing_support::read_png(dir.file("fault.png"));
    EXPECT_TRUE(same_picture(drawn, testing_support::read_png(dir.file("prefix.png"))))
        << "the points before the error are not what was drawn";
    EXPECT_FALSE(same_picture(drawn, testing_support::read_png(dir.file("full.png"))))
        << "the points after the error were drawn";
}

INSTANTIATE_TEST_SUITE_P(WholeRun, ReadErrorMidFile,
                         ::testing::Values(MidFileCase{"after_a_header", "(ponto inter)\n"},
                                           MidFileCase{"without_a_header", kPointA}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Input scripts at and beyond their bound on polls, and one of a million lines.
struct ScriptBoundCase {
    const char* name;
    int pass_lines;          // lines of "pass 1000000"
    int status;
    std::string message;     // on standard error after the script's name
};

void PrintTo(const ScriptBoundCase& c, std::ostream* os) { *os << c.name; }

class ScriptBounds : public ::testing::TestWithParam<ScriptBoundCase> {};

TEST_P(ScriptBounds, PassesAddUpToAtMostTenMillion) {
    const ScriptBoundCase& c = GetParam();
    std::string script = "buttons 2\n";
    for (int i = 0; i < c.pass_lines; ++i) script += "pass 1000000\n";
    TempDir dir;
    dir.write("dados.txt", kData);
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.timeout_seconds = kTimeoutSeconds;
    options.env["ENCONTRO_SNAPSHOT"] = dir.file("shot.png");
    options.env["ENCONTRO_INPUT"] = dir.write("input.txt", script);
    RunResult result = run_encontro(options);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, c.status) << result.err;
    EXPECT_EQ(result.err, c.message.empty() ? "" : "encontro: " + dir.file("input.txt") + c.message);
}

const ScriptBoundCase kScriptBoundCases[] = {
    {"ten_million_polls", 10, 0, ""},
    {"one_pass_too_many", 11, 2, ":12: more than 10000000 passes in all\n"},
    {"a_million_lines_of_a_million", 1000000, 2, ":12: more than 10000000 passes in all\n"},
};

INSTANTIATE_TEST_SUITE_P(WholeRun, ScriptBounds, ::testing::ValuesIn(kScriptBoundCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Every byte outside 0x20-0x7E of a script line or a script's name is escaped
// in the message, so none reaches the terminal raw.
TEST(ScriptMessages, EscapeEveryByteOutsidePrintableAscii) {
    TempDir dir;
    dir.write("dados.txt", kData);
    const std::string name = "input\xe9\x9b.txt";
    const std::string line = "junk \x9b[2J \x80\xff\x01\x7f\\";
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env["ENCONTRO_INPUT"] = dir.write(name, "pass 1\n" + line + "\n");
    RunResult result = run_encontro(options);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "encontro: " + dir.path() +
                              "/input\\xe9\\x9b.txt:2: cannot understand 'junk \\x9b[2J \\x80\\xff\\x01\\x7f\\\\'\n");
    for (const char c : result.err) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte <= 0x7E)) << "raw byte " << int(byte) << " in the message";
    }
}

}  // namespace
