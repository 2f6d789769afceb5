// What the command line asks of the run, beside the settings record: one plain
// record that the command line fills and the parts of the run read.
#pragma once
#include <array>

struct RunOptions {
    const char* data_file = nullptr;    // the first argument that is not an option; "-": standard input
    const char* output = nullptr;       // -o, --output: a .png, .svg or .pdf written when graphics end
    bool report = false;                // --report: the check summary on standard output
    const char* report_json = nullptr;  // --report-json: "-" is standard output
    const char* rejects = nullptr;      // --rejects: "-" is standard output
    bool strict = false;                // --strict: status 65 when a point failed the check
    bool show_rejected = false;         // --show-rejected: failed points drawn in light red
    bool follow = false;                // --follow: keep reading the data file as it grows
    int threads = 0;                    // --threads: 0 is the machine's cores
    double tolerance_f = 0.1;           // --tolerance: the check's bound for F
    double tolerance_g = 0.1;           // and for G (positive finite)
    const char* compare = nullptr;      // --compare: a second data file drawn over the first; "-": standard input
    bool colour_by_distance = false;    // --colour-by distance: passing points coloured by their distance
    bool paper_figure = false;          // --figure paper: the -o figure drawn for print
    double figure_width_pt = 0;         // --figure-width: the paper figure's width in points; 0: the default
    bool interactive = false;           // --interactive: turn, zoom and inspect once the points are drawn
    bool coverage = false;              // --coverage: how much of the true intersection the points cover
    double coverage_radius = 0.1;       // --coverage-radius: a sample is covered by a point this near
    bool show_missed = false;           // --show-missed: the samples no point covers drawn in white
};

// A file the run writes, with the option that names it (file nullptr: not asked for).
struct NamedOutput {
    const char* option;
    const char* file;
};
// The files the options write: the screen file, the JSON report, the rejects.
inline std::array<NamedOutput, 3> named_outputs(const RunOptions& options) {
    return {{{"--output", options.output}, {"--report-json", options.report_json}, {"--rejects", options.rejects}}};
}
