// The sections another part of the run adds to the check report: their keys
// at the end of each file's JSON object (the compare file's too, one step
// deeper), their lines after each summary and after the comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/run_options.h"
#include "datafiles/intersection_points.h"
#include "report/check_report.h"
#include "support/run_program.h"

namespace {

const char* file_name(ReportedFile file) { return file == ReportedFile::data ? "data" : "compare"; }

// Called after the object's last value, so it begins with the comma and leaves out a closing
// newline. The indent comes from the caller, which is how the same function serves the deeper
// compare object.
void json_keys(std::FILE* out, ReportedFile file, const char* indent) {
    std::fprintf(out, ",\n%s\"added\": \"%s\"", indent, file_name(file));
}
void summary_lines(std::FILE* out, ReportedFile file) { std::fprintf(out, "  added to %s\n", file_name(file)); }
void comparison_lines(std::FILE* out) { std::fprintf(out, "  added to the comparison\n"); }

// One point checked: passing when distance is below the tolerance.
void count(long double distance, int64_t line, ReportedFile expected_file) {
    // An all-zero point is enough, as only the distances matter here. One value fills every
    // distance, so 1e-7 passes and 0.5 fails.
    const IntersectionPoint listed{};
    PointCheck check{distance, distance, static_cast<double>(distance), static_cast<double>(distance),
                     distance < 0.1L, distance, static_cast<double>(distance)};
    // sizeof counts the closing null byte too, hence the minus one: 20 characters with the
    // newline.
    const char text[] = "(0 0 0) (0 0) (0 0)\n";
    count_checked_point(CheckedPoint{line, text, sizeof text - 1, 7, &listed, check});
    // The report itself has to know which file the point went to; the caller states what it
    // expects.
    EXPECT_EQ(counted_file(), expected_file);
}

TEST(ReportSections, AddedKeysAndLinesStandAtTheEndOfEachFilesPart) {
    testing_support::TempDir dir;
    RunOptions options;
    options.data_file = "a.txt";
    options.report = true;
    const std::string json_file = dir.file("r.json");
    options.report_json = json_file.c_str();
    // The data file's report is finished before the compare file's starts, since points go to
    // whichever is being counted.
    start_check_report(options);
    count(1e-7L, 2, ReportedFile::data);
    end_check_report(PointFileSummary{true, 2, 1, 1});
    start_compare_report("b.txt");
    count(0.5L, 1, ReportedFile::compare);
    end_compare_report(PointFileSummary{false, 1, 1, 1});
    EXPECT_EQ(counted_file(), ReportedFile::data);  // the data file's again, for a followed file
    // The section is set after the counting and still takes effect: its functions are called while
    // the reports are written.
    set_report_section({json_keys, summary_lines, comparison_lines});
    testing::internal::CaptureStdout();
    const bool written = write_check_reports(options);
    const std::string summary = testing::internal::GetCapturedStdout();
    // Cleared before the first ASSERT can leave the test, otherwise the functions would add their
    // text to the reports of later tests. The one below expects none.
    set_report_section({});
    ASSERT_TRUE(written);

    const std::string json = testing_support::read_file_bytes(json_file);
    // The data file's key stands before the compare object, at the outer indent of two spaces.
    const size_t data_added =
        json.find("}},\n  \"added\": \"data\",\n  \"compare\": {\n    \"data_file\": \"b.txt\",\n");
    ASSERT_NE(data_added, std::string::npos) << json;
    EXPECT_NE(json.find("\n  \"distance_fg\": {", 0), std::string::npos);
    // The compare file's key is the last one inside its object, two spaces deeper, followed by
    // both closing braces.
    const std::string ending = "}},\n    \"added\": \"compare\"\n  }\n}\n";
    ASSERT_GE(json.size(), ending.size());
    // The size check above keeps the start position from wrapping around on a short text.
    EXPECT_EQ(json.substr(json.size() - ending.size()), ending) << json;
    // Four spaces of indent place this count in the compare object, whose single point failed at
    // 0.5.
    EXPECT_NE(json.find("\n    \"failed\": 1,\n"), std::string::npos) << json;

    const size_t data_lines = summary.find("\n  added to data\n");
    const size_t compared = summary.find("\nCompared: a.txt (first) and b.txt (second)\n");
    // From here on the name hides the function of the same name, which was handed over above.
    const size_t comparison_lines = summary.find("\n  added to the comparison\n");
    ASSERT_NE(data_lines, std::string::npos) << summary;
    ASSERT_NE(compared, std::string::npos) << summary;
    EXPECT_LT(data_lines, compared);
    EXPECT_GT(comparison_lines, compared);
    EXPECT_EQ(summary.find("added to compare"), std::string::npos) << summary;  // one summary, then the comparison
    // 26 is the length of that last line with its newline, so nothing may follow it.
    EXPECT_EQ(summary.substr(summary.size() - 26), "  added to the comparison\n");
}

TEST(ReportSections, WithoutACompareFileTheReportEndsAsBefore) {
    testing_support::TempDir dir;
    RunOptions options;
    options.data_file = "a.txt";
    const std::string json_file = dir.file("r.json");
    options.report_json = json_file.c_str();
    start_check_report(options);
    count(1e-7L, 2, ReportedFile::data);
    end_check_report(PointFileSummary{true, 2, 1, 1});
    ASSERT_TRUE(write_check_reports(options));
    const std::string json = testing_support::read_file_bytes(json_file);
    EXPECT_EQ(json.find("compare"), std::string::npos);
    // With no section set and no compare file, the innermost objects close and the report ends at
    // once.
    EXPECT_EQ(json.substr(json.size() - 5), "}}\n}\n") << json;
}

}  // namespace
