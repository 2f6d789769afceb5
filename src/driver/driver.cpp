// The program driver: usage text, the data file, the configuration file, then
// scene, subdivision marks, intersection points and the final mouse
// exploration or key wait, in this order, and back to text mode.
#include "driver/driver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_reader.h"
#include "datafiles/intersection_points.h"
#include "datafiles/subdivision.h"
#include "driver/program_name.h"
#include "config/settings.h"
#include "explore/explore.h"
#include "explore/mouse_services.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/waiting.h"
#include "scene/scene.h"

namespace {

// Set once closegraph has been called, so an early end does not call it again.
bool graphics_closing = false;

// Prints the usage text with the program's base name.
void print_usage(const char* program_path) {
    std::string path = program_path;
    char usage_name[kFileNameSize];
    make_program_file_name(path.data(), "", usage_name);
    std::printf("\n*** Constroi graficos usando o arquivo de dados padrao ***\n");
    std::printf("\nForma de usar: %s arq_origem\n", usage_name);
    std::printf("\nExemplo: %s dados.txt\n", usage_name);
}

}  // namespace

// The whole run, step by step.
int run_program(int argc, char** argv) {
    // Without argument 0 (an empty argument list) the program's name is empty.
    const char* program_path = (argc >= 1 && argv[0] != nullptr) ? argv[0] : "";
    if (argc <= 1) {
        print_usage(program_path);
        return kExitUsage;
    }

    // A data file name longer than 99 characters does not fit its buffer. It is
    // refused like a file that cannot be opened: cutting it would open another file.
    if (std::strlen(argv[1]) >= static_cast<size_t>(kFileNameSize)) return kExitNoDataFile;
    char data_file_name[kFileNameSize];
    std::strcpy(data_file_name, argv[1]);
    FILE* data_file = std::fopen(data_file_name, "rb");
    if (data_file == nullptr) return kExitNoDataFile;

    std::string path = program_path;
    char config_file_name[kFileNameSize];
    make_program_file_name(path.data(), "cfg", config_file_name);
    read_config_file(config_file_name);  // a missing file leaves the defaults

    if (draw_scene() == 0) {
        // Graphics never opened; the message has been printed.
        std::fclose(data_file);
        return kExitNoGraphics;
    }
    if (settings.x_subdiv != 0) read_subdivision_file(settings.subdiv_file);
    PointStageOptions stage_options;
    plot_intersection_points(data_file, data_file_name, stage_options);  // closes the file (following: at the end)
    if (stage_options.follow) platform::set_wait_hook(follow_intersection_points);

    const int16_t buttons = settings.mouse != 0 ? mouse_reset() : int16_t{0};
    if (buttons != 0) explore_domains();
    else con::getch();
    platform::set_wait_hook(nullptr);
    end_following();

    graphics_closing = true;
    gfx::closegraph();
    return kExitDone;
}

// Closes graphics after an early end, at most once; a second failure is let go.
void close_graphics_after_end() {
    if (graphics_closing || !platform::display_is_open()) return;
    graphics_closing = true;
    try {
        gfx::closegraph();
    } catch (const platform::EndProgram&) {
        // The first end's status stands.
    }
}
