// Whole runs of the program: command line, usage text, the data file, the
// configuration file name, the end of the run and its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/driver.h"
#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::read_png;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

std::string usage_text(const std::string& name) {
    return "\n*** Constroi graficos usando o arquivo de dados padrao ***\n"
           "\nForma de usar: " + name + " arq_origem\n"
           "\nExemplo: " + name + " dados.txt\n";
}

bool exists(const std::string& file) {
    return std::filesystem::exists(file);
}

class DriverRun : public ::testing::Test {
protected:
    // A headless run in the temp dir, the snapshot going to shot.png.
    RunResult run(const std::vector<std::string>& args, const std::string& argv0 = "encontro",
                  std::map<std::string, std::string> env = {}) {
        RunOptions options;
        options.args = args;
        options.argv0 = argv0;
        options.cwd = dir.path();
        env.emplace("ENCONTRO_SNAPSHOT", shot());
        options.env = env;
        return testing_support::run_encontro(options);
    }
    std::string shot() const { return dir.file("shot.png"); }
    TempDir dir;
};

struct UsageCase {
    const char* argv0;
    const char* name;
};

TEST_F(DriverRun, NoArgumentPrintsTheUsageTextAndNothingElse) {
    const UsageCase cases[] = {
        {"/opt/a.b/NAME.V2.EXE", "NAME"},
        {"/opt/tools/.X", ".X"},
        {"encontro", "encontro"},
    };
    for (const auto& c : cases) {
        const RunResult result = run({}, c.argv0);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.out, usage_text(c.name)) << c.argv0;
        EXPECT_EQ(result.err, "") << c.argv0;
        EXPECT_EQ(result.exit_status, kExitUsage) << c.argv0;
        EXPECT_FALSE(exists(shot())) << c.argv0;  // the screen mode never changed
    }
}

TEST_F(DriverRun, UsageNameOfAnOverlongProgramNameIsCutTo99Characters) {
    const std::string name(120, 'n');
    const RunResult result = run({}, "/opt/" + name + ".EXE");
    EXPECT_EQ(result.out, usage_text(std::string(99, 'n')));
    EXPECT_EQ(result.exit_status, kExitUsage);
}

TEST_F(DriverRun, MissingDataFileEndsSilently) {
    dir.write("encontro.cfg", "tam=40\r\n");
    const RunResult result = run({"absent.txt"});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, kExitNoDataFile);
    EXPECT_FALSE(exists(shot()));
}

TEST_F(DriverRun, DataFileNameOver99CharactersIsRefused) {
    // The file exists, but its name does not fit the 100-byte name buffer.
    const std::string long_name = std::string(96, 'd') + ".txt";  // 100 characters
    dir.write(long_name, "");
    const RunResult refused = run({long_name});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.exit_status, kExitNoDataFile);
    EXPECT_FALSE(exists(shot()));

    const std::string fitting_name = std::string(95, 'd') + ".txt";  // 99 characters
    dir.write(fitting_name, "");
    const RunResult accepted = run({fitting_name});
    EXPECT_EQ(accepted.exit_status, kExitDone) << accepted.err;
    EXPECT_TRUE(exists(shot()));
}

TEST_F(DriverRun, NoGraphicsPrintsTheMessageOnlyAndWritesNoSnapshot) {
    dir.write("dados.txt", "");
    const RunResult result = run({"dados.txt"}, "encontro", {{"ENCONTRO_VIDEO", "none"}});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "\n\nERRO: Nao foi possivel mudar para o modo grafico\n");
    EXPECT_EQ(result.exit_status, kExitNoGraphics);
    EXPECT_FALSE(exists(shot()));
}

TEST_F(DriverRun, NormalRunEndsWithStatusZeroAndASnapshot) {
    dir.write("dados.txt", "");
    const RunResult result = run({"dados.txt"});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, kExitDone);
    const Image image = read_png(shot());
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
}

TEST_F(DriverRun, OnlyTheFirstArgumentNamesTheDataFile) {
    dir.write("dados.txt", "");
    const RunResult first_exists = run({"dados.txt", "absent.txt"});
    EXPECT_EQ(first_exists.exit_status, kExitDone) << first_exists.err;
    EXPECT_TRUE(exists(shot()));
    std::filesystem::remove(shot());

    const RunResult first_missing = run({"absent.txt", "dados.txt"});
    EXPECT_EQ(first_missing.out, "");
    EXPECT_EQ(first_missing.exit_status, kExitNoDataFile);
    EXPECT_FALSE(exists(shot()));
}

// What palette entry 0 (the background) shows in this run's snapshot.
uint32_t background_of(const std::string& shot) {
    const Image image = read_png(shot);
    EXPECT_TRUE(image.ok());
    return image.palette.empty() ? 0xFFFFFFFFu : image.palette[0];
}

constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kBlack = 0x000000;

TEST_F(DriverRun, ConfigurationFileIsNamedAfterTheProgram) {
    dir.write("dados.txt", "");
    dir.write(".X.cfg", "cor_fundo=1\r\n");
    dir.write("encontro.cfg", "cor_fundo=2\r\n");
    const RunResult result = run({"dados.txt"}, "/opt/tools/.X");
    EXPECT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(background_of(shot()), kBlue);
}

TEST_F(DriverRun, ConfigurationNameDropsDirectoriesAndExtensions) {
    dir.write("dados.txt", "");
    dir.write("NAME.cfg", "cor_fundo=1\r\n");
    const RunResult result = run({"dados.txt"}, "/opt/a.b/NAME.V2.EXE");
    EXPECT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(background_of(shot()), kBlue);
}

TEST_F(DriverRun, ConfigurationIsLookedForInTheCurrentDirectoryOnly) {
    // The program's own directory holds NAME.cfg; the current directory does not.
    dir.write("dados.txt", "");
    std::filesystem::create_directory(dir.file("bin"));
    dir.write("bin/NAME.cfg", "cor_fundo=1\r\n");
    const RunResult result = run({"dados.txt"}, dir.file("bin/NAME.EXE"));
    EXPECT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(background_of(shot()), kBlack);
}

TEST_F(DriverRun, MissingConfigurationKeepsTheDefaults) {
    dir.write("dados.txt", "");
    const RunResult result = run({"dados.txt"}, "NAME");
    EXPECT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(background_of(shot()), kBlack);
}

TEST_F(DriverRun, OverlongProgramNameReadsTheCutConfigurationName) {
    // The configuration name keeps ".cfg" whole and cuts the base name to 95 characters.
    dir.write("dados.txt", "");
    dir.write(std::string(95, 'n') + ".cfg", "cor_fundo=1\r\n");
    const RunResult result = run({"dados.txt"}, "/opt/" + std::string(130, 'n') + ".EXE");
    EXPECT_EQ(result.exit_status, kExitDone) << result.err;
    EXPECT_EQ(background_of(shot()), kBlue);
}

TEST_F(DriverRun, MouseOffWaitsForAKeyEvenWithAMousePresent) {
    // The pointer moves into F's window before a snapshot is taken. With the
    // mouse off, nothing is drawn after the scene, so that snapshot equals the
    // final one; with the mouse on, exploration has drawn its read-out by then.
    dir.write("dados.txt", "");
    dir.write("script.txt", "buttons 2\nmove 80 85\npass 5\nsnap " + dir.file("mid.png") + "\n");
    const std::map<std::string, std::string> env = {{"ENCONTRO_INPUT", dir.file("script.txt")}};

    dir.write("encontro.cfg", "mouse=N\r\n");
    const RunResult off = run({"dados.txt"}, "encontro", env);
    EXPECT_EQ(off.exit_status, kExitDone) << off.err;
    const Image off_mid = read_png(dir.file("mid.png"));
    const Image off_end = read_png(shot());
    ASSERT_TRUE(off_mid.ok());
    ASSERT_TRUE(off_end.ok());
    EXPECT_EQ(off_mid.index, off_end.index);

    dir.write("encontro.cfg", "mouse=S\r\n");
    const RunResult on = run({"dados.txt"}, "encontro", env);
    EXPECT_EQ(on.exit_status, kExitDone) << on.err;
    const Image on_mid = read_png(dir.file("mid.png"));
    ASSERT_TRUE(on_mid.ok());
    EXPECT_NE(on_mid.index, off_mid.index);
}

TEST_F(DriverRun, EarlyEndAfterGraphicsOpenedStillClosesThemAndWritesTheSnapshot) {
    // A snapshot that cannot be written ends the program from inside the final
    // key wait; graphics are closed on the way out, so shot.png is written.
    dir.write("dados.txt", "");
    dir.write("script.txt", "buttons 0\nsnap " + dir.file("no-such-dir/x.png") + "\n");
    const RunResult result = run({"dados.txt"}, "encontro", {{"ENCONTRO_INPUT", dir.file("script.txt")}});
    EXPECT_FALSE(result.timed_out);
    EXPECT_NE(result.exit_status, kExitDone);
    EXPECT_LT(result.exit_status, 128);  // an orderly end, not a crash
    EXPECT_NE(result.err, "");
    EXPECT_TRUE(read_png(shot()).ok());
}

}  // namespace
