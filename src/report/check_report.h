// The check report: every point the data file stage checks, counted with its
// distances to F and to G as the check computed them (and the distance between
// the two surface points); written after the run as JSON, as a summary for a
// person, and as the list of rejected points. With a compare file its points
// are counted into a second report, written inside the first. Memory stays the
// same whatever the file's size: the rejects go to a temporary file as they
// come and are copied to theirs when the run ends.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/extended.h"
#include "datafiles/intersection_points.h"

struct RunOptions;

// Starts a report of the run's data file (opens the rejects' temporary file when asked).
void start_check_report(const RunOptions& options);
// Counts one checked point; a point observer.
void count_checked_point(const CheckedPoint& point);
// Takes what the stage read of the file: its header and its lines.
void end_check_report(const PointFileSummary& summary);
// From now on the points counted are the compare file's (its own report).
void start_compare_report(const char* file_name);
// Takes what the stage read of the compare file; the points counted after are the data file's again.
void end_compare_report(const PointFileSummary& summary);
// Marks the report as cut short by a caught signal: it covers what was read.
void mark_check_report_interrupted();
// True when a counted point of the data file failed the check.
bool check_report_has_failures();
// True when an incomplete piece of the data file holds text (the rejects list it as incomplete).
bool check_report_has_incomplete_text();

// Which of the run's files a report is about.
enum class ReportedFile { data, compare };
// The file whose points count_checked_point counts now.
ReportedFile counted_file();
// What another part of the run adds to the reports as they are written (the
// coverage of the reference curve, for one); a member left null adds nothing.
struct ReportSection {
    // More keys at the end of one file's JSON object, each written as
    // ",\n" INDENT "\"key\": value" (no line end after the last).
    void (*json_keys)(std::FILE* out, ReportedFile file, const char* indent) = nullptr;
    // More lines at the end of one file's summary.
    void (*summary_lines)(std::FILE* out, ReportedFile file) = nullptr;
    // More lines at the end of the comparison of the two files, side by side.
    void (*comparison_lines)(std::FILE* out) = nullptr;
};
void set_report_section(const ReportSection& section);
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
int distance_decade(Extended distance);
// The key of a decade in the JSON object.
const char* decade_key(int decade);
// The smallest Extended not below 10^-k, k = 1..12: the lower end of decade 13 - k.
Extended decade_lower_bound(int k);
