// The point file stage run in this process on the headless screen: how the
// file is opened again, closed, and what is drawn when that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/text_ops.h"
#include "scene/domain_window.h"

#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"
#include "geometry/view.h"
#include "platform/machine/graphics.h"
#include "support/oracles/plotting.h"
#include "support/run_program.h"

namespace {

struct Listed {
    float x, y, z, uF, vF, uG, vG;
};

Listed a_real_point() {
    // F(u, v) meets the saddle where F's z equals (x^2 - y^2) / 15.
    const double u = 0.3;
    double v = 0;
    EXPECT_TRUE(first_root_in_v(u, RootSearch{-3.14159, 3.14159, 200, 80}, v));
    const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
    return Listed{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(u),
                  static_cast<float>(v), static_cast<float>(x), static_cast<float>(y)};
}

std::string line_of(const Listed& p) {
    char buf[256];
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
        const int fd = fileno(f);
        plot_intersection_points(f, name_override.empty() ? file.c_str() : name_override.c_str());
        return !fd_is_open(fd);
    }

    bool point_drawn() const { return gfx::getpixel(at_.sx, at_.sy) == static_cast<unsigned>(settings.cor_inter); }

    testing_support::TempDir dir_;
    Listed point_{};
    ScreenPoint at_{};
};

TEST_F(PointFile, AFirstDataLineIsDrawn) {
    EXPECT_TRUE(run_stage(line_of(point_)));
    EXPECT_TRUE(point_drawn());
}

// The first line is looked at where it was read: the file is never opened
// again by its name (a pipe could not give its bytes twice).
TEST_F(PointFile, TheFileIsNotOpenedAgainByName) {
    EXPECT_TRUE(run_stage(line_of(point_) + line_of(point_), dir_.file("gone.txt")));
    EXPECT_TRUE(point_drawn());
    EXPECT_NE(gfx::getpixel(settings.a_domf, settings.b_domf), 0u);  // the frame too
}

TEST_F(PointFile, AfterAHeaderTheNameIsNotNeeded) {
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
    EXPECT_TRUE(run_stage(three));
    EXPECT_FALSE(point_drawn());
}

// The stage written plainly, as the reference: fgets into 200 bytes, sscanf with
// the format, each coordinate function called where the check needs it.
void reference_stage(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    char line[200];
    if (std::fgets(line, sizeof line, f) != nullptr && compare_prefix_nocase(line, "(ponto inter", 12) != -1) {
        std::fclose(f);
        f = std::fopen(file.c_str(), "rb");
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float x = nan, y = nan, z = nan, uF = nan, vF = nan, uG = nan, vG = nan;
    auto within = [](double listed, double surface) {
        return std::fabs(static_cast<long double>(listed) - static_cast<long double>(surface)) < 0.1L;
    };
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::sscanf(line, "(%f %f %f) (%f %f) (%f %f)", &x, &y, &z, &uF, &vF, &uG, &vG);
        if (!within(x, surface_f_x(uF, vF)) || !within(x, surface_g_x(uG, vG)) || !within(y, surface_f_y(uF, vF)) ||
            !within(y, surface_g_y(uG, vG)) || !within(z, surface_f_z(uF, vF)) || !within(z, surface_g_z(uG, vG)))
            continue;
        const double fx = surface_f_x(uF, vF), fy = surface_f_y(uF, vF), fz = surface_f_z(uF, vF);
        if (settings.graf_x) plot_block(fx, fy, fz, settings.cor_inter);
        else plot_point(fx, fy, fz, settings.cor_inter);
        plot_in_domain_window(uF, vF, domain_box_f(), settings.cor_domf, settings.cor_moldf, domain_range_f(),
                              settings.mens_dom_f);
        plot_in_domain_window(uG, vG, domain_box_g(), settings.cor_domg, settings.cor_moldg, domain_range_g(),
                              settings.mens_dom_g);
    }
    std::fclose(f);
}

std::vector<unsigned> whole_screen() {
    std::vector<unsigned> pixels;
    for (int y = 0; y <= gfx::getmaxy(); ++y)
        for (int x = 0; x <= gfx::getmaxx(); ++x) pixels.push_back(gfx::getpixel(x, y));
    return pixels;
}

// A file of real points, points near the surfaces, lines cut short or too
// long, blank lines and text, in both line ends.
std::string mixed_file(uint64_t seed, bool header) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string data = header ? "(Ponto intersecao)\r\n" : "";
    for (int i = 0; i < 3000; ++i) {
        const double u = -3.14159 + 6.28318 * unit(rng);
        // A root when [v0, v0 + 0.3] brackets one, else a point of F off the saddle.
        const double v0 = -3.14159 + 6.28318 * unit(rng);
        double lo = v0;
        if ((height_over_saddle(u, v0) < 0) != (height_over_saddle(u, v0 + 0.3) < 0))
            lo = bisect_root(u, v0, v0 + 0.3, 50).lo;
        const double px = surface_f_x(u, lo), py = surface_f_y(u, lo), pz = surface_f_z(u, lo);
        const double jitter = unit(rng) < 0.5 ? 0.0 : 0.2 * (unit(rng) - 0.5);
        char buf[512];
        std::snprintf(buf, sizeof buf, "(%f %f %.*f) (%f %f) (%f %f)", px + jitter, py, static_cast<int>(unit(rng) * 8),
                      pz, u, lo, px, py - jitter);
        std::string line = buf;
        const double kind = unit(rng);
        if (kind < 0.05) line.resize(static_cast<size_t>(unit(rng) * static_cast<double>(line.size())));
        else if (kind < 0.08) line = "";
        else if (kind < 0.1) line = "texto qualquer";
        else if (kind < 0.13) line += std::string(static_cast<size_t>(100 + unit(rng) * 150), ' ') + buf;
        data += line + (unit(rng) < 0.5 ? "\r\n" : "\n");
    }
    return data;
}

TEST_F(PointFile, DrawsTheSamePictureAsThePlainStage) {
    // No captions, so that both runs draw the same (only the first frames of a
    // run get one).
    settings.mens_dom_f[0] = '\0';
    settings.mens_dom_g[0] = '\0';
    for (int round = 0; round < 4; ++round) {
        settings.graf_x = static_cast<int16_t>(round % 2);
        const std::string data = mixed_file(static_cast<uint64_t>(round), round >= 2);
        const std::string file = dir_.write("mixed.txt", data);
        gfx::cleardevice();
        reference_stage(file);
        const std::vector<unsigned> expected = whole_screen();
        gfx::cleardevice();
        FILE* f = std::fopen(file.c_str(), "rb");
        plot_intersection_points(f, file.c_str());
        const std::vector<unsigned> got = whole_screen();
        size_t drawn = 0;
        for (unsigned c : expected) drawn += c == static_cast<unsigned>(settings.cor_inter);
        EXPECT_GT(drawn, 50u) << "round " << round;  // a good share of the points passes
        EXPECT_TRUE(got == expected) << "round " << round;
    }
}

}  // namespace
