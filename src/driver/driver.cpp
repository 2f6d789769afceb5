// The program driver: the command line (usage text), the data file, the
// configuration file, then scene, subdivision marks, intersection points (and
// those of a compare file) and the final mouse exploration or key wait, in this
// order, back to text mode, and the check reports the command line asks for.
#include "driver/driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/shown_text.h"
#include "config/config_reader.h"
#include "datafiles/compare_points.h"
#include "coverage/coverage.h"
#include "coverage/coverage_report.h"
#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "datafiles/subdivision.h"
#include "report/check_report.h"
#include "report/line_format_hint.h"
#include "driver/command_line.h"
#include "driver/distance_colouring.h"
#include "driver/program_name.h"
#include "driver/run_files.h"
#include "report/show_rejected.h"
#include "config/settings.h"
#include "explore/explore.h"
#include "explore/mouse_services.h"
#include "interactive/interactive.h"
#include "interactive/kept_points.h"
#include "interactive/redraw.h"
#include "platform/display/backend.h"
#include "platform/machine/console.h"
#include "platform/display/display.h"
#include "platform/machine/graphics.h"
#include "platform/system/input_file.h"
#include "platform/system/quit.h"
#include "platform/machine/waiting.h"
#include "platform/output/paper_figure.h"
#include "scene/distance_colours.h"
#include "scene/paper_notes.h"
#include "scene/scene.h"
#include "scene/window_identity.h"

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

// Status 0 when what was printed reached standard output; else the reason on stderr, status 1.
int standard_output_written() {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return kExitDone;
    std::fprintf(stderr, "encontro: cannot write to standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return kExitFileNotWritten;
}

// A command line that asks for no run: help, version, a refusal or the old usage text.
int answer_command_line(const CommandLine& command, const char* program_path) {
    switch (command.action) {
        case CommandAction::help:
            print_option_help(stdout);
            return standard_output_written();
        case CommandAction::version:
            std::printf("encontro %s\n", program_version());
            return standard_output_written();
        case CommandAction::refuse:
            // One line naming the problem and one pointing to the help, as GNU tools
            // do: the full option list would bury the line that matters.
            std::fprintf(stderr, "encontro: %s\nTry 'encontro --help' for more information.\n",
                         shown_text(command.problem).c_str());
            return kExitUsage;
        case CommandAction::old_usage:
        case CommandAction::run:
            break;
    }
    print_usage(program_path);
    return kExitUsage;
}

// The status of a run whose data file was not opened: the reason on standard
// error when options were given.
int no_data_file(const CommandLine& command, const std::string& reason) {
    if (command.options_given)
        std::fprintf(stderr, "encontro: cannot open '%s': %s\n", shown_text(command.options.data_file).c_str(),
                     reason.c_str());
    return kExitNoDataFile;
}

bool wants_check_report(const RunOptions& options) {
    return options.report || options.report_json != nullptr || options.rejects != nullptr || options.strict;
}

void count_and_draw_rejected(const CheckedPoint& point) {
    count_checked_point(point);
    draw_rejected_point(point);
}

// With the distance colours, the failed points are in the domain windows too.
void count_and_draw_rejected_everywhere(const CheckedPoint& point) {
    count_and_draw_rejected(point);
    draw_rejected_point_in_domains(point);
}

// The paper figure's width in points: 16 cm unless asked otherwise.
double paper_width(const RunOptions& options) {
    return options.figure_width_pt > 0 ? options.figure_width_pt : 16 * 72 / 2.54;
}


// The observer the interactive run puts behind the one that keeps the points.
PointObserver observer_after_keeping = nullptr;

void keep_and_observe(const CheckedPoint& point) {
    keep_checked_point(point);
    if (observer_after_keeping != nullptr) observer_after_keeping(point);
}

void keep_compared_and_observe(const CheckedPoint& point) {
    keep_compared_point(point);
    if (observer_after_keeping != nullptr) observer_after_keeping(point);
}

// The observer of the data file's points the options ask for.
PointObserver data_file_observer(const RunOptions& options) {
    PointObserver observer = nullptr;  // a plain run: the point stage is not observed
    if (options.show_rejected && options.colour_by_distance) observer = count_and_draw_rejected_everywhere;
    else if (options.show_rejected) observer = count_and_draw_rejected;
    else if (wants_check_report(options)) observer = count_checked_point;
    if (!options.interactive) return observer;
    // Every point is kept for drawing the screen again; failed ones when they are shown.
    observer_after_keeping = observer;
    return keep_and_observe;
}

// The observer of the compare file's points: counted when reports are asked
// for, kept for drawing the screen again in an interactive run.
PointObserver compare_file_observer(const RunOptions& options) {
    PointObserver observer = wants_check_report(options) ? count_checked_point : nullptr;
    if (!options.interactive) return observer;
    observer_after_keeping = observer;
    return keep_compared_and_observe;
}

// What the options ask of the display and of the point stage, before graphics start.
void prepare_options(const RunOptions& options) {
    if (options.paper_figure) platform::request_paper_figure(paper_width(options));
    if (options.output != nullptr) {
        platform::request_screen_file(options.output);
        platform::request_default_video("headless");
    }
    set_check_tolerance({options.tolerance_f, options.tolerance_g});
    start_check_report(options);
    use_distance_colours(options.colour_by_distance);
    if (options.interactive) keep_failed_points(options.show_rejected);
    // NOTE: none of the observers draws with the graphics operations (the
    // rejected points go through draw_observed_pixel), so the points are
    // drawn through pixel writes.
    set_point_observer(data_file_observer(options), false);
}

// The hint on a file whose lines gave no point, for runs with options only:
// a run without them prints what it always did.
void hint_if_asked(bool options_given, const char* shown_name, const PointFileSummary& summary) {
    if (options_given) hint_line_format(shown_name, summary);
}

// Opens the compare file before anything is drawn; nullptr when there is none
// to open or when it cannot be opened (then named on standard error).
FILE* open_compare_file(const RunOptions& options, bool& refused) {
    refused = false;
    if (options.compare == nullptr) return nullptr;
    const char* name = std::strcmp(options.compare, "-") == 0 ? "/dev/stdin" : options.compare;
    std::string reason;
    FILE* file = platform::open_data_file(name, &reason);
    if (file != nullptr) return file;
    std::fprintf(stderr, "encontro: cannot open the compare file %s: %s\n", shown_text(options.compare).c_str(),
                 reason.c_str());
    refused = true;
    return nullptr;
}

// Reads the compare file into its own report (and its own coverage) and draws
// it over the data file's points; the data file's observer is set again after.
void plot_compare_file(FILE* file, const CommandLine& command, const PointStageOptions& stage_options) {
    const RunOptions& options = command.options;
    const char* name = std::strcmp(options.compare, "-") == 0 ? "/dev/stdin" : options.compare;
    start_compare_report(options.compare);
    start_compare_coverage();
    set_point_observer(compare_file_observer(options), false);
    const PointFileSummary summary = plot_compare_points(file, name, stage_options);
    end_compare_coverage();
    end_compare_report(summary);
    set_point_observer(data_file_observer(options), false);
    hint_if_asked(command.options_given, options.compare, summary);
}

// Coverage asked for without a report to hold it: its lines alone, on standard output.
bool write_coverage_alone(const RunOptions& options) {
    if (!options.coverage || options.report || options.report_json != nullptr) return true;
    write_coverage_summary(stdout, coverage_figures());
    return standard_output_written() == kExitDone;
}

// After graphics have closed with status: the reports, and the status the run ends with.
int finish_options(const RunOptions& options, int status) {
    const bool coverage_written = write_coverage_alone(options);
    if (!wants_check_report(options)) return status != kExitDone || coverage_written ? status : kExitFileNotWritten;
    const bool written = write_check_reports(options) && coverage_written;
    if (status != kExitDone) return status;
    if (!written) return kExitFileNotWritten;
    if (options.strict && (check_report_has_failures() || check_report_has_incomplete_text())) return kExitDataError;
    if (options.strict && options.coverage && coverage_has_long_gap()) return kExitDataError;
    return status;
}

// Draws, reads the points, explores and closes graphics: the status after
// closegraph (a snapshot not written: 1), or kExitNoGraphics.
int draw_and_explore(const CommandLine& command, FILE* data_file, const char* data_file_name, FILE* compare_file) {
    const RunOptions& options = command.options;
    if (draw_scene() == 0) {
        // Graphics never opened; the message has been printed.
        std::fclose(data_file);
        if (compare_file != nullptr) std::fclose(compare_file);
        return kExitNoGraphics;
    }
    // NOTE: the legend is drawn before the points, to be seen while they come,
    // and again after them, so that no point hides it.
    if (options.colour_by_distance) draw_screen_legend(options.paper_figure);
    // The windows' places are known once the scene is drawn.
    if (options.paper_figure)
        platform::set_paper_notes(paper_notes({options.colour_by_distance, options.show_rejected, options.show_missed}));
    if (settings.x_subdiv != 0) read_subdivision_file(settings.subdiv_file);
    PointStageOptions stage_options;
    stage_options.threads = options.threads;
    stage_options.follow = options.follow;
    // Closes the file; following, it is read on as the run waits, and closed at the end.
    const PointFileSummary read = plot_intersection_points(data_file, data_file_name, stage_options);
    end_check_report(read);
    if (!options.follow) hint_if_asked(command.options_given, options.data_file, read);
    if (compare_file != nullptr) plot_compare_file(compare_file, command, stage_options);
    if (options.show_rejected) redraw_rejected_on_top();
    if (options.show_missed) draw_missed_samples();
    if (options.colour_by_distance) draw_screen_legend(options.paper_figure);
    if (options.follow) platform::set_wait_hook(follow_intersection_points);

    const int16_t buttons = settings.mouse != 0 ? mouse_reset() : int16_t{0};
    if (options.interactive) start_interactive_distance_colours(options);
    if (options.interactive) run_interactive({options.threads, buttons});
    else if (buttons != 0) explore_domains();
    else con::getch();
    if (options.follow) {
        platform::set_wait_hook(nullptr);
        // NOTE: a file read to its end at once (a pipe whose writer had
        // closed) was not followed: its summary is the first one.
        if (following_intersection_points()) {
            const PointFileSummary followed = end_following();
            end_check_report(followed);
            hint_if_asked(command.options_given, options.data_file, followed);
        } else {
            hint_if_asked(command.options_given, options.data_file, read);
        }
    }

    graphics_closing = true;
    // NOTE: a snapshot that cannot be written ends the run with status 1; the
    // reports are still written.
    try {
        gfx::closegraph();
    } catch (const platform::EndProgram& end) {
        return end.status;
    }
    return kExitDone;
}

}  // namespace

// The whole run, step by step.
int run_program(int argc, char** argv) {
    // Without argument 0 (an empty argument list) the program's name is empty.
    const char* program_path = (argc >= 1 && argv[0] != nullptr) ? argv[0] : "";
    const CommandLine command = read_command_line(argc, argv);
    if (command.action != CommandAction::run) return answer_command_line(command, program_path);
    const RunOptions& options = command.options;

    // A data file name longer than 99 characters does not fit its buffer. It is
    // refused like a file that cannot be opened: cutting it would open another file.
    // NOTE: "-" is opened as /dev/stdin, a name the point stage can open again.
    // NOTE: a run without options ends silently here, as it always did; with
    // options the reason is given.
    const char* data_argument = std::strcmp(options.data_file, "-") == 0 ? "/dev/stdin" : options.data_file;
    if (std::strlen(data_argument) >= static_cast<size_t>(kFileNameSize))
        return no_data_file(command, std::strerror(ENAMETOOLONG));
    char data_file_name[kFileNameSize];
    std::strcpy(data_file_name, data_argument);
    std::string open_error;
    FILE* data_file = platform::open_data_file(data_file_name, &open_error);
    if (data_file == nullptr) return no_data_file(command, open_error);
    bool compare_refused = false;
    FILE* compare_file = open_compare_file(options, compare_refused);
    if (compare_refused) {
        std::fclose(data_file);
        return kExitUsage;
    }

    std::string path = program_path;
    char config_file_name[kFileNameSize];
    make_program_file_name(path.data(), "cfg", config_file_name);
    read_config_file(config_file_name);  // a missing file leaves the defaults
    name_window(data_file_name);         // the window's title and icon
    if (const int refused = note_run_files(options, data_file_name, config_file_name); refused != 0) {
        std::fclose(data_file);
        if (compare_file != nullptr) std::fclose(compare_file);
        return refused;
    }
    if (options.coverage) {
        // NOTE: started before anything is drawn, so that a refusal comes first and alone.
        const std::string problem = start_coverage(options.coverage_radius, options.threads);
        if (!problem.empty()) {
            std::fprintf(stderr, "encontro: %s\n", problem.c_str());
            std::fclose(data_file);
            return kExitUsage;
        }
    }

    prepare_options(options);
    int status = kExitDone;
    try {
        status = draw_and_explore(command, data_file, data_file_name, compare_file);
    } catch (const platform::EndProgram& end) {
        // NOTE: a caught signal ends the run like its end, with what was read:
        // the screen files and the reports are written, marked as interrupted.
        // Every other early end (a read error, a lost display) ends at once.
        if (platform::caught_quit_signal() == 0) throw;
        status = end.status;
        close_graphics_after_end();
    }
    if (status == kExitNoGraphics) return status;
    if (options.coverage) {
        // NOTE: the bound on the reference's samples makes this a refusal that
        // never comes in practice; it is still a refusal, never wrong figures.
        const std::string problem = coverage_refusal();
        if (!problem.empty()) {
            std::fprintf(stderr, "encontro: %s\n", problem.c_str());
            return kExitUsage;
        }
    }
    if (platform::caught_quit_signal() != 0) {
        status = platform::kExitSignalBase + platform::caught_quit_signal();
        end_check_report(points_read_so_far());
        mark_check_report_interrupted();
    }
    return finish_options(options, status);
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
