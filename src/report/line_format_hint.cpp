// The hint naming the data file's line format.
#include "report/line_format_hint.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/shown_text.h"

void hint_line_format(const char* shown_name, const PointFileSummary& summary) {
    // NOTE: a file without points (empty, or a header only) has nothing
    // misread; its report says it holds no point.
    if (summary.points == 0 || summary.complete_points > 0) return;
    const std::string name = std::strcmp(shown_name, "-") == 0 ? "standard input" : shown_text(shown_name);
    std::fprintf(stderr,
                 "encontro: no line of %s gave the seven numbers of a point; a line reads "
                 "(x y z) (uF vF) (uG vG)\n",
                 name.c_str());
}
