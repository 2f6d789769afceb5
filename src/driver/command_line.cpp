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
    {"--rejects", nullptr, "FILE", "write each point that failed the check to FILE", CommandAction::run,
     set_rejects},
    {"--strict", nullptr, nullptr, "exit with status 65 when a point failed the check", CommandAction::run,
     set_strict},
    {"--show-rejected", nullptr, nullptr, "draw the failed points too, at their listed (x, y, z)",
     CommandAction::run, set_show_rejected},
    {"--follow", nullptr, nullptr, "keep reading DATA_FILE as it grows, by its name", CommandAction::run,
     set_follow},
    {"--interactive", nullptr, nullptr, "then turn, zoom and inspect the picture (keys v c w q)",
     CommandAction::run, set_interactive},
    {"--threads", nullptr, "N", "threads reading and checking points, 1 to 1024", CommandAction::run,
     set_threads},
    {"--coverage", nullptr, nullptr, "measure how much of the true curve the points cover",
     CommandAction::run, set_coverage},
    {"--coverage-radius", nullptr, "R", "a point covers the curve within R (default 0.1)",
     CommandAction::run, set_coverage_radius},
    {"--show-missed", nullptr, nullptr, "draw the uncovered part of the curve in white",
     CommandAction::run, set_show_missed},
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

// An output that would overwrite the data file, or another output: the problem, or "".
std::string colliding_outputs(const RunOptions& options) {
    struct Output {
        const char* option;
        const char* file;
    };
    const Output outputs[] = {{"--output", options.output},
                              {"--report-json", options.report_json},
                              {"--rejects", options.rejects}};
    const char* data_file = std::strcmp(options.data_file, "-") == 0 ? "/dev/stdin" : options.data_file;
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const Output& out = outputs[i];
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

}  // namespace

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
