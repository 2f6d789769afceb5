// Checking a listed point against both surfaces, and the shared evaluation of
// F that the check and the drawing use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SurfaceFPoint, EqualsTheThreeCoordinateFunctionsBitForBit) {
    std::mt19937_64 rng(5101);
    std::uniform_real_distribution<double> domain(-M_PI, M_PI);
    std::uniform_real_distribution<double> wide(-1000.0, 1000.0);
    std::uniform_real_distribution<float> as_read(-7.0f, 7.0f);
    for (int i = 0; i < 300000; ++i) {
        double u, v;
        if (i % 3 == 0) {
            u = domain(rng);
            v = domain(rng);
        } else if (i % 3 == 1) {
            u = wide(rng);
            v = wide(rng);
        } else {
            // Parameters as they come from the file: floats widened to double.
            u = as_read(rng);
            v = as_read(rng);
        }
        const SurfacePoint f = surface_f_point(u, v);
        ASSERT_TRUE(same_bits(f.x, surface_f_x(u, v))) << "x at " << u << ", " << v;
        ASSERT_TRUE(same_bits(f.y, surface_f_y(u, v))) << "y at " << u << ", " << v;
        ASSERT_TRUE(same_bits(f.z, surface_f_z(u, v))) << "z at " << u << ", " << v;
    }
}

TEST(SurfaceFPoint, KnownPoints) {
    const SurfacePoint at_origin = surface_f_point(0, 0);
    EXPECT_EQ(at_origin.x, 7.0);
    EXPECT_EQ(at_origin.y, 0.0);
    EXPECT_EQ(at_origin.z, 0.0);
    const SurfacePoint top = surface_f_point(M_PI / 10, 0);
    EXPECT_NEAR(top.x, 4 * std::cos(M_PI / 10), 1e-12);
    EXPECT_NEAR(top.y, 4 * std::sin(M_PI / 10), 1e-12);
    EXPECT_NEAR(top.z, 3.0, 1e-12);
}

// A listed point that lies on both surfaces, from F's parameters.
struct Listed {
    double x, y, z, uF, vF, uG, vG;
};
Listed on_both(double uF, double vF) {
    const double x = surface_f_x(uF, vF), y = surface_f_y(uF, vF);
    // G's z at (x, y) need not equal F's z; these tests move only what they need.
    return Listed{x, y, surface_f_z(uF, vF), uF, vF, x, y};
}
int16_t check(const Listed& p) { return check_intersection_point(p.x, p.y, p.z, p.uF, p.vF, p.uG, p.vG); }

// True, with the point, when F(uF, v) crosses the saddle for some v (the first such v).
bool intersection_at(double uF, Listed& found) {
    double vF = 0;
    if (!first_root_in_v(uF, RootSearch{-M_PI, M_PI, 400, 100}, vF)) return false;
    found = on_both(uF, vF);
    return true;
}

// A real intersection: F(uF, vF) lies on the saddle. Found by bisection on vF,
// from the first change of sign at or after uF (tried in steps of 0.01).
Listed intersection_near(double uF_from) {
    for (int step = 0; step < 1000; ++step) {
        const double uF = uF_from + 0.01 * step;
        Listed found{};
        if (intersection_at(uF, found)) return found;
    }
    ADD_FAILURE() << "no intersection after uF = " << uF_from;
    return Listed{};
}

TEST(CheckIntersectionPoint, ARealIntersectionPasses) {
    for (double uF : {-3.0, -1.2, 0.0, 0.3, 1.0, 2.5}) {
        const Listed p = intersection_near(uF);
        EXPECT_EQ(check(p), 1) << "uF " << uF;
    }
}

TEST(CheckIntersectionPoint, EachCoordinateOffEitherSurfaceFails) {
    const Listed base = intersection_near(0.3);
    ASSERT_EQ(check(base), 1);
    struct Case {
        const char* what;
        double Listed::*field;
        double delta;
        int16_t expected;
    };
    const Case cases[] = {
        {"x near both", &Listed::x, 0.05, 1},    {"x off both", &Listed::x, 0.15, 0},
        {"y near both", &Listed::y, -0.09, 1},   {"y off both", &Listed::y, -0.15, 0},
        {"z near both", &Listed::z, 0.099, 1},   {"z off both", &Listed::z, 0.1001, 0},
        {"uF moved", &Listed::uF, 0.2, 0},       {"vF moved", &Listed::vF, 0.5, 0},
        {"uG off x", &Listed::uG, 0.15, 0},      {"vG off y", &Listed::vG, -0.15, 0},
        {"uG within", &Listed::uG, 0.0999, 1},   {"vG within", &Listed::vG, -0.0999, 1},
    };
    for (const Case& c : cases) {
        Listed p = base;
        p.*c.field += c.delta;
        EXPECT_EQ(check(p), c.expected) << c.what;
    }
}

// Each of the six comparisons at its boundary, with F's point given directly:
// a difference of exactly 0.1 fails; one a little less passes.
TEST(CheckIntersectionPoint, ADifferenceOfExactlyTheToleranceFails) {
    struct Case {
        const char* what;
        double x, y, z;
        SurfacePoint f;
        double uG, vG;
        int16_t expected;
    };
    // G(0.1, 0.1) = (0.1, 0.1, 0); 0.05 - (-0.05) and 0.1 - 0 are exactly the double 0.1.
    const Case cases[] = {
        {"all within", 0.1, 0.1, 0.05, {0.1, 0.1, 0.05}, 0.1, 0.1, 1},
        {"x - F's x is 0.1", 0.1, 0.1, 0.05, {0.0, 0.1, 0.05}, 0.1, 0.1, 0},
        {"x - F's x just under 0.1", 0.1, 0.1, 0.05, {1e-17, 0.1, 0.05}, 0.1, 0.1, 1},
        {"x - uG is 0.1", 0.1, 0.1, 0.0, {0.1, 0.1, 0.0}, 0.0, 0.0, 0},
        {"y - F's y is 0.1", 0.1, 0.1, 0.05, {0.1, 0.0, 0.05}, 0.1, 0.1, 0},
        {"y - vG is 0.1", 0.1, 0.1, 0.0, {0.1, 0.1, 0.0}, 0.1, 0.0, 0},
        {"z - F's z is 0.1", 0.1, 0.1, 0.05, {0.1, 0.1, -0.05}, 0.1, 0.1, 0},
        {"z - G's z is 0.1", 0.1, 0.1, 0.1, {0.1, 0.1, 0.1}, 0.1, 0.1, 0},
        {"z - G's z just under 0.1", 0.1, 0.1, 0.0999999, {0.1, 0.1, 0.0999999}, 0.1, 0.1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(check_against_surfaces(c.x, c.y, c.z, c.f, c.uG, c.vG), c.expected) << c.what;
}

TEST(CheckIntersectionPoint, NanAndInfiniteFieldsFail) {
    const Listed base = intersection_near(1.0);
    ASSERT_EQ(check(base), 1);
    double Listed::*const fields[] = {&Listed::x, &Listed::y, &Listed::z, &Listed::uF,
                                      &Listed::vF, &Listed::uG, &Listed::vG};
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (int f = 0; f < 7; ++f) {
        for (double value : bad) {
            Listed p = base;
            p.*fields[f] = value;
            EXPECT_EQ(check(p), 0) << "field " << f << " = " << value;
        }
    }
}

// The check written plainly: each coordinate function evaluated where it is needed.
int16_t plain_check(const Listed& p) {
    auto within = [](double listed, double surface) {
        return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface)) < 0.1L;
    };
    if (!within(p.x, surface_f_x(p.uF, p.vF))) return 0;
    if (!within(p.x, surface_g_x(p.uG, p.vG))) return 0;
    if (!within(p.y, surface_f_y(p.uF, p.vF))) return 0;
    if (!within(p.y, surface_g_y(p.uG, p.vG))) return 0;
    if (!within(p.z, surface_f_z(p.uF, p.vF))) return 0;
    if (!within(p.z, surface_g_z(p.uG, p.vG))) return 0;
    return 1;
}

TEST(CheckIntersectionPoint, SharedEvaluationGivesThePlainAnswer) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> near(-0.12, 0.12);
    std::vector<Listed> bases;
    for (int i = 0; i < 97; ++i) bases.push_back(intersection_near(-3.0 + 6.0 * i / 97.0));
    int passed = 0;
    for (int i = 0; i < 20000; ++i) {
        Listed p = bases[static_cast<size_t>(i % 97)];
        p.x += near(rng);
        p.y += near(rng) / 4;
        p.z += near(rng);
        p.vG += near(rng) / 4;
        const int16_t expected = plain_check(p);
        passed += expected;
        ASSERT_EQ(check(p), expected) << i;
    }
    // Both outcomes occur often enough to matter.
    EXPECT_GT(passed, 2000);
    EXPECT_LT(passed, 18000);
}

}  // namespace

namespace {

// The check as six comparisons one after the other, stopping at the first
// that fails: the form the outcome record must agree with.
bool passes_one_by_one(double x, double y, double z, const SurfacePoint& f, double uG, double vG) {
    const long double tolerance = 0.1;  // the double 0.1
    auto near = [tolerance](double listed, double surface) {
        return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface)) < tolerance;
    };
    return near(x, f.x) && near(x, surface_g_x(uG, vG)) && near(y, f.y) && near(y, surface_g_y(uG, vG)) &&
           near(z, f.z) && near(z, surface_g_z(uG, vG));
}

long double largest_difference(double a1, double s1, double a2, double s2, double a3, double s3) {
    const long double d[3] = {std::fabs(static_cast<long double>(a1) - static_cast<long double>(s1)),
                              std::fabs(static_cast<long double>(a2) - static_cast<long double>(s2)),
                              std::fabs(static_cast<long double>(a3) - static_cast<long double>(s3))};
    if (std::isnan(d[0]) || std::isnan(d[1]) || std::isnan(d[2])) return std::numeric_limits<long double>::quiet_NaN();
    return std::max(d[0], std::max(d[1], d[2]));
}

bool same_value(long double a, long double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

TEST(PointCheckOutcome, VerdictAndDistancesAreThoseOfTheSixComparisons) {
    std::mt19937_64 rng(977);
    std::uniform_real_distribution<double> near(-0.15, 0.15);
    std::uniform_int_distribution<int> special(0, 19);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Listed base = intersection_near(-0.7);
    int passed = 0, failed = 0;
    for (int i = 0; i < 200000; ++i) {
        double v[7] = {base.x + near(rng), base.y + near(rng), base.z + near(rng), base.uF + near(rng) * 0.01,
                       base.vF + near(rng) * 0.01, base.uG + near(rng), base.vG + near(rng)};
        // Now and then a field that is not a number or infinite.
        const int pick = special(rng);
        if (pick < 7 && i % 5 == 0) v[pick] = (i % 2) ? nan : (i % 3 ? inf : -inf);
        const SurfacePoint f = surface_f_point(v[3], v[4]);
        const PointCheck check = check_point(v[0], v[1], v[2], f, v[5], v[6]);
        const bool expected = passes_one_by_one(v[0], v[1], v[2], f, v[5], v[6]);
        ASSERT_EQ(check.passed, expected) << i;
        ASSERT_EQ(check_against_surfaces(v[0], v[1], v[2], f, v[5], v[6]), expected ? 1 : 0);
        ASSERT_TRUE(same_value(check.distance_f, largest_difference(v[0], f.x, v[1], f.y, v[2], f.z))) << i;
        ASSERT_TRUE(same_value(check.distance_g,
                               largest_difference(v[0], surface_g_x(v[5], v[6]), v[1], surface_g_y(v[5], v[6]),
                                                  v[2], surface_g_z(v[5], v[6]))))
            << i;
        ASSERT_TRUE(same_value(check.nearest_f, static_cast<double>(check.distance_f))) << i;
        ASSERT_TRUE(same_value(check.nearest_g, static_cast<double>(check.distance_g))) << i;
        (expected ? passed : failed) += 1;
    }
    // Both verdicts were met many times.
    EXPECT_GT(passed, 10000);
    EXPECT_GT(failed, 10000);
}

// The check in double arithmetic (the software Extended's fast path) is the
// check's outcome bit for bit wherever it takes the point: points near the
// curve at the data's six decimals (the differences mostly exact), points
// at the tolerance, and fields of every size, infinite or not a number.
TEST(PointCheckOutcome, TheCheckInDoubleIsTheExtendedOneWhereItDecides) {
    std::mt19937_64 rng(1979);
    std::uniform_real_distribution<double> near(-0.15, 0.15);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Listed base = intersection_near(-0.7);
    const auto six_decimals = [](double x) { return std::round(x * 1e6) / 1e6; };
    int decided = 0;
    for (int i = 0; i < 300000; ++i) {
        double v[7] = {base.x + near(rng), base.y + near(rng), base.z + near(rng), base.uF + near(rng) * 0.01,
                       base.vF + near(rng) * 0.01, base.uG + near(rng), base.vG + near(rng)};
        if (i % 2 == 0) {
            for (double& field : v) field = six_decimals(field);
        }
        if (i % 7 == 0) v[i % 3] = surface_g_x(v[5], v[6]) + ((i % 14 == 0) ? 0.1 : -0.1);
        if (i % 11 == 0) v[i % 7] = (i % 2) ? nan : (i % 3 ? inf : std::ldexp(near(rng), 900));
        const SurfacePoint f = surface_f_point(v[3], v[4]);
        const double gx = surface_g_x(v[5], v[6]), gy = surface_g_y(v[5], v[6]), gz = surface_g_z(v[5], v[6]);
        PointCheck fast{};
        if (!check_point_in_double(v[0], v[1], v[2], f, gx, gy, gz, fast)) continue;
        ++decided;
        const PointCheck full = check_point(v[0], v[1], v[2], f, v[5], v[6]);
        ASSERT_EQ(fast.passed, full.passed) << i;
        // The bits: a distance's ten bytes, a double's eight.
        const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, 8 + (sizeof a > 8 ? 2 : 0)) == 0; };
        ASSERT_TRUE(same(fast.distance_f, full.distance_f) && same(fast.distance_g, full.distance_g) &&
                    same(fast.distance_fg, full.distance_fg))
            << i;
        ASSERT_TRUE(same(fast.nearest_f, full.nearest_f) && same(fast.nearest_g, full.nearest_g) &&
                    same(fast.nearest_fg, full.nearest_fg))
            << i;
    }
    // Many are taken (those whose differences are all exact: Sterbenz's, within a factor of 2).
    EXPECT_GT(decided, 30000);
}

// The verdict alone is decided in double where that provably agrees with the
// extended differences: here every one of the six comparisons meets listed
// values at and next to surface value +/- 0.1, at magnitudes where doubles are
// finer and coarser than the tolerance's last place, so that the double
// difference falls on, next to and far from 0.1. The verdicts must be those of
// check_point, which compares the extended differences.
TEST(PointCheckOutcome, VerdictAtTheToleranceIsTheExtendedOne) {
    const double magnitudes[] = {0.0, 1e-3, 0.3, 1.0, 1.7, 7.0, 100.0, 3.3e4, 1e9, 4.5e15};
    long compared = 0, passed = 0, failed = 0;
    for (int slot = 0; slot < 6; ++slot) {
        for (double magnitude : magnitudes) {
            for (double sign : {1.0, -1.0}) {
                const double surface_value = sign * magnitude;
                for (double offset : {0.1, -0.1}) {
                    double listed = static_cast<double>(static_cast<long double>(surface_value) + offset);
                    for (int i = 0; i < 6; ++i) listed = std::nextafter(listed, -offset * 1e300);
                    for (int i = 0; i < 13; ++i, listed = std::nextafter(listed, offset * 1e300)) {
                        // All other comparisons exactly 0; the slot's compares listed with surface_value.
                        double x = 0, y = 0, z = 0, uG = 0, vG = 0;
                        SurfacePoint f = {0, 0, 0};
                        switch (slot) {
                            case 0: f.x = surface_value; x = listed; break;
                            case 1: uG = surface_value; x = listed; f.x = listed; break;
                            case 2: f.y = surface_value; y = listed; break;
                            case 3: vG = surface_value; y = listed; f.y = listed; break;
                            case 4: f.z = surface_value; z = listed; break;
                            default:
                                // G's z at (uG, 0) is uG^2 / 15: listed against it, x and F's x at uG.
                                uG = std::sqrt(std::fabs(surface_value) * 15);
                                x = uG;
                                f.x = uG;
                                z = static_cast<double>(static_cast<long double>(surface_g_z(uG, 0)) + offset);
                                for (int k = 0; k < 6 - i; ++k) z = std::nextafter(z, -offset * 1e300);
                                for (int k = 6; k < i; ++k) z = std::nextafter(z, offset * 1e300);
                                f.z = z;
                                break;
                        }
                        const bool want = check_point(x, y, z, f, uG, vG).passed;
                        ASSERT_EQ(check_against_surfaces(x, y, z, f, uG, vG), want ? 1 : 0)
                            << "slot " << slot << " surface " << surface_value << " listed " << listed;
                        ++compared;
                        (want ? passed : failed) += 1;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(passed, 300);
    EXPECT_GT(failed, 300);
}

TEST(PointCheckOutcome, FailureKinds) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double just_under = std::nextafter(static_cast<long double>(0.1), 0.0L);
    struct Case {
        long double f, g;
        CheckFailure expected;
    };
    const Case cases[] = {
        {0, 0, CheckFailure::none},
        {just_under, just_under, CheckFailure::none},
        {0.1, 0, CheckFailure::off_f},  // exactly the tolerance fails
        {0, 0.1, CheckFailure::off_g},
        {5, 0.1, CheckFailure::off_both},
        {inf, 0, CheckFailure::off_f},
        {nan, 0, CheckFailure::not_a_number},
        {0, nan, CheckFailure::not_a_number},
        {inf, nan, CheckFailure::not_a_number},
    };
    for (const Case& c : cases) {
        const PointCheck check{c.f, c.g, static_cast<double>(c.f), static_cast<double>(c.g),
                               c.f < kCheckTolerance && c.g < kCheckTolerance, 0, 0};
        EXPECT_EQ(failure_of(check), c.expected) << static_cast<double>(c.f) << " " << static_cast<double>(c.g);
        EXPECT_EQ(check.passed, c.expected == CheckFailure::none);
    }
}

// Sets other bounds for one test and gives the default back after.
class OtherTolerance {
public:
    explicit OtherTolerance(CheckTolerance tolerance) { set_check_tolerance(tolerance); }
    ~OtherTolerance() { set_check_tolerance({}); }
    OtherTolerance(const OtherTolerance&) = delete;
    OtherTolerance& operator=(const OtherTolerance&) = delete;
};

// The rule at any bounds: each of the six extended differences below its
// surface's bound, a difference equal to it failing. Listed values walk
// across surface value +/- bound, one comparison at a time, at magnitudes
// where doubles are finer and coarser than the bound's last place; the
// quick verdict, the verdict with distances and the rule written out here
// must agree everywhere, on the bound too.
TEST(PointCheckOutcome, AtOtherTolerancesEachDifferenceEqualToItsBoundFails) {
    const CheckTolerance tolerances[] = {{1e-6, 1e-6}, {0.25, 0.25}, {0.5, 1e-3}, {3e-9, 7.5}, {0.1, 0.2}};
    const double magnitudes[] = {0.0, 1e-3, 0.3, 1.0, 7.0, 100.0, 3.3e4};
    long compared = 0, on_the_bound = 0, passed = 0, failed = 0;
    for (const CheckTolerance& tolerance : tolerances) {
        const OtherTolerance in_force(tolerance);
        for (int slot = 0; slot < 6; ++slot) {
            const bool of_g = slot % 2 == 1;  // slots 0, 2, 4: F's x, y, z; 1, 3, 5: G's
            const double bound = of_g ? tolerance.g : tolerance.f;
            for (double magnitude : magnitudes) {
                for (double sign : {1.0, -1.0}) {
                    const double surface_value = sign * magnitude;
                    for (double offset : {bound, -bound}) {
                        double listed = static_cast<double>(static_cast<long double>(surface_value) + offset);
                        for (int i = 0; i < 6; ++i) listed = std::nextafter(listed, -offset * 1e300);
                        for (int i = 0; i < 13; ++i, listed = std::nextafter(listed, offset * 1e300)) {
                            double x = 0, y = 0, z = 0, uG = 0, vG = 0;
                            SurfacePoint f = {0, 0, 0};
                            // G's z at (s, 0) is s^2 / 15 and at (0, s) is -s^2 / 15.
                            auto g_at_height = [&uG, &vG](double height) {
                                const double s = std::sqrt(std::fabs(height) * 15);
                                (height >= 0 ? uG : vG) = s;
                            };
                            switch (slot) {
                                case 0: f.x = surface_value; x = listed; uG = listed; break;
                                case 1: uG = surface_value; x = listed; f.x = listed; break;
                                case 2: f.y = surface_value; y = listed; vG = listed; break;
                                case 3: vG = surface_value; y = listed; f.y = listed; break;
                                case 4: f.z = surface_value; z = listed; g_at_height(listed); break;
                                default: g_at_height(surface_value); z = listed; f.z = listed; break;
                            }
                            if (slot < 4) z = f.z = surface_g_z(uG, vG);
                            if (slot >= 4) {
                                x = f.x = uG;
                                y = f.y = vG;
                            }
                            const auto diff = [](double a, double b) {
                                return std::fabs(static_cast<long double>(a) - static_cast<long double>(b));
                            };
                            const long double f_diffs[] = {diff(x, f.x), diff(y, f.y), diff(z, f.z)};
                            const long double g_diffs[] = {diff(x, surface_g_x(uG, vG)), diff(y, surface_g_y(uG, vG)),
                                                           diff(z, surface_g_z(uG, vG))};
                            bool want = true;
                            for (long double d : f_diffs) want = want && d < static_cast<long double>(tolerance.f);
                            for (long double d : g_diffs) want = want && d < static_cast<long double>(tolerance.g);
                            const long double slot_diff = of_g ? g_diffs[slot / 2] : f_diffs[slot / 2];
                            on_the_bound += slot_diff == static_cast<long double>(bound);
                            const PointCheck check = check_point(x, y, z, f, uG, vG);
                            ASSERT_EQ(check.passed, want) << "slot " << slot << " surface " << surface_value
                                                          << " listed " << listed << " bound " << bound;
                            ASSERT_EQ(check_against_surfaces(x, y, z, f, uG, vG), want ? 1 : 0)
                                << "slot " << slot << " surface " << surface_value << " listed " << listed;
                            ASSERT_EQ(failure_of(check) == CheckFailure::none, want);
                            ++compared;
                            (want ? passed : failed) += 1;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(on_the_bound, 20);  // the walk met differences equal to the bound
    EXPECT_GT(passed, 1000);
    EXPECT_GT(failed, 1000);
    EXPECT_EQ(check_tolerance().f, 0.1);  // given back
}

TEST(PointCheckOutcome, FailureKindsAtBoundsOfTheirOwnForFAndG) {
    const OtherTolerance in_force({1e-3, 0.5});
    struct Case {
        long double f, g;
        CheckFailure expected;
    };
    const Case cases[] = {
        {0, 0, CheckFailure::none},
        {std::nextafter(static_cast<long double>(1e-3), 0.0L), 0.4, CheckFailure::none},
        {static_cast<long double>(1e-3), 0, CheckFailure::off_f},  // exactly F's bound fails
        {0, 0.5, CheckFailure::off_g},
        {0.4, 0.4, CheckFailure::off_f},  // within G's bound, not F's
        {1e-3, 0.5, CheckFailure::off_both},
    };
    for (const Case& c : cases) {
        const PointCheck check{c.f, c.g, static_cast<double>(c.f), static_cast<double>(c.g), false, 0, 0};
        EXPECT_EQ(failure_of(check), c.expected) << static_cast<double>(c.f) << " " << static_cast<double>(c.g);
    }
}

TEST(PointCheckOutcome, TheDistanceBetweenTheSurfacePointsIsTheirLargestCoordinateDifference) {
    // F(0, 0) = (7, 0, 0); G(7, 0) = (7, 0, 49/15), G(0, 0) = the origin.
    const SurfacePoint f = surface_f_point(0, 0);
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        double uG, vG;
        long double expected;
    };
    const Case cases[] = {
        {7, 0, std::fabs(0.0L - static_cast<long double>(surface_g_z(7, 0)))},
        {0, 0, 7},
        {7, -2, std::max(2.0L, std::fabs(static_cast<long double>(surface_g_z(7, -2))))},
    };
    for (const Case& c : cases) {
        const PointCheck check = check_point(100, 100, 100, f, c.uG, c.vG);  // whatever was listed
        EXPECT_EQ(check.distance_fg, c.expected) << c.uG << " " << c.vG;
        EXPECT_EQ(check.nearest_fg, static_cast<double>(check.distance_fg));
    }
    const SurfacePoint not_a_number = surface_f_point(std::numeric_limits<double>::infinity(), 0);
    EXPECT_TRUE(std::isnan(check_point(0, 0, 0, not_a_number, 0, 0).distance_fg));
    EXPECT_TRUE(std::isnan(check_point(0, 0, 0, f, static_cast<double>(nan), 0).distance_fg));
}
