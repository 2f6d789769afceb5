/*
 * Starts the program as a child process, collects its output and exit status, and decodes the PNG
 * snapshots it leaves behind. A run builds the environment first, forks, wires up the standard
 * streams in the child and hands over to exec_encontro, while the parent drains two pipes until
 * both close or the time is up, then reaps the child. The environment and exec steps are shared
 * with the background runs, which do their own forking. A scene run ties it together: input files
 * go into a temporary directory, the program runs there, and its snapshot is read back as palette
 * indices. Failures come back as empty or default results, not as exceptions.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace testing_support {

namespace {

// Reads one chunk per call, so the caller polls again between chunks. End of file and a read error
// both clear open, which is how the caller learns that this stream is finished.
void drain(int fd, std::string& into, bool& open) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<size_t>(n));
    else open = false;
}

}  // namespace

// Takes env by value and adds to the copy. Since emplace leaves an existing key alone, a PATH or
// sanitizer setting given by the test wins over the one inherited here.
std::vector<std::string> program_environment(std::map<std::string, std::string> env) {
    if (const char* path = getenv("PATH")) env.emplace("PATH", path);
    // Sanitizer settings of the test run reach the program too.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = getenv(name)) env.emplace(name, value);
    std::vector<std::string> strings;
    for (auto& [k, v] : env) strings.push_back(k + "=" + v);
    return strings;
}

// Nothing here returns: a setup step that fails ends the child with 126, a failed execve with 127,
// as shells do. _exit is used because exit would run the test process's own exit handlers and
// flush its copied stdio buffers a second time.
void exec_encontro(const RunOptions& options, const std::vector<std::string>& env) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
        // A write beyond the limit then fails with EFBIG, as a full disk's fails with ENOSPC.
        const rlim_t limit = static_cast<rlim_t>(options.file_size_limit);
        const rlimit file_size = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(126);
        // An ignored signal stays ignored across execve. With the default action, SIGXFSZ would
        // kill the program at the limit before it could see the failed write.
        signal(SIGXFSZ, SIG_IGN);
    }
    // The pointers borrow from options and env, which must stay alive until execve has copied
    // them. Both arrays need the closing null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.argv0.c_str()));
    for (auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // The change of directory has already happened, so a relative options.binary is looked up from
    // options.cwd.
    execve(options.binary.empty() ? ENCONTRO_BINARY : options.binary.c_str(), argv.data(), envp.data());
    _exit(127);
}

RunResult run_encontro(const RunOptions& options) {
    RunResult result;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;

    std::map<std::string, std::string> env = options.env;
    // ENCONTRO_VIDEO and DISPLAY are filled in only where the test has not set them. With
    // no_display_choice neither is added here, though a value in options.env still gets through.
    if (!options.no_display_choice) {
        if (!env.count("ENCONTRO_VIDEO")) env["ENCONTRO_VIDEO"] = "headless";
        if (const char* display = getenv("DISPLAY")) env.emplace("DISPLAY", display);
    }
    // Built before the fork, so the child only has to pass the strings on.
    const std::vector<std::string> env_strings = program_environment(env);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The pipes now live on as descriptors 1 and 2. A leftover copy of a write end would pass
        // through execve and could hold the pipe open.
        close(out_pipe[0]); close(out_pipe[1]); close(err_pipe[0]); close(err_pipe[1]);
        const char* input = options.stdin_file.empty() ? "/dev/null" : options.stdin_file.c_str();
        int in = open(input, O_RDONLY);
        if (in >= 0) dup2(in, 0);
        // Opened without O_CREAT, so the file or device must exist. Once it replaces descriptor 1,
        // the output pipe has no writer left and result.out stays empty. If the open fails, output
        // still goes to the pipe.
        if (!options.stdout_file.empty()) {
            const int out = open(options.stdout_file.c_str(), O_WRONLY);
            if (out >= 0) dup2(out, 1);
        }
        exec_encontro(options, env_strings);
    }
    // The parent must give up its own write ends, or its reads would never see end of file after
    // the child exits.
    close(out_pipe[1]);
    close(err_pipe[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        // The 200 ms limit makes the loop reach the deadline check even when the program prints
        // nothing.
        int ready = ::poll(fds, 2, 200);
        if (ready > 0) {
            // POLLHUP is accepted as well as POLLIN because a closed pipe with nothing left to
            // read may report only the hang-up; drain then reads zero bytes and marks the stream
            // closed.
            if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) drain(out_pipe[0], result.out, out_open);
            if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) drain(err_pipe[0], result.err, err_open);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed program follows the shell convention: SIGKILL after a timeout gives 128 + 9 = 137,
    // beside timed_out.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
    return result;
}

namespace {

// Decodes an open PNG file; kept apart from fopen/fclose because of setjmp.
bool decode_png(FILE* fp, Image& image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, so a damaged file met in any later
    // call ends up in this branch.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.color_type = png_get_color_type(png, info);
    image.bit_depth = png_get_bit_depth(png, info);
    if (image.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        // Packs each entry as 0xRRGGBB, so red 255, green 128, blue 0 becomes 0xFF8000.
        for (int i = 0; i < count; ++i)
            image.palette.push_back((uint32_t(colours[i].red) << 16) | (uint32_t(colours[i].green) << 8) |
                                    colours[i].blue);
        // Spreads 1, 2 or 4 bit pixels to one byte each, which the row copy below relies on.
        // image.bit_depth keeps the depth stored in the file.
        if (image.bit_depth < 8) png_set_packing(png);
    }
    // Must come after the packing request and before the row size is asked for: a row of 10 pixels
    // at 4 bits takes 5 bytes in the file but 10 once unpacked.
    png_read_update_info(png, info);
    const size_t rowbytes = png_get_rowbytes(png, info);
    const size_t height = static_cast<size_t>(image.height);
    std::vector<uint8_t> rows(rowbytes * height);
    std::vector<png_bytep> pointers(height);
    for (size_t y = 0; y < height; ++y) pointers[y] = rows.data() + rowbytes * y;
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    // Only palette images fill index; for other colour types the caller gets the size and format
    // alone.
    if (image.color_type == PNG_COLOR_TYPE_PALETTE) {
        const size_t width = static_cast<size_t>(image.width);
        image.index.resize(width * height);
        for (size_t y = 0; y < height; ++y) std::memcpy(&image.index[y * width], pointers[y], width);
    }
    return true;
}

}  // namespace

Image read_png(const std::string& file) {
    Image image;
    FILE* fp = fopen(file.c_str(), "rb");
    if (!fp) return image;
    const bool ok = decode_png(fp, image);
    fclose(fp);
    // A decode that failed midway may already have set width, which would make ok() true, so the
    // partial image is dropped.
    return ok ? image : Image{};
}

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/encontro-test-XXXXXX";
    char* made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // When no directory could be made, path_ is the shared /tmp itself, which must not be deleted.
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    std::string path = file(name);
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The data file is passed by its bare name because the program runs inside dir. An empty config
// writes no encontro.cfg at all. If the program left no readable shot.png, image is empty and
// result tells what happened.
SceneRun run_scene(const TempDir& dir, const std::string& data, const std::string& config,
                   const std::map<std::string, std::string>& extra_env) {
    dir.write("dados.txt", data);
    if (!config.empty()) dir.write("encontro.cfg", config);
    RunOptions options;
    options.args = {"dados.txt"};
    options.cwd = dir.path();
    options.env = extra_env;
    options.env.emplace("ENCONTRO_SNAPSHOT", dir.file("shot.png"));
    SceneRun run;
    run.result = run_encontro(options);
    run.image = read_png(dir.file("shot.png"));
    return run;
}

// An index is one byte, so 256 counters cover every value, including those past the palette's end.
std::vector<int> histogram(const Image& image) {
    std::vector<int> counts(256, 0);
    for (uint8_t v : image.index) ++counts[v];
    return counts;
}

std::string read_file_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace testing_support
