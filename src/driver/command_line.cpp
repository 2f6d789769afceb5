// The command line, read through one table of options. Options start with "--"
// (plus -o and -h) and may stand before or after the data file; "--" ends them;
// "-" alone is standard input; of the other arguments the first is the data
// file and the rest are ignored, as they always were. A value follows its
// option as the next argument, or after "=" in the long form (--output=a.png).
// An option given twice keeps its later value.
//
// NOTE: the old program took its one argument as the data file, whatever it
// looked like. So that no option changes what such a run does, a lone argument
// that names an existing file (or directory entry) is still the data file, even
// when it looks like an option; only when nothing of that name exists is it read
// as an option (`encontro --help`). With more than one argument, a data file
// whose name starts with "-" is given after "--" (or as ./-name).
#include "driver/command_line.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/text_ops.h"
#include "platform/output/screen_files.h"
#include "platform/system/file_clash.h"

namespace {

// Largest --threads: far beyond any machine's cores, small enough never to
// exhaust the process's resources.
constexpr long kMaxThreads = 1024;

// Stores an option's value (nullptr for one that takes none); false with
// problem set when the value cannot be used.
using ApplyOption = bool (*)(RunOptions& options, const char* written_name, const char* value,
                             std::string& problem);

struct OptionSpec {
    const char* long_name;   // "--output"
    const char* short_name;  // "-o", or nullptr
    const char* value_name;  // "FILE", "N"; nullptr when the option takes no value
    const char* meaning;     // its line of the help
    CommandAction action;    // help and version end the reading; every other option: run
    ApplyOption apply;       // nullptr for help and version
};

bool set_output(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    if (platform::screen_file_format(value) != nullptr) {
        options.output = value;
        return true;
    }
    problem = std::string("option '") + written_name + "': '" + value + "' does not end in " + platform::screen_file_extensions();
    return false;
}

// A file option's value: a file name, or "-" for standard output.
bool file_name_given(const char* written_name, const char* value, std::string& problem) {
    if (*value != '\0') return true;
    problem = std::string("option '") + written_name + "' needs a file name";
    return false;
}

bool set_report_json(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    if (!file_name_given(written_name, value, problem)) return false;
    options.report_json = value;
    return true;
}

bool set_rejects(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    if (!file_name_given(written_name, value, problem)) return false;
    options.rejects = value;
    return true;
}

bool set_threads(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    // Digits only: no sign, no blanks, no leading "+".
    long count = 0;
    bool whole = *value != '\0';
    for (const char* p = value; whole && *p != '\0'; ++p) {
        whole = *p >= '0' && *p <= '9';
        if (whole) count = count > kMaxThreads ? count : count * 10 + (*p - '0');
    }
    if (whole && count >= 1 && count <= kMaxThreads) {
        options.threads = static_cast<int>(count);
        return true;
    }
    problem = std::string("option '") + written_name + "' needs a whole number from 1 to " +
              std::to_string(kMaxThreads) + ", not '" + value + "'";
    return false;
}

// A positive finite number written whole, as strtod reads it (no blanks around it).
bool read_tolerance(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value) && value > 0;
}

// T for both surfaces, or TF,TG: one for F and one for G.
bool set_tolerance(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    const std::string text = value;
    const size_t comma = text.find(',');
    double f = 0, g = 0;
    const bool read = comma == std::string::npos
                          ? read_tolerance(text, f) && read_tolerance(text, g)
                          : read_tolerance(text.substr(0, comma), f) && read_tolerance(text.substr(comma + 1), g);
    if (read) {
        options.tolerance_f = f;
        options.tolerance_g = g;
        return true;
    }
    problem = std::string("option '") + written_name +
              "' needs a positive finite number, or two joined by a comma (F's,G's), not '" + value + "'";
    return false;
}

bool set_compare(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    if (!file_name_given(written_name, value, problem)) return false;
    options.compare = value;
    return true;
}

bool set_coverage_radius(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    char* end = nullptr;
    const double radius = std::strtod(value, &end);
    if (*value != '\0' && *end == '\0' && std::isfinite(radius) && radius > 0) {
        options.coverage_radius = radius;
        options.coverage = true;
        return true;
    }
    problem = std::string("option '") + written_name + "' needs a positive finite number, not '" + value + "'";
    return false;
}

bool set_coverage(RunOptions& options, const char*, const char*, std::string&) {
    options.coverage = true;
    return true;
}
bool set_show_missed(RunOptions& options, const char*, const char*, std::string&) {
    options.show_missed = true;
    options.coverage = true;
    return true;
}

bool set_colour_by(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    if (std::strcmp(value, "distance") == 0) {
        options.colour_by_distance = true;
        return true;
    }
    problem = std::string("option '") + written_name + "' knows only 'distance', not '" + value + "'";
    return false;
}

bool set_figure(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    if (std::strcmp(value, "paper") == 0) {
        options.paper_figure = true;
        return true;
    }
    problem = std::string("option '") + written_name + "' knows only 'paper', not '" + value + "'";
    return false;
}

bool set_figure_width(RunOptions& options, const char* written_name, const char* value, std::string& problem) {
    const double points = figure_width_in_points(value);
    if (points > 0) {
        options.figure_width_pt = points;
        return true;
    }
    problem = std::string("option '") + written_name +
              "' needs a positive width of at most 2 m with its unit (cm, mm, in or pt), not '" + value + "'";
    return false;
}

bool set_report(RunOptions& options, const char*, const char*, std::string&) {
    options.report = true;
    return true;
}
bool set_strict(RunOptions& options, const char*, const char*, std::string&) {
    options.strict = true;
    return true;
}
bool set_show_rejected(RunOptions& options, const char*, const char*, std::string&) {
    options.show_rejected = true;
    return true;
}
bool set_interactive(RunOptions& options, const char*, const char*, std::string&) {
    options.interactive = true;
    return true;
}
bool set_follow(RunOptions& options, const char*, const char*, std::string&) {
    options.follow = true;
    return true;
}

// Every option, in the order the help lists them.
const OptionSpec kOptions[] = {
    {"--output", "-o", "FILE", "write the final screen to FILE (.png, .svg, .pdf)", CommandAction::run, set_output},
    {"--report", nullptr, nullptr, "print the check summary after the run", CommandAction::run, set_report},
    {"--report-json", nullptr, "FILE", "write the check report to FILE as JSON", CommandAction::run,
     set_report_json},
    {"--rejects", nullptr, "FILE", "write the failed points and incomplete lines to FILE", CommandAction::run,
     set_rejects},
    {"--strict", nullptr, nullptr, "exit 65 when a point failed or a line is incomplete", CommandAction::run,
     set_strict},
    {"--show-rejected", nullptr, nullptr, "draw the failed points too, at their listed (x, y, z)",
     CommandAction::run, set_show_rejected},
    {"--follow", nullptr, nullptr, "keep reading DATA_FILE as it grows, by its name", CommandAction::run,
     set_follow},
    {"--interactive", nullptr, nullptr, "then turn, zoom and inspect the picture (keys v c w q)",
     CommandAction::run, set_interactive},
    {"--threads", nullptr, "N", "threads reading and checking points, 1 to 1024", CommandAction::run,
     set_threads},
    {"--tolerance", nullptr, "T", "the check's tolerance: T, or TF,TG for F and G (0.1)", CommandAction::run,
     set_tolerance},
    {"--compare", nullptr, "FILE2", "check FILE2 too and draw its points in light green", CommandAction::run,
     set_compare},
    {"--coverage", nullptr, nullptr, "measure how much of the true curve the points cover",
     CommandAction::run, set_coverage},
    {"--coverage-radius", nullptr, "R", "a point covers the curve within R (default 0.1)",
     CommandAction::run, set_coverage_radius},
    {"--show-missed", nullptr, nullptr, "draw the uncovered part of the curve in white",
     CommandAction::run, set_show_missed},
    {"--colour-by", nullptr, "WHAT", "distance: each point coloured by max(dF, dG)", CommandAction::run,
     set_colour_by},
    {"--figure", nullptr, "paper", "the -o figure for print: white, real text, legend", CommandAction::run,
     set_figure},
    {"--figure-width", nullptr, "W", "its width: 8.5cm, 85mm, 3.35in, 240pt (16cm)", CommandAction::run,
     set_figure_width},
    {"--help", "-h", nullptr, "print this help and exit", CommandAction::help, nullptr},
    {"--version", nullptr, nullptr, "print the version and exit", CommandAction::version, nullptr},
};

const OptionSpec* find_option(const std::string& name) {
    for (const OptionSpec& spec : kOptions) {
        if (name == spec.long_name || (spec.short_name != nullptr && name == spec.short_name)) return &spec;
    }
    return nullptr;
}

// "-" alone names standard input, so it is not an option.
bool looks_like_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

bool names_existing_file(const char* argument) {
    struct stat info;
    return lstat(argument, &info) == 0;
}

// An output that would overwrite the data file, or another output, or a compare
// file that is standard input as the data file is: the problem, or "".
std::string colliding_outputs(const RunOptions& options) {
    const auto outputs = named_outputs(options);
    const char* data_file = std::strcmp(options.data_file, "-") == 0 ? "/dev/stdin" : options.data_file;
    const char* compare = options.compare;
    if (compare != nullptr && std::strcmp(compare, "-") == 0) compare = "/dev/stdin";
    if (compare != nullptr && std::strcmp(compare, "/dev/stdin") == 0 && std::strcmp(data_file, "/dev/stdin") == 0) {
        return "option '--compare': standard input is already the data file";
    }
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const NamedOutput& out = outputs[i];
        // Standard output may take several reports one after the other.
        if (out.file == nullptr || std::strcmp(out.file, "-") == 0) continue;
        if (platform::same_file_place(out.file, data_file)) {
            return std::string("option '") + out.option + "': '" + out.file + "' is the data file";
        }
        for (size_t j = 0; j < i; ++j) {
            if (outputs[j].file != nullptr && platform::same_file_place(out.file, outputs[j].file)) {
                return std::string("option '") + out.option + "': '" + out.file + "' is also the file of '" +
                       outputs[j].option + "'";
            }
        }
    }
    return "";
}

// Options that only make sense with another: the problem, or "".
std::string missing_companions(const RunOptions& options) {
    if (options.paper_figure && options.output == nullptr)
        return "option '--figure' needs an output file (-o FILE.svg, .pdf or .png)";
    if (options.figure_width_pt > 0 && !options.paper_figure) return "option '--figure-width' needs '--figure paper'";
    return "";
}

}  // namespace

double figure_width_in_points(const char* text) {
    // A number, then its unit: digits with at most one point, no sign, no exponent, no blanks.
    struct Unit {
        const char* name;
        double points;
    };
    static const Unit kUnits[] = {{"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"in", 72.0}, {"pt", 1.0}};
    constexpr double kLargest = 200.0 * 72.0 / 2.54;  // 2 m
    const char* p = text;
    double number = 0, scale = 0;
    bool digits = false;
    for (; (*p >= '0' && *p <= '9') || (*p == '.' && scale == 0); ++p) {
        if (*p == '.') {
            scale = 1;
            continue;
        }
        digits = true;
        if (scale != 0) scale /= 10;
        number = scale != 0 ? number + (*p - '0') * scale : number * 10 + (*p - '0');
        if (number > 1e9) return 0;
    }
    if (!digits) return 0;
    for (const Unit& unit : kUnits) {
        if (std::strcmp(p, unit.name) != 0) continue;
        const double points = number * unit.points;
        // NOTE: 2 m itself is allowed, with room for the rounding of 200cm or 2000mm.
        return points > 0 && points <= kLargest * (1 + 1e-12) ? points : 0;
    }
    return 0;
}

CommandLine read_command_line(int argc, char** argv) {
    CommandLine command;
    RunOptions& options = command.options;
    if (argc == 2 && names_existing_file(argv[1])) {
        options.data_file = argv[1];
        return command;
    }
    // NOTE: help and version win wherever they stand, even over a problem found
    // before or after them; otherwise the first problem is the one reported.
    CommandAction early_end = CommandAction::run;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (options_ended || !looks_like_option(argument)) {
            if (options.data_file == nullptr) options.data_file = argument;
            continue;
        }
        command.options_given = true;
        if (std::strcmp(argument, "--") == 0) {
            options_ended = true;
            continue;
        }
        std::string name = argument;
        const char* attached_value = nullptr;
        if (name.rfind("--", 0) == 0) {
            const size_t equals = name.find('=');
            if (equals != std::string::npos) {
                name.resize(equals);
                attached_value = argument + equals + 1;
            }
        }
        std::string problem;
        const OptionSpec* spec = find_option(name);
        if (spec == nullptr) {
            problem = "unknown option '" + name + "'";
        } else if (spec->value_name == nullptr && attached_value != nullptr) {
            problem = "option '" + name + "' takes no value";
        } else if (spec->action != CommandAction::run) {
            if (early_end == CommandAction::run) early_end = spec->action;
        } else {
            const char* value = attached_value;
            if (spec->value_name != nullptr && value == nullptr) {
                if (i + 1 < argc) value = argv[++i];
                else problem = "option '" + name + "' needs a value (" + spec->value_name + ")";
            }
            if (problem.empty()) spec->apply(options, name.c_str(), value, problem);
        }
        if (command.problem.empty()) command.problem = problem;
    }
    if (early_end != CommandAction::run) {
        command.action = early_end;
    } else if (!command.problem.empty()) {
        command.action = CommandAction::refuse;
    } else if (options.data_file == nullptr) {
        command.action = CommandAction::old_usage;
    } else {
        command.problem = colliding_outputs(options);
        if (command.problem.empty()) command.problem = missing_companions(options);
        if (!command.problem.empty()) command.action = CommandAction::refuse;
    }
    return command;
}

void print_option_help(std::FILE* out) {
    std::fprintf(out,
                 "Usage: encontro [OPTION]... DATA_FILE\n"
                 "Draws the surfaces F and G, checks every point DATA_FILE lists against both\n"
                 "and plots those that pass. Options may stand before or after DATA_FILE.\n"
                 "The settings come from encontro.cfg and, with x_subdiv=S, the cells from\n"
                 "subdiv.txt, both in the current directory.\n\n");
    for (const OptionSpec& spec : kOptions) {
        std::string names = spec.short_name != nullptr ? std::string(spec.short_name) + ", " : std::string("    ");
        names += spec.long_name;
        if (spec.value_name != nullptr) names = names + " " + spec.value_name;
        std::fprintf(out, "  %-23s %s\n", names.c_str(), spec.meaning);
    }
    std::fprintf(out,
                 "  %-23s %s\n\n"
                 "DATA_FILE - is standard input; a report FILE - is standard output. Without\n"
                 "ENCONTRO_VIDEO in the environment, --output makes the run headless. Without\n"
                 "--threads, one thread a core reads and checks the points. --interactive\n"
                 "keeps every passing point in memory, 40 bytes each (with --show-rejected\n"
                 "the failed ones too).\n\n"
                 "Exit status: 0 done, 1 a file could not be written, 2 bad input script,\n"
                 "64 bad command line, 65 --strict and a point failed (or a coverage gap over 2R),\n"
                 "66 data file not opened, 69 no graphics, 74 a file could not be read or the\n"
                 "display went away, 129 SIGHUP, 130 SIGINT or 143 SIGTERM ended the run (the\n"
                 "reports are written, marked interrupted).\n",
                 "    --", "end of the options");
}

const char* program_version() { return ENCONTRO_VERSION; }
