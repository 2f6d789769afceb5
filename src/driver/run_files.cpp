// The run's files for the clash check of its outputs.
#include "driver/run_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/shown_text.h"
#include "config/settings.h"
#include "driver/command_line.h"
#include "platform/system/file_clash.h"

namespace {

// Same value as kExitUsage in driver/driver.h; a change to one needs the other.
constexpr int kRefusedOption = 64;   // as a bad command line
constexpr int kRefusedSnapshot = 1;  // as a snapshot that could not be written

}  // namespace

// Inputs are noted before outputs, so the first output is already checked against them. The first
// clash ends the run of checks, leaving later outputs unnoted.
int note_run_files(const RunOptions& options, const char* data_file, const char* config_file) {
    using platform::FileUse;
    platform::forget_run_files();
    platform::note_run_file(data_file, FileUse::input, "the data file");
    // The null test must come first, as a std::string cannot be built from null.
    if (options.compare != nullptr && std::string(options.compare) != "-")
        platform::note_run_file(options.compare, FileUse::input, "the file of '--compare'");
    platform::note_run_file(config_file, FileUse::input, "the settings file");
    // With x_subdiv at 0 the subdivision file is not noted, so its name alone refuses no output.
    if (settings.x_subdiv != 0) platform::note_run_file(settings.subdiv_file, FileUse::input, "the subdivision file");
    platform::note_run_file(std::getenv("ENCONTRO_INPUT"), FileUse::input, "the input script");

    const auto outputs = named_outputs(options);
    for (const NamedOutput& out : outputs) {
        // Standard output may take several reports one after the other.
        if (out.file == nullptr || std::string(out.file) == "-") continue;
        // Checked before it is noted, so an output meets only the files ahead of it. If two
        // options name the same file, the first passes and is noted, and the second is refused
        // with 64.
        const std::string role = platform::clashing_run_file(out.file, FileUse::output);
        if (!role.empty()) {
            std::fprintf(stderr, "encontro: option '%s': '%s' is %s\nTry 'encontro --help' for more information.\n",
                         out.option, shown_text(out.file).c_str(), role.c_str());
            return kRefusedOption;
        }
        platform::note_run_file(out.file, FileUse::output, std::string("the file of '") + out.option + "'");
    }
    const char* snapshot = std::getenv("ENCONTRO_SNAPSHOT");
    // An unset and an empty variable both mean no snapshot. Coming last, the snapshot is checked
    // against the options' files too.
    if (snapshot != nullptr && *snapshot != '\0') {
        const std::string role = platform::clashing_run_file(snapshot, FileUse::snapshot);
        if (!role.empty()) {
            std::fprintf(stderr, "encontro: ENCONTRO_SNAPSHOT '%s' is %s; nothing is drawn\n",
                         shown_text(snapshot).c_str(), role.c_str());
            return kRefusedSnapshot;
        }
        platform::note_run_file(snapshot, FileUse::snapshot, "the file of ENCONTRO_SNAPSHOT");
    }
    return 0;
}
