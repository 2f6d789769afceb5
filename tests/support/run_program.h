// Starting the real program for whole-run tests, and reading its snapshots.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int exit_status = -1;   // exit code, or 128 + signal
    bool timed_out = false;
    std::string out;        // standard output
    std::string err;        // standard error
};

struct RunOptions {
    std::vector<std::string> args;               // argv[1..]
    std::string argv0 = "encontro";              // what the program sees as argv[0]
    std::string cwd;                             // working directory ("" = current)
    std::map<std::string, std::string> env;      // added to a clean environment
    int timeout_seconds = 120;
    std::string binary;                          // the program to start ("" = the encontro binary)
    std::string stdin_file;                      // standard input ("" = /dev/null)
    std::string stdout_file;                     // standard output ("" = captured in RunResult::out)
    // Neither ENCONTRO_VIDEO nor DISPLAY reach the program: it chooses its display alone.
    bool no_display_choice = false;
    long long file_size_limit = -1;              // bytes a file written may reach (RLIMIT_FSIZE); -1 none
    std::vector<int> ignored_signals;            // StartedRun: ignored when the program starts, as nohup does
};

// Runs the encontro binary with ENCONTRO_VIDEO=headless unless env says otherwise.
RunResult run_encontro(const RunOptions& options);

// The environment of a started program: env, plus PATH and the sanitizer
// settings of the test run, as NAME=VALUE strings.
std::vector<std::string> program_environment(std::map<std::string, std::string> env);
// In a forked child whose standard streams are set: changes to options.cwd
// (if any) and becomes the encontro binary with options' arguments and env.
[[noreturn]] void exec_encontro(const RunOptions& options, const std::vector<std::string>& env);

struct Image {
    int width = 0, height = 0;
    int color_type = -1;          // PNG colour type; 3 = palette
    int bit_depth = 0;
    std::vector<uint8_t> index;   // palette index per pixel
    std::vector<uint32_t> palette;  // 0xRRGGBB
    uint8_t at(int x, int y) const { return index[static_cast<size_t>(y) * width + x]; }
    bool ok() const { return width > 0; }
};

// Reads a PNG written by the program; an empty Image when it cannot.
Image read_png(const std::string& file);

// A fresh temporary directory for one test, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (binary, exactly these bytes) and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
private:
    std::string path_;
};

// Convenience for the common run: data and config files in a temp dir,
// headless, snapshot written to shot.png in that dir.
struct SceneRun {
    RunResult result;
    Image image;
};
SceneRun run_scene(const TempDir& dir, const std::string& data, const std::string& config,
                   const std::map<std::string, std::string>& extra_env = {});

// The bytes of a file; empty when it cannot be read.
std::string read_file_bytes(const std::string& file);

// Counts pixels of each colour index.
std::vector<int> histogram(const Image& image);

}  // namespace testing_support
