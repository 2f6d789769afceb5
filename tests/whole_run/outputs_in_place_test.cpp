// Whole runs whose outputs are not plain new files: a character device stays a
// device, a FIFO's reader and a pipe descriptor receive the bytes, a device
// that fails (/dev/full) gives status 1 with the file and the reason; a
// replaced regular file keeps its mode (without set-id bits) and owner; no
// output overwrites an input or another output; a data file that cannot be
// opened is named when options are given; names and rejected text from
// outside reach the terminal escaped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::read_file_bytes;
using testing_support::run_encontro;

// A header, a point on both surfaces and one far from them (rejected).
const std::string kData =
    "(ponto inter)\n"
    "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)\n"
    "(9 9 9) (0.5 0.5) (0.5 0.5)\n";
const std::string kRejectsHeading = "line\treason\tdistance_f\tdistance_g\ttext\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct stat status_of(const std::string& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st;
}

// A run in dir on dados.txt (kData) with args before the data file.
RunResult run_in(const TempDir& dir, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    if (read_file_bytes(dir.file("dados.txt")).empty()) dir.write("dados.txt", kData);
    if (read_file_bytes(dir.file("encontro.cfg")).empty()) dir.write("encontro.cfg", "mouse=N\n");
    RunOptions options;
    options.cwd = dir.path();
    args.push_back("dados.txt");
    options.args = std::move(args);
    options.env = std::move(env);
    return run_encontro(options);
}

// Which output is sent to the device.
enum class Writer { output, snapshot_variable, script_snap, report_json, rejects };

struct WriterCase {
    const char* name;
    Writer writer;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

const WriterCase kWriters[] = {
    {"output", Writer::output},
    {"snapshot_variable", Writer::snapshot_variable},
    {"script_snap", Writer::script_snap},
    {"report_json", Writer::report_json},
    {"rejects", Writer::rejects},
};

// The run that writes one output to target.
RunResult run_writing(const TempDir& dir, Writer writer, const std::string& target) {
    switch (writer) {
    case Writer::output: return run_in(dir, {"-o", target});
    case Writer::snapshot_variable: return run_in(dir, {}, {{"ENCONTRO_SNAPSHOT", target}});
    case Writer::script_snap: return run_in(dir, {}, {{"ENCONTRO_INPUT", dir.write("script.txt", "snap " + target + "\n")}});
    case Writer::report_json: return run_in(dir, {"--report-json", target});
    case Writer::rejects: return run_in(dir, {"--rejects", target});
    }
    return {};
}

const char* what_is_written(Writer writer) {
    switch (writer) {
    case Writer::output:
    case Writer::snapshot_variable:
    case Writer::script_snap: return "snapshot";
    case Writer::report_json: return "report";
    case Writer::rejects: return "rejects";
    }
    return "";
}

class DeviceOutputs : public ::testing::TestWithParam<WriterCase> {};

// Character devices made in the test's own folder (mknod needs root): the
// null device takes the output and stays a device; the full device refuses
// it, and the run says which file and why, with status 1.
TEST_P(DeviceOutputs, StayDevicesAndTheirErrorsAreReported) {
    TempDir dir;
    const std::string null_device = dir.file("null.png");
    const std::string full_device = dir.file("full.png");
    if (::mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full_device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod is not allowed here (it needs root)";
    const Writer writer = GetParam().writer;

    const RunResult to_null = run_writing(dir, writer, null_device);
    EXPECT_EQ(to_null.exit_status, 0) << to_null.err;
    EXPECT_EQ(to_null.err, "");
    EXPECT_TRUE(S_ISCHR(status_of(null_device).st_mode)) << "the device was replaced by a file";

    const RunResult to_full = run_writing(dir, writer, full_device);
    EXPECT_EQ(to_full.exit_status, 1) << to_full.err;
    EXPECT_TRUE(contains(to_full.err, std::string("encontro: cannot write ") + what_is_written(writer) + " " +
                                          full_device + ": No space left on device\n"))
        << to_full.err;
    EXPECT_TRUE(S_ISCHR(status_of(full_device).st_mode)) << "the device was replaced by a file";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(WholeRun, DeviceOutputs, ::testing::ValuesIn(kWriters),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A FIFO's reader receives the rejects, and the FIFO stays a FIFO.
TEST(FifoOutputs, TheReaderReceivesTheRejects) {
    TempDir dir;
    const std::string fifo = dir.file("rejects.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(got));
        ::close(fd);
    });
    const RunResult result = run_in(dir, {"--rejects", fifo});
    reader.join();
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(received.rfind(kRejectsHeading + "3\toff_both\t", 0), 0u) << received;
    EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
}

// A pipe given as /dev/fd/N, and standard output given as /dev/stdout,
// receive the JSON report.
TEST(DescriptorOutputs, APipeDescriptorReceivesTheReport) {
    TempDir dir;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const RunResult through_fd = run_in(dir, {"--report-json", "/dev/fd/" + std::to_string(ends[1])});
    ::close(ends[1]);
    std::string received;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    EXPECT_EQ(through_fd.exit_status, 0) << through_fd.err;
    EXPECT_EQ(received.rfind("{\n  \"data_file\": \"dados.txt\",", 0), 0u) << received;
    EXPECT_TRUE(contains(received, "\"points\": 2,")) << received;

    const RunResult through_stdout = run_in(dir, {"--report-json", "/dev/stdout"});
    EXPECT_EQ(through_stdout.exit_status, 0) << through_stdout.err;
    EXPECT_EQ(through_stdout.out.rfind("{\n  \"data_file\": \"dados.txt\",", 0), 0u) << through_stdout.out;
}

// A replaced file keeps its permission bits but never a set-id bit, and (as
// root, who may give it) its owner and group; a new file gets 0666 less the umask.
TEST(ReplacedOutputs, KeepModeAndOwnerButNoSetIdBits) {
    TempDir dir;
    const std::string report = dir.write("report.json", "old");
    ASSERT_EQ(::chmod(report.c_str(), 06750), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(report.c_str(), 1234, 2345), 0);
    }
    const RunResult replaced = run_in(dir, {"--report-json", "report.json", "--rejects", "new.tsv"});
    EXPECT_EQ(replaced.exit_status, 0) << replaced.err;
    const struct stat st = status_of(report);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
    }
    EXPECT_TRUE(contains(read_file_bytes(report), "\"points\": 2,"));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(status_of(dir.file("new.tsv")).st_mode & 07777, 0666u & ~mask);
}

// A new output is private (0600) until it is whole: the temporary file seen
// while it is written (watched with inotify) is never readable by others,
// and only the finished file gets the mode of a new file.
TEST(ReplacedOutputs, TemporaryFilesArePrivateUntilWhole) {
    TempDir dir;
    std::string data = "(ponto inter)\n";
    for (int i = 0; i < 100000; ++i) data += "(9 9 9) (0.5 0.5) (0.5 0.5)\n";  // every one rejected
    dir.write("dados.txt", data);
    dir.write("encontro.cfg", "mouse=N\n");
    std::vector<mode_t> seen;
    for (int round = 0; round < 10 && seen.empty(); ++round) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
        const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        std::thread watcher([&] {
            alignas(inotify_event) char events[4096];
            for (;;) {
                const ssize_t got = ::read(watch, events, sizeof events);
                if (got <= 0) return;
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (event->len == 0) continue;
                    const std::string name = event->name;
                    if (name == "stop") return;
                    struct stat st {};
                    if (name.rfind(".r.tsv.", 0) == 0 && ::fstatat(folder, name.c_str(), &st, 0) == 0)
                        seen.push_back(st.st_mode & 07777);
                }
            }
        });
        std::remove(dir.file("r.tsv").c_str());
        const RunResult result = run_in(dir, {"--rejects", "r.tsv"});
        dir.write("stop", "");  // ends the watcher
        watcher.join();
        std::remove(dir.file("stop").c_str());
        ::close(folder);
        ::close(watch);
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }
    ASSERT_FALSE(seen.empty()) << "no temporary file was seen in 10 runs";
    for (const mode_t mode : seen) EXPECT_EQ(mode, 0600u);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(status_of(dir.file("r.tsv")).st_mode & 07777, 0666u & ~mask);
}

// The rejects are spooled in TMPDIR: a TMPDIR that does not exist leaves them unwritten.
TEST(RejectsSpool, IsMadeInTmpdir) {
    TempDir dir;
    const RunResult result = run_in(dir, {"--rejects", "r.tsv"}, {{"TMPDIR", dir.file("no-such-folder")}});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "encontro: cannot write rejects r.tsv: no temporary file: No such file or directory\n");
    const RunResult spooled = run_in(dir, {"--rejects", "r.tsv"}, {{"TMPDIR", dir.path()}});
    EXPECT_EQ(spooled.exit_status, 0) << spooled.err;
    EXPECT_EQ(read_file_bytes(dir.file("r.tsv")).rfind(kRejectsHeading + "3\toff_both\t", 0), 0u);
}

// No output overwrites an input of the run or another output: options are
// refused like a bad command line (64), ENCONTRO_SNAPSHOT and a script's snap
// with a message and status 1; nothing is drawn and every file stays.
struct ClashCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // "DIR/" stands for the run's folder
    std::string script;                      // the input script, when not empty
    int status;
    std::string message;  // the first line on standard error
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }

const ClashCase kClashes[] = {
    {"snapshot_variable_on_the_data_file", {}, {{"ENCONTRO_SNAPSHOT", "DIR/dados.txt"}}, "", 1,
     "encontro: ENCONTRO_SNAPSHOT 'DIR/dados.txt' is the data file; nothing is drawn"},
    {"snapshot_variable_on_the_settings_file", {}, {{"ENCONTRO_SNAPSHOT", "DIR/./encontro.cfg"}}, "", 1,
     "encontro: ENCONTRO_SNAPSHOT 'DIR/./encontro.cfg' is the settings file; nothing is drawn"},
    {"snapshot_variable_on_the_report", {"--report-json", "r.json"}, {{"ENCONTRO_SNAPSHOT", "DIR/r.json"}}, "", 1,
     "encontro: ENCONTRO_SNAPSHOT 'DIR/r.json' is the file of '--report-json'; nothing is drawn"},
    {"script_snap_on_the_data_file", {}, {}, "snap dados.txt\n", 1,
     "encontro: DIR/script.txt:1: snap 'dados.txt' is the data file; nothing is written"},
    {"script_snap_on_the_script", {}, {}, "pass 1\nsnap script.txt\n", 1,
     "encontro: DIR/script.txt:2: snap 'script.txt' is the input script; nothing is written"},
    {"report_on_the_settings_file", {"--report-json", "encontro.cfg"}, {}, "", 64,
     "encontro: option '--report-json': 'encontro.cfg' is the settings file"},
    {"rejects_on_the_script", {"--rejects", "script.txt"}, {}, "pass 1\n", 64,
     "encontro: option '--rejects': 'script.txt' is the input script"},
    {"two_outputs_on_one_new_file", {"-o", "a.png", "--report-json", "./a.png"}, {}, "", 64,
     "encontro: option '--report-json': './a.png' is also the file of '--output'"},
    {"an_output_through_a_symlink_to_the_data_file", {"--report-json", "link.json"}, {}, "", 64,
     "encontro: option '--report-json': 'link.json' is the data file"},
};

class OutputClashes : public ::testing::TestWithParam<ClashCase> {};

TEST_P(OutputClashes, AreRefusedBeforeAnythingIsWritten) {
    const ClashCase& c = GetParam();
    TempDir dir;
    const auto in_dir = [&](std::string text) {
        for (size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 3, dir.path());
        return text;
    };
    dir.write("dados.txt", kData);
    dir.write("encontro.cfg", "mouse=S\n");
    ASSERT_EQ(::symlink("dados.txt", dir.file("link.json").c_str()), 0);
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) env[name] = in_dir(value);
    if (!c.script.empty()) env["ENCONTRO_INPUT"] = dir.write("script.txt", c.script);
    const RunResult result = run_in(dir, c.args, env);
    EXPECT_EQ(result.exit_status, c.status) << result.err;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), in_dir(c.message));
    EXPECT_EQ(read_file_bytes(dir.file("dados.txt")), kData) << "the data file was changed";
    EXPECT_EQ(read_file_bytes(dir.file("encontro.cfg")), "mouse=S\n") << "the settings file was changed";
    if (!c.script.empty()) {
        EXPECT_EQ(read_file_bytes(dir.file("script.txt")), c.script);
    }
    EXPECT_EQ(::access(dir.file("a.png").c_str(), F_OK), -1) << "an output was written";
}

INSTANTIATE_TEST_SUITE_P(WholeRun, OutputClashes, ::testing::ValuesIn(kClashes),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Snapshots may share a name: each is the screen as it stands, the last one stays.
TEST(OutputClashesNot, SnapshotsMayShareAName) {
    TempDir dir;
    const RunResult result =
        run_in(dir, {}, {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")},
                         {"ENCONTRO_INPUT", dir.write("script.txt", "snap shot.png\n")}});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok());
    // Outputs that are written in place may share a device.
    const RunResult shared = run_in(dir, {"--report-json", "/dev/null", "--rejects", "/dev/null"});
    EXPECT_EQ(shared.exit_status, 0) << shared.err;
}

// A data file that cannot be opened: named with the reason when an option is
// given; the old silent end without options.
TEST(MissingDataFile, IsNamedWhenAnOptionIsGiven) {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"nosuch.txt"}, ""},
        {{"nosuch.txt", "more", "arguments"}, ""},
        {{"--report", "nosuch.txt"}, "encontro: cannot open 'nosuch.txt': No such file or directory\n"},
        {{"--", "nosuch.txt"}, "encontro: cannot open 'nosuch.txt': No such file or directory\n"},
        {{"--strict", "."}, "encontro: cannot open '.': Is a directory\n"},
        {{"--report", "no\x1b[2Jsuch"}, "encontro: cannot open 'no\\x1b[2Jsuch': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        options.args = c.args;
        const RunResult result = run_encontro(options);
        EXPECT_EQ(result.exit_status, 66);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

// A file name with ESC in --report, and rejected text with ESC, BEL and a tab
// in --rejects -: escaped, so no control byte reaches the terminal and every
// reject line has its five fields.
TEST(EscapedTexts, NamesAndRejectedTextReachTheTerminalEscaped) {
    TempDir dir;
    const std::string name = "a\x1b[2Jb.txt";
    dir.write(name, kData + "(9 9 9) (0.5 0.5) (0.5 0.5)\t\x1b]0;title\x07\\\n");
    dir.write("encontro.cfg", "mouse=N\n");
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"--report", "--rejects", "-", name};
    const RunResult result = run_encontro(options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Check of a\\x1b[2Jb.txt: 4 lines")) << result.out;
    EXPECT_TRUE(contains(result.out, "\t(9 9 9) (0.5 0.5) (0.5 0.5)\\x09\\x1b]0;title\\x07\\\\\n")) << result.out;
    for (const char c : result.out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) << "raw byte " << int(byte);
    }
    // Every line of the rejects (the heading and two rejects) has five fields.
    size_t start = 0;
    int reject_lines = 0;
    while (start < result.out.size()) {
        const size_t end = result.out.find('\n', start);
        const std::string line = result.out.substr(start, end - start);
        start = end == std::string::npos ? result.out.size() : end + 1;
        if (line.rfind("line\t", 0) != 0 && !(line.size() > 1 && line[0] >= '0' && line[0] <= '9')) continue;
        ++reject_lines;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
    }
    EXPECT_EQ(reject_lines, 3);
}

}  // namespace
