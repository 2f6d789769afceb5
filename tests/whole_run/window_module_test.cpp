// The window backend lives in a module loaded only when a window is asked for:
// headless runs load none of the window libraries, the module is found beside
// the program or in the install's library folder, and a missing module counts
// as no window adapter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

namespace fs = std::filesystem;

const char kNoGraphics[] = "\n\nERRO: Nao foi possivel mudar para o modo grafico\n";
const char kPoint[] = "(7 0 0) (0 0) (7 0)\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A copy of the program (not a link: the module is looked for beside the
// file that runs) in folder, which is made.
std::string copy_program(const std::string& folder) {
    fs::create_directories(folder);
    const std::string copy = folder + "/encontro";
    fs::copy_file(ENCONTRO_BINARY, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// A window run that cannot reach a display: the module, when found, is loaded
// and SDL2 then fails to open, so graphics fail either way. LD_DEBUG=libs
// names every library the dynamic loader loads, on standard error.
RunResult window_run(const TempDir& dir, const std::string& binary = "") {
    RunOptions options;
    options.binary = binary;
    options.cwd = dir.path();
    options.args = {dir.write("data.txt", kPoint)};
    options.env = {{"ENCONTRO_VIDEO", "window"}, {"DISPLAY", ":no-such-display"}, {"SDL_VIDEODRIVER", "x11"},
                   {"LD_DEBUG", "libs"}};
    return testing_support::run_encontro(options);
}

TEST(WindowModule, HeadlessRunsLoadNoWindowLibrary) {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    options.args = {dir.write("data.txt", kPoint)};
    options.env = {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}, {"LD_DEBUG", "libs"}};
    const RunResult result = testing_support::run_encontro(options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok());
    EXPECT_TRUE(contains(result.err, "libpng16")) << "LD_DEBUG reports the libraries loaded";
    EXPECT_FALSE(contains(result.err, "encontro-window")) << result.err;
    EXPECT_FALSE(contains(result.err, "libSDL2")) << result.err;
    EXPECT_FALSE(contains(result.err, "libX11")) << result.err;
}

TEST(WindowModule, AWindowRunLoadsTheModuleBesideTheProgram) {
    TempDir dir;
    const RunResult result = window_run(dir);
    EXPECT_EQ(result.exit_status, 69);
    EXPECT_EQ(result.out, kNoGraphics);
    EXPECT_TRUE(contains(result.err, "encontro-window.so")) << result.err;
    EXPECT_TRUE(contains(result.err, "libSDL2")) << result.err;
    EXPECT_FALSE(contains(result.err, "could not be loaded")) << result.err;
}

TEST(WindowModule, AMissingModuleCountsAsNoWindowAdapter) {
    TempDir dir;
    const std::string program = copy_program(dir.file("alone"));
    const RunResult result = window_run(dir, program);
    EXPECT_EQ(result.exit_status, 69);
    EXPECT_EQ(result.out, kNoGraphics);
    EXPECT_TRUE(contains(result.err, "encontro: the window module encontro-window.so could not be loaded"))
        << result.err;
    EXPECT_FALSE(contains(result.err, "libSDL2")) << result.err;

    // Headless, the lone program runs as always.
    RunOptions options;
    options.binary = program;
    options.cwd = dir.path();
    options.args = {dir.file("data.txt")};
    options.env = {{"ENCONTRO_SNAPSHOT", dir.file("shot.png")}};
    const RunResult headless = testing_support::run_encontro(options);
    EXPECT_EQ(headless.exit_status, 0) << headless.err;
    EXPECT_EQ(headless.err, "");
    EXPECT_TRUE(testing_support::read_png(dir.file("shot.png")).ok());
}

TEST(WindowModule, AnInstalledProgramFindsTheModuleInItsLibraryFolder) {
    TempDir dir;
    const std::string program = copy_program(dir.file("prefix/bin"));
    const std::string modules = dir.file("prefix/bin/" ENCONTRO_MODULE_FROM_BIN);
    fs::create_directories(modules);
    fs::copy_file(ENCONTRO_WINDOW_MODULE_FILE, modules + "/encontro-window.so");
    const RunResult result = window_run(dir, program);
    EXPECT_EQ(result.exit_status, 69);
    EXPECT_EQ(result.out, kNoGraphics);
    EXPECT_TRUE(contains(result.err, "libSDL2")) << result.err;
    EXPECT_FALSE(contains(result.err, "could not be loaded")) << result.err;
}

}  // namespace
