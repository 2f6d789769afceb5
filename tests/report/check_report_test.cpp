// The check report's decades: exact powers of ten as bounds, every distance in one decade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "config/run_options.h"
#include "report/check_report.h"

namespace {

// d >= 10^-k exactly, for 0 < d < 1 and k = 1..12: d = m / 2^shift with a
// 64-bit m, compared as integers.
bool at_least_power_of_ten(long double d, int k) {
    // frexp splits d into a fraction in [0.5, 1) times 2^e, with e at most 0 because d is below 1.
    int e = 0;
    const long double fraction = std::frexp(d, &e);
    // Scaling by 2^64 makes the fraction a whole number from 2^63 up to below 2^64. Nothing is
    // lost as long as a long double carries no more than 64 significant bits.
    const auto m = static_cast<unsigned long long>(std::ldexp(fraction, 64));
    // Now d = m / 2^shift. For d = 0.5, e is 0, m is 2^63 and shift is 64.
    const int shift = 64 - e;
    // Here d is below 2^-63, about 1e-19, and so below every power asked for. Leaving now also
    // keeps the shift below within 128 bits.
    if (shift >= 127) return false;
    __extension__ typedef unsigned __int128 u128;
    // d >= 10^-k is the same as m * 10^k >= 2^shift, free of rounding. With k up to 12 the product
    // stays below 2^104. For d = 0.5 and k = 1 it is 5 * 2^64 against 2^64, so true.
    u128 scaled = m;
    for (int i = 0; i < k; ++i) scaled *= 10;
    return scaled >= (u128{1} << shift);
}

TEST(CheckReportDecades, EachLowerBoundIsTheFirstLongDoubleAtItsPowerOfTen) {
    for (int k = 1; k <= 12; ++k) {
        // The bound reaches the power and its neighbour towards zero doesn't, which together leave
        // exactly one possible value.
        const long double bound = decade_lower_bound(k);
        EXPECT_TRUE(at_least_power_of_ten(bound, k)) << k;
        EXPECT_FALSE(at_least_power_of_ten(std::nextafter(bound, 0.0L), k)) << k;
    }
}

TEST(CheckReportDecades, DistancesFallInTheirDecade) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        long double distance;
        const char* key;
    };
    // The cases sit on both sides of a bound where rounding could decide wrongly, and include the
    // values without a decade of their own: zero, infinity and NaN of either sign.
    const Case cases[] = {
        {0, "<1e-12"},
        {1e-300L, "<1e-12"},
        {std::nextafter(decade_lower_bound(12), 0.0L), "<1e-12"},
        {decade_lower_bound(12), "1e-12"},
        {3e-7L, "1e-7"},
        {std::nextafter(decade_lower_bound(6), 0.0L), "1e-7"},
        {decade_lower_bound(6), "1e-6"},
        {static_cast<long double>(0.1), "1e-1"},  // the tolerance: the double 0.1 is above 10^-1
        {0.1L, "1e-1"},
        {std::nextafter(1.0L, 0.0L), "1e-1"},
        {1, ">=1"},
        {6, ">=1"},
        {inf, ">=1"},
        {nan, "nan"},
        {-nan, "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(decade_key(distance_decade(c.distance)), c.key) << static_cast<double>(c.distance);
    }
    // Keys in the order the report lists them, small to large.
    const char* keys[kDistanceDecades] = {"<1e-12", "1e-12", "1e-11", "1e-10", "1e-9", "1e-8", "1e-7", "1e-6",
                                          "1e-5",   "1e-4",  "1e-3",  "1e-2",  "1e-1",  ">=1",  "nan"};
    // Ties each index to its key, so that the numbers returned by exact_decade below can be
    // compared with distance_decade directly.
    for (int i = 0; i < kDistanceDecades; ++i) EXPECT_STREQ(decade_key(i), keys[i]);
}

// The decade as the exact comparisons give it.
int exact_decade(long double d) {
    // NaN must be asked for first: it fails every comparison below and would end up as decade 0.
    if (std::isnan(d)) return 14;
    if (d >= 1) return 13;
    for (int k = 1; k <= 12; ++k) {
        // k rises from the largest power down, so the first hit is the right decade. 3e-7 first
        // passes at k = 7 and gives 6, the index of "1e-7". Zero is kept out because the exact
        // comparison needs d above 0.
        if (d > 0 && at_least_power_of_ten(d, k)) return 13 - k;
    }
    return 0;
}

TEST(CheckReportDecades, EveryDistanceAsTheExactComparisonsGiveIt) {
    std::mt19937_64 rng(4421);
    // Random exponents rather than random distances, so small decades get as many samples as large
    // ones. The range runs from below the lowest bound to about 3.16, above 1.
    std::uniform_real_distribution<double> exponent(-14.0, 0.5);
    std::vector<long double> distances;
    for (int i = 0; i < 200000; ++i) distances.push_back(std::pow(10.0L, static_cast<long double>(exponent(rng))));
    // Around every decade bound and every power of two, a few long doubles apart.
    for (int k = 1; k <= 12; ++k) {
        for (int s = -3; s <= 3; ++s) {
            long double d = decade_lower_bound(k);
            // s gives the direction and the number of steps: -3 is three long doubles below the
            // bound, 0 the bound itself.
            for (int i = 0; i < std::abs(s); ++i) d = std::nextafter(d, s < 0 ? 0.0L : 2.0L);
            distances.push_back(d);
        }
    }
    // The spacing of long doubles changes at powers of two. Starting at 2^-70 also takes in the
    // early return for tiny distances, which sets in just below 2^-63.
    for (int e = -70; e <= 1; ++e) {
        for (int s = -3; s <= 3; ++s) {
            long double d = std::ldexp(1.0L, e);
            // The upper target is 4 here, because 2^1 is among the values and couldn't move up
            // towards 2.
            for (int i = 0; i < std::abs(s); ++i) d = std::nextafter(d, s < 0 ? 0.0L : 4.0L);
            distances.push_back(d);
        }
    }
    for (const long double d : distances) {
        ASSERT_EQ(distance_decade(d), exact_decade(d)) << static_cast<double>(d);
    }
}

}  // namespace

// The report as it stands while the run goes on: the counts of the points so
// far, then, once the file's end is known, exactly what the run writes.
TEST(CheckReportSoFar, CountsThePointsSoFarThenMatchesTheWrittenReport) {
    // The counts live behind the report functions, not in an object held here, so the calls must
    // keep their order: start, points, end, write.
    RunOptions options;
    options.data_file = "so_far.txt";
    start_check_report(options);
    const IntersectionPoint listed{1, 2, 3, 0.5f, 0.5f, 1, 2};
    auto point = [&](int64_t line, long double df, long double dg, int fields) {
        // A point passes when both distances are below 0.1. The second point has dF 0.5 and a
        // small dG, so it fails and counts as off F alone.
        PointCheck check{df, dg, static_cast<double>(df), static_cast<double>(dg), df < 0.1L && dg < 0.1L};
        count_checked_point(CheckedPoint{line, "(1 2 3) (0.5 0.5) (1 2)\n", 24, fields, &listed, check});
    };
    point(2, 1e-7L, 2e-8L, 7);
    point(3, 0.5L, 1e-9L, 7);
    std::string json = check_report_json_so_far();
    EXPECT_NE(json.find("\"data_file\": \"so_far.txt\""), std::string::npos) << json;
    // The number of lines stays 0 until end_check_report supplies it.
    EXPECT_NE(json.find("\"lines\": 0,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"points\": 2,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"passed\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"failed_off_f\": 1,"), std::string::npos) << json;
    // Three fields instead of seven: the point is counted with the others and also as incomplete.
    point(4, 1e-3L, 1e-3L, 3);
    json = check_report_json_so_far();
    EXPECT_NE(json.find("\"points\": 3,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"incomplete\": 1,"), std::string::npos) << json;

    end_check_report(PointFileSummary{true, 4});
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "/so_far.json";
    // options keeps a bare pointer into file, so that string has to live until the reports are
    // written.
    options.report_json = file.c_str();
    ASSERT_TRUE(write_check_reports(options));
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string written;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) written.append(buffer, got);
    std::fclose(in);
    std::remove(file.c_str());
    // Byte for byte: the text built in memory and the written file must not drift apart.
    EXPECT_EQ(check_report_json_so_far(), written);
    EXPECT_NE(written.find("\"lines\": 4,"), std::string::npos) << written;
    const std::string summary = check_report_summary_so_far();
    EXPECT_EQ(summary.rfind("Check of so_far.txt: 4 lines (line 1 a header), 3 points\n", 0), 0u) << summary;
}
