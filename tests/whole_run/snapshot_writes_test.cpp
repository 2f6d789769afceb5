// Whole runs that write snapshots where writing goes wrong: a full disk (a
// small tmpfs), a file size limit, a kill -9 in the middle of the writes,
// twenty runs writing two different pictures to one name at once, and names
// that are symbolic links. A snapshot replaces its file in one step: every
// reader, at any moment, finds the old file or a whole new one; a write that
// fails leaves the old file as it was, no temporary behind, and status 1.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/started_run.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::StartedRun;
using testing_support::TempDir;

const std::string kData = "(ponto inter)\n"
                          "(-2.788354 -0.027884 0.518276) (-3.131593 -2.525098) (-2.788354 -0.027884)\n";
// Two configurations that give two different pictures.
const std::string kConfigA = "mouse=N\n";
const std::string kConfigB = "mouse=N\ncor_fundo=1\neixos=S\n";

std::string read_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a folder, "." and ".." left out.
std::set<std::string> folder_names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A run's folder, with its data and configuration written.
struct RunFolder {
    TempDir dir;
    explicit RunFolder(const std::string& config) {
        dir.write("dados.txt", kData);
        dir.write("encontro.cfg", config);
    }
    RunOptions options(const std::string& snapshot) const {
        RunOptions o;
        o.args = {"dados.txt"};
        o.cwd = dir.path();
        o.env["ENCONTRO_SNAPSHOT"] = snapshot;
        return o;
    }
};

// The PNG bytes of a configuration's picture, from a run that writes them plainly.
std::string picture_bytes(const std::string& config) {
    RunFolder folder(config);
    const std::string file = folder.dir.file("reference.png");
    RunResult result = run_encontro(folder.options(file));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return read_bytes(file);
}

class SnapshotWrites : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        picture_a_ = new std::string(picture_bytes(kConfigA));
        picture_b_ = new std::string(picture_bytes(kConfigB));
    }
    static void TearDownTestSuite() {
        delete picture_a_;
        delete picture_b_;
    }
    void SetUp() override {
        ASSERT_FALSE(picture_a().empty());
        ASSERT_FALSE(picture_b().empty());
        ASSERT_NE(picture_a(), picture_b());
    }
    static const std::string& picture_a() { return *picture_a_; }
    static const std::string& picture_b() { return *picture_b_; }

private:
    static std::string* picture_a_;
    static std::string* picture_b_;
};

std::string* SnapshotWrites::picture_a_ = nullptr;
std::string* SnapshotWrites::picture_b_ = nullptr;

// A small tmpfs mounted for one test, unmounted by the destructor.
class SmallTmpfs {
public:
    SmallTmpfs(const std::string& where, const char* size) : where_(where) {
        mkdir(where.c_str(), 0755);
        mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_ = false;
};

// Fills the file system of folder until a write fails for want of room.
void fill_up(const std::string& folder) {
    std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    // Anything that did not fit even byte by byte.
    filler = std::fopen((folder + "/filler2").c_str(), "wb");
    if (filler != nullptr) {
        while (std::fputc('x', filler) != EOF && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
}

// How the failing snapshot is asked for.
enum class Writer { snapshot_variable, script_snap };

void PrintTo(Writer w, std::ostream* os) { *os << (w == Writer::snapshot_variable ? "ENCONTRO_SNAPSHOT" : "snap"); }

class FullDisk : public SnapshotWrites, public ::testing::WithParamInterface<Writer> {};

TEST_P(FullDisk, LeavesTheOldFileWholeAndEndsWithStatus1) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    TempDir dir;
    const std::string disk = dir.file("disk");
    SmallTmpfs tmpfs(disk, "64k");
    if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string target = disk + "/out.png";
    { std::ofstream(target, std::ios::binary) << picture_b(); }
    fill_up(disk);
    const std::set<std::string> before = folder_names(disk);

    RunFolder folder(kConfigA);
    RunOptions options = folder.options(GetParam() == Writer::snapshot_variable ? target : "");
    if (GetParam() == Writer::script_snap) options.env["ENCONTRO_INPUT"] = folder.dir.write("in.txt", "snap " + target + "\n");
    RunResult full = run_encontro(options);
    EXPECT_EQ(full.exit_status, 1);
    EXPECT_EQ(full.err, "encontro: cannot write snapshot " + target + ": No space left on device\n");
    EXPECT_EQ(read_bytes(target), picture_b()) << "the old file was changed";
    EXPECT_EQ(folder_names(disk), before) << "a temporary file was left behind";

    // With room again the same run writes the new picture.
    ASSERT_EQ(unlink((disk + "/filler").c_str()), 0);
    RunResult roomy = run_encontro(options);
    EXPECT_EQ(roomy.exit_status, 0) << roomy.err;
    EXPECT_EQ(read_bytes(target), picture_a());
}

INSTANTIATE_TEST_SUITE_P(WholeRun, FullDisk, ::testing::Values(Writer::snapshot_variable, Writer::script_snap),
                         [](const auto& param_info) {
                             return std::string(param_info.param == Writer::snapshot_variable ? "snapshot_variable"
                                                                                              : "script_snap");
                         });

// A write that fails half-way (here beyond a file size limit, which needs no
// privilege) leaves the old file whole.
TEST_F(SnapshotWrites, FailedWriteLeavesTheOldFileWholeAndEndsWithStatus1) {
    RunFolder folder(kConfigA);
    const std::string target = folder.dir.file("out.png");
    { std::ofstream(target, std::ios::binary) << picture_b(); }
    const std::set<std::string> before = folder_names(folder.dir.path());
    RunOptions options = folder.options(target);
    options.file_size_limit = 4096;  // the picture takes more
    RunResult result = run_encontro(options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "encontro: cannot write snapshot " + target + ": File too large\n");
    EXPECT_EQ(read_bytes(target), picture_b()) << "the old file was changed";
    EXPECT_EQ(folder_names(folder.dir.path()), before) << "a temporary file was left behind";
}

// A run killed while it writes snapshots (a script of thousands of snaps to one
// name) leaves at that name the old picture or the new one, whole.
TEST_F(SnapshotWrites, KillDuringTheWritesLeavesAWholeFile) {
    std::string script;
    for (int i = 0; i < 5000; ++i) script += "snap out.png\n";
    int killed_mid_write = 0;
    for (int round = 0; round < 10; ++round) {
        RunFolder folder(kConfigA);
        const std::string target = folder.dir.file("out.png");
        { std::ofstream(target, std::ios::binary) << picture_b(); }
        RunOptions options = folder.options(target);
        options.env["ENCONTRO_INPUT"] = folder.dir.write("in.txt", script);
        StartedRun run(options);
        // Until the first snapshot has been written, then a little longer each round.
        ASSERT_TRUE(run.wait_until([&] { return read_bytes(target) == picture_a(); }, 20000)) << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
        ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
        const std::optional<int> status = run.wait_end(10000);
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFSIGNALED(*status)) << "the run ended before it was killed";
        EXPECT_EQ(read_bytes(target), picture_a()) << "round " << round << ": the file is not a whole picture";
        for (const std::string& name : folder_names(folder.dir.path()))
            if (name.rfind(".out.png.", 0) == 0) ++killed_mid_write;
    }
    std::printf("%d of 10 kills landed during a write (a temporary file was left)\n", killed_mid_write);
}

// Twenty runs write two different pictures to one name at the same time, each
// many times over: every reading of the name, while they write and after,
// finds one of the two pictures whole.
TEST_F(SnapshotWrites, ParallelWritersNeverLeaveAMixedFile) {
    TempDir shared;
    const std::string target = shared.file("out.png");
    std::string script;
    for (int i = 0; i < 20; ++i) script += "snap " + target + "\n";
    for (int round = 0; round < 3; ++round) {
        RunFolder folder_a(kConfigA), folder_b(kConfigB);
        std::vector<std::unique_ptr<StartedRun>> runs;
        for (int i = 0; i < 20; ++i) {
            RunOptions options = (i % 2 == 0 ? folder_a : folder_b).options(target);
            options.env["ENCONTRO_INPUT"] = (i % 2 == 0 ? folder_a : folder_b).dir.write("in.txt", script);
            runs.push_back(std::make_unique<StartedRun>(options));
        }
        int readings = 0, mixed = 0;
        bool running = true;
        while (running) {
            running = false;
            for (auto& run : runs) running = running || !run->wait_end(0).has_value();
            const std::string now = read_bytes(target);
            ++readings;
            if (!now.empty() && now != picture_a() && now != picture_b()) ++mixed;
        }
        for (auto& run : runs) {
            const std::optional<int> status = run->wait_end(0);
            ASSERT_TRUE(status.has_value());
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run->err();
        }
        EXPECT_EQ(mixed, 0) << "round " << round << ": " << mixed << " of " << readings << " readings were no whole picture";
        const std::string last = read_bytes(target);
        EXPECT_TRUE(last == picture_a() || last == picture_b()) << "round " << round << ": the file left is mixed";
        EXPECT_EQ(folder_names(shared.path()), std::set<std::string>{"out.png"}) << "temporary files were left";
    }
}

// A replaced file keeps its permission bits; a new one gets those of any new file.
TEST_F(SnapshotWrites, ReplacedFileKeepsItsPermissions) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        RunFolder folder(kConfigA);
        const std::string target = folder.dir.file("out.png");
        { std::ofstream(target, std::ios::binary) << picture_b(); }
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        RunResult result = run_encontro(folder.options(target));
        ASSERT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(read_bytes(target), picture_a());
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    RunFolder folder(kConfigA);
    const std::string fresh = folder.dir.file("new.png");
    const mode_t mask = umask(022);
    RunResult result = run_encontro(folder.options(fresh));
    umask(mask);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0644});
}

// A snapshot named by a symbolic link replaces the link's target; the link stays.
struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name -> what it points to
    std::string target;  // the file that must receive the picture
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SymlinkSnapshots : public SnapshotWrites, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymlinkSnapshots, ReplaceTheTargetNotTheLink) {
    const LinkCase& c = GetParam();
    RunFolder folder(kConfigA);
    const std::string& d = folder.dir.path();
    ASSERT_EQ(mkdir((d + "/real").c_str(), 0755), 0);
    std::ofstream(d + "/real/existing.png", std::ios::binary) << picture_b();
    for (const auto& [link, points_to] : c.links) ASSERT_EQ(symlink(points_to.c_str(), (d + "/" + link).c_str()), 0);
    RunResult result = run_encontro(folder.options(d + "/out.png"));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_bytes(d + "/" + c.target), picture_a());
    for (const auto& [link, points_to] : c.links) {
        struct stat st;
        ASSERT_EQ(lstat((d + "/" + link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " is no longer a link";
        char text[4096] = {};
        ASSERT_GT(readlink((d + "/" + link).c_str(), text, sizeof text - 1), 0);
        EXPECT_EQ(std::string(text), points_to);
    }
    EXPECT_EQ(folder_names(d + "/real").count("existing.png"), 1u);
}

const LinkCase kLinkCases[] = {
    {"relative_link_to_an_existing_file", {{"out.png", "real/existing.png"}}, "real/existing.png"},
    {"chain_of_links", {{"out.png", "hop.png"}, {"hop.png", "real/existing.png"}}, "real/existing.png"},
    {"link_to_a_file_not_there_yet", {{"out.png", "real/new.png"}}, "real/new.png"},
};

INSTANTIATE_TEST_SUITE_P(WholeRun, SymlinkSnapshots, ::testing::ValuesIn(kLinkCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
