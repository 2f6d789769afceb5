// The check report as the run goes on, for the page: web/page.js asks for it a
// few times a second while the program draws or waits (the program is then
// paused in a yield to the browser, between two points), and shows it.
#include <emscripten.h>

#include <string>

#include "report/check_report.h"

namespace {

std::string report_text;  // what the last call returned, kept until the next

}  // namespace

// The report of the points counted so far: the JSON object when json is
// nonzero, else the summary a person reads. The text stays valid until the
// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* encontro_report_so_far(int json) {
    report_text = json != 0 ? check_report_json_so_far() : check_report_summary_so_far();
    return report_text.c_str();
}
