// The check report: every point the data file stage checks, counted with its
// distances to F and to G as the check computed them; written after the run as
// JSON, as a summary for a person, and as the list of rejected points. Memory
// stays the same whatever the file's size: the rejects go to a temporary file
// as they come and are copied to theirs when the run ends.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "datafiles/intersection_points.h"

struct RunOptions;

// Starts a report of the run's data file (opens the rejects' temporary file when asked).
void start_check_report(const RunOptions& options);
// Counts one checked point; a point observer.
void count_checked_point(const CheckedPoint& point);
// Takes what the stage read of the file: its header and its lines.
void end_check_report(const PointFileSummary& summary);
// Marks the report as cut short by a caught signal: it covers what was read.
void mark_check_report_interrupted();
// True when a counted point failed the check.
bool check_report_has_failures();
// Writes the reports the options ask for: the rejects, the JSON, the summary
// on standard output. A file that cannot be written is named on standard error
// with the reason; the others are still written. False when one failed.
bool write_check_reports(const RunOptions& options);
// The report as it stands while the run goes on, for a display that shows it
// live (the page): the JSON object, or the summary, of the points counted so
// far. Before the data file's end "lines" is 0 and "header" false; after it,
// each is what write_check_reports writes.
std::string check_report_json_so_far();
std::string check_report_summary_so_far();

// The pieces of the reports, for tests.
// Decade of a distance, as the "decades" keys count it: 0 "<1e-12", k = 1..12
// "1e-(13-k)" (distances in [10^(k-13), 10^(k-12))), 13 ">=1", 14 "nan".
constexpr int kDistanceDecades = 15;
int distance_decade(long double distance);
// The key of a decade in the JSON object.
const char* decade_key(int decade);
// The smallest long double not below 10^-k, k = 1..12: the lower end of decade 13 - k.
long double decade_lower_bound(int k);
