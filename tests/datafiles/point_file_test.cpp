// The point file stage run in this process on the headless screen: how the
// file is opened again, closed, and what is drawn when that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafiles/intersection_points.h"
#include "driver/settings.h"
#include "geometry/surfaces.h"
#include "geometry/view.h"
#include "platform/graphics.h"
#include "support/run_program.h"

namespace {

// Writes small point files, hands each to plot_intersection_points on a headless screen, then
// checks whether the descriptor was closed and usually whether one pixel was coloured. SetUp
// computes a point lying on both surfaces and the pixel it projects to; line_of turns that point
// into file text, run_stage plots it and point_drawn reads the pixel back. The screen is opened
// once for the suite, so SetUp clears it and resets the settings before each test.
struct Listed {
    float x, y, z, uF, vF, uG, vG;
};

Listed a_real_point() {
    // F(u, v) meets the saddle where F's z equals (x^2 - y^2) / 15.
    const double u = 0.3;
    double lo = -3.14159, hi = 3.14159;
    auto gap = [u](double v) {
        const double x = surface_f_x(u, v), y = surface_f_y(u, v);
        return surface_f_z(u, v) - (x * x - y * y) / 15;
    };
    // Looks for the first sign change of gap in 200 steps of about 0.0314; the first step runs
    // from -3.14159 to about -3.11017. With no sign change lo and hi would keep the full range and
    // the bisection would not end on a root, which the check in SetUp would catch.
    for (int i = 0; i < 200; ++i) {
        const double a = -3.14159 + 6.28318 * i / 200, b = -3.14159 + 6.28318 * (i + 1) / 200;
        if ((gap(a) < 0) != (gap(b) < 0)) {
            lo = a;
            hi = b;
            break;
        }
    }
    // The sign change stays between lo and hi at each halving; 80 halvings go past the precision
    // of a double.
    for (int k = 0; k < 80; ++k) {
        const double mid = (lo + hi) / 2;
        if ((gap(lo) < 0) != (gap(mid) < 0)) hi = mid;
        else lo = mid;
    }
    const double x = surface_f_x(u, lo), y = surface_f_y(u, lo), z = surface_f_z(u, lo);
    // x and y serve again as uG and vG, because the saddle gives z directly from x and y.
    return Listed{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(u),
                  static_cast<float>(lo), static_cast<float>(x), static_cast<float>(y)};
}

std::string line_of(const Listed& p) {
    char buf[256];
    // Nine significant digits bring a float back exactly when the text is read.
    std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)\r\n", p.x, p.y, p.z, p.uF, p.vF, p.uG,
                  p.vG);
    return buf;
}

bool fd_is_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

class PointFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ENCONTRO_VIDEO", "headless", 1);
        unsetenv("ENCONTRO_SNAPSHOT");
        int driver = gfx::DETECT, mode = 0;
        gfx::initgraph(&driver, &mode, "");
        ASSERT_GE(gfx::graphresult(), 0);
    }
    static void TearDownTestSuite() { gfx::closegraph(); }

    void SetUp() override {
        settings = Settings{};
        gfx::cleardevice();
        point_ = a_real_point();
        ASSERT_EQ(check_intersection_point(point_.x, point_.y, point_.z, point_.uF, point_.vF, point_.uG, point_.vG), 1);
        // Projects from the parameters already rounded to float, the values the file will carry.
        const ViewPoint view = project_view(surface_f_x(point_.uF, point_.vF), surface_f_y(point_.uF, point_.vF),
                                            surface_f_z(point_.uF, point_.vF));
        at_ = to_screen(view.h, view.k);
    }

    // Runs the stage on a file with these bytes, handing it name as the name to
    // open again; returns whether the descriptor it was given is closed after.
    bool run_stage(const std::string& bytes, const std::string& name_override = "") {
        const std::string file = dir_.write("points.txt", bytes);
        FILE* f = std::fopen(file.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        // Taken before the call, since f must not be used once the stage has closed it.
        const int fd = fileno(f);
        plot_intersection_points(f, name_override.empty() ? file.c_str() : name_override.c_str());
        return !fd_is_open(fd);
    }

    bool point_drawn() const { return gfx::getpixel(at_.sx, at_.sy) == static_cast<unsigned>(settings.cor_inter); }

    testing_support::TempDir dir_;
    Listed point_{};
    ScreenPoint at_{};
};

TEST_F(PointFile, AFirstDataLineIsReadAgainFromTheReopenedFile) {
    EXPECT_TRUE(run_stage(line_of(point_)));
    EXPECT_TRUE(point_drawn());
}

TEST_F(PointFile, WhenTheFileCannotBeOpenedAgainNothingIsDrawn) {
    EXPECT_TRUE(run_stage(line_of(point_) + line_of(point_), dir_.file("gone.txt")));
    EXPECT_FALSE(point_drawn());
    EXPECT_EQ(gfx::getpixel(settings.a_domf, settings.b_domf), 0u);  // no frame either
}

TEST_F(PointFile, AfterAHeaderTheNameIsNotNeeded) {
    // Same missing name as in the test above, but the header takes the first line, so the point is
    // still drawn.
    EXPECT_TRUE(run_stage("(Ponto Inter)\n" + line_of(point_), dir_.file("gone.txt")));
    EXPECT_TRUE(point_drawn());
}

TEST_F(PointFile, TheFileIsClosedOnEveryPath) {
    EXPECT_TRUE(run_stage(""));
    EXPECT_TRUE(run_stage("(ponto inter)\n"));
    EXPECT_TRUE(run_stage("junk\n"));
    EXPECT_TRUE(run_stage(line_of(point_)));
    EXPECT_TRUE(run_stage(line_of(point_), dir_.file("gone.txt")));
}

TEST_F(PointFile, FieldsBeforeAnyLineSuppliesThemFailTheCheck) {
    // Only (x, y, z) on the first line: the parameters are still unset.
    char three[200];
    std::snprintf(three, sizeof three, "(%.9g %.9g %.9g)\n", point_.x, point_.y, point_.z);
    // The position is a true one, so only the missing parameters can fail the check.
    EXPECT_TRUE(run_stage(three));
    EXPECT_FALSE(point_drawn());
}

}  // namespace
