// Whole runs with intersection point files: which points are drawn, where,
// and how the file's lines are read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "datafiles/point_check.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"
#include "geometry/view.h"
#include "support/run_program.h"

namespace {

using testing_support::Image;
using testing_support::run_scene;
using testing_support::SceneRun;
using testing_support::TempDir;

// Wire-frames in the background colour, no axes, no mouse: what is left on the
// screen is the points and the domain windows.
const std::string kQuietConfig =
    "cor_graf1=0\r\ncor_graf2=0\r\neixos=N\r\nmouse=N\r\n";
constexpr int kPointColour = 14;  // cor_inter
constexpr int kFrameColour = 8;   // cor_moldf, cor_moldg
constexpr int kDomainFColour = 3;
constexpr int kDomainGColour = 4;

// A listed point with all seven fields as the file gives them (floats).
struct Listed {
    float x, y, z, uF, vF, uG, vG;
};

std::string line_of(const Listed& p, const char* end = "\r\n") {
    char buf[256];
    std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g) (%.9g %.9g) (%.9g %.9g)%s", p.x, p.y, p.z, p.uF, p.vF,
                  p.uG, p.vG, end);
    return buf;
}

// A real intersection point with uF at or after u (in steps of 0.01), as floats.
Listed intersection_from(double u) {
    const RootSearch search{-std::numbers::pi, std::numbers::pi, 200, 80};
    for (int step = 0; step < 600; ++step, u += 0.01) {
        double v = 0;
        if (!first_root_in_v(u, search, v)) continue;
        const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
        return Listed{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(u),
                      static_cast<float>(v), static_cast<float>(x), static_cast<float>(y)};
    }
    ADD_FAILURE() << "no intersection found";
    return Listed{};
}

bool passes(const Listed& p) { return check_intersection_point(p.x, p.y, p.z, p.uF, p.vF, p.uG, p.vG) == 1; }

// The screen pixel of a 3D point with the default view.
ScreenPoint pixel_of(double x, double y, double z) {
    const ViewPoint view = project_view(x, y, z);
    return to_screen(view.h, view.k);
}
ScreenPoint f_pixel(const Listed& p) {
    return pixel_of(surface_f_x(p.uF, p.vF), surface_f_y(p.uF, p.vF), surface_f_z(p.uF, p.vF));
}

int count_colour(const Image& image, int colour) { return testing_support::histogram(image)[colour]; }

// Pixels of one colour in a screen rectangle (both corners included).
int count_in(const Image& image, int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) n += image.at(x, y) == colour;
    return n;
}

class PointsRun : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }

    SceneRun run(const std::string& data, const std::string& extra_config = "") {
        SceneRun r = run_scene(dir_, data, kQuietConfig + extra_config);
        EXPECT_EQ(r.result.exit_status, 0) << r.result.err;
        EXPECT_TRUE(r.image.ok());
        return r;
    }

    TempDir dir_;
};

TEST_F(PointsRun, AHeaderInAnyLetterCaseIsSkippedAndTheDataAfterItDrawn) {
    const Listed p = intersection_from(0.5);
    ASSERT_TRUE(passes(p));
    const ScreenPoint at = f_pixel(p);
    for (const char* header : {"(ponto inter x y z)\r\n", "(PONTO INTERSECAO)\r\n", "(pOnTo InTeRsEcAo\n"}) {
        const SceneRun r = run(header + line_of(p));
        ASSERT_TRUE(r.image.ok());
        EXPECT_EQ(r.image.at(at.sx, at.sy), kPointColour) << header;
        EXPECT_EQ(count_colour(r.image, kPointColour), 4) << header;  // one 2 x 2 block
    }
}

TEST_F(PointsRun, AFirstLineThatIsDataIsDrawn) {
    const Listed p = intersection_from(-1.0);
    ASSERT_TRUE(passes(p));
    const ScreenPoint at = f_pixel(p);
    const SceneRun r = run(line_of(p, "\n"));
    ASSERT_TRUE(r.image.ok());
    EXPECT_EQ(r.image.at(at.sx, at.sy), kPointColour);
    EXPECT_EQ(r.image.at(at.sx + 1, at.sy + 1), kPointColour);
    EXPECT_EQ(count_colour(r.image, kPointColour), 4);
    // Both domain windows are framed, with the default boxes.
    EXPECT_EQ(r.image.at(5, 10), kFrameColour);
    EXPECT_EQ(r.image.at(155, 400), kFrameColour);
}

TEST_F(PointsRun, AFirstLineOfElevenHeaderCharactersIsData) {
    // "(ponto inte" is not a header: read as data it converts nothing, so the
    // first point still needs the next line, and is drawn.
    const Listed p = intersection_from(2.0);
    const ScreenPoint at = f_pixel(p);
    const SceneRun r = run("(ponto inte\n" + line_of(p, "\n"));
    ASSERT_TRUE(r.image.ok());
    EXPECT_EQ(r.image.at(at.sx, at.sy), kPointColour);
}

TEST_F(PointsRun, CrLfAndLfFilesGiveTheSamePicture) {
    std::string crlf = "(ponto intersecao)\r\n", lf = "(ponto intersecao)\n";
    for (int i = 0; i < 40; ++i) {
        const Listed p = intersection_from(-3.0 + 0.15 * i);
        crlf += line_of(p, "\r\n");
        lf += line_of(p, "\n");
    }
    const SceneRun a = run(crlf);
    const SceneRun b = run(lf);
    ASSERT_TRUE(a.image.ok() && b.image.ok());
    EXPECT_GT(count_colour(a.image, kPointColour), 40);
    EXPECT_EQ(a.image.index, b.image.index);
}

TEST_F(PointsRun, APointOffTheSurfaceButWithinTheToleranceIsDrawnAtF) {
    Listed p = intersection_from(0.8);
    const ScreenPoint on_f = f_pixel(p);
    // Move the listed point by 0.09 in x and y (G's parameters with it, so that
    // only the distance to F changes): 2 to 3 pixels away on the screen.
    p.x += 0.09f;
    p.uG += 0.09f;
    p.y -= 0.09f;
    p.vG -= 0.09f;
    ASSERT_TRUE(passes(p));
    const ScreenPoint listed = pixel_of(p.x, p.y, p.z);
    ASSERT_TRUE(std::abs(listed.sx - on_f.sx) > 1 || std::abs(listed.sy - on_f.sy) > 1);
    const SceneRun r = run(line_of(p));
    ASSERT_TRUE(r.image.ok());
    EXPECT_EQ(r.image.at(on_f.sx, on_f.sy), kPointColour);
    EXPECT_EQ(r.image.at(on_f.sx + 1, on_f.sy + 1), kPointColour);
    EXPECT_NE(r.image.at(listed.sx, listed.sy), kPointColour);
    EXPECT_EQ(count_colour(r.image, kPointColour), 4);
}

TEST_F(PointsRun, APointOffGInOneCoordinateDrawsNothingAnywhere) {
    const Listed good = intersection_from(1.5);
    ASSERT_TRUE(passes(good));
    struct Case {
        const char* what;
        float Listed::*field;
    };
    const Case cases[] = {{"uG", &Listed::uG}, {"vG", &Listed::vG}};
    for (const Case& c : cases) {
        Listed p = good;
        p.*c.field += 0.15f;
        // Still within 0.1 of F in every coordinate; G's z may move too, but G's x or y is off.
        ASSERT_FALSE(passes(p));
        const SceneRun r = run(line_of(p));
        ASSERT_TRUE(r.image.ok());
        // No point, no frame, no caption: the screen is all background.
        EXPECT_EQ(count_colour(r.image, 0), r.image.width * r.image.height) << c.what;
    }
}

TEST_F(PointsRun, WithGrafXOffEachPointSetsOnePixel) {
    std::string data;
    std::vector<ScreenPoint> pixels;
    for (int i = 0; i < 30; ++i) {
        const Listed p = intersection_from(-3.0 + 0.2 * i);
        ASSERT_TRUE(passes(p));
        const ScreenPoint at = f_pixel(p);
        bool near_other = false;
        for (const ScreenPoint& q : pixels) near_other |= std::abs(q.sx - at.sx) < 3 && std::abs(q.sy - at.sy) < 3;
        if (near_other) continue;
        pixels.push_back(at);
        data += line_of(p);
    }
    ASSERT_GT(pixels.size(), 10u);
    const SceneRun off = run(data, "graf_x=N\r\n");
    const SceneRun on = run(data, "graf_x=S\r\n");
    ASSERT_TRUE(off.image.ok() && on.image.ok());
    EXPECT_EQ(count_colour(off.image, kPointColour), static_cast<int>(pixels.size()));
    EXPECT_EQ(count_colour(on.image, kPointColour), 4 * static_cast<int>(pixels.size()));
    for (const ScreenPoint& at : pixels) {
        EXPECT_EQ(off.image.at(at.sx, at.sy), kPointColour);
        EXPECT_EQ(off.image.at(at.sx + 1, at.sy), 0);
        EXPECT_EQ(on.image.at(at.sx + 1, at.sy + 1), kPointColour);
    }
}

TEST_F(PointsRun, ALineLongerThan199CharactersIsReadInPieces) {
    const Listed a = intersection_from(-2.0);
    const Listed b = intersection_from(2.5);
    std::string first = line_of(a, "");
    first.resize(199, ' ');  // the first piece ends here
    const SceneRun r = run(first + line_of(b, "\r\n"));
    ASSERT_TRUE(r.image.ok());
    // Read as one line, b would be text after a's last ")" and ignored.
    EXPECT_EQ(r.image.at(f_pixel(a).sx, f_pixel(a).sy), kPointColour);
    EXPECT_EQ(r.image.at(f_pixel(b).sx, f_pixel(b).sy), kPointColour);
    // One character more and the second piece starts with a blank, which the
    // format's first "(" does not skip: b converts nothing.
    std::string longer = line_of(a, "");
    longer.resize(200, ' ');
    const SceneRun r2 = run(longer + line_of(b, "\r\n"));
    EXPECT_EQ(r2.image.at(f_pixel(a).sx, f_pixel(a).sy), kPointColour);
    EXPECT_NE(r2.image.at(f_pixel(b).sx, f_pixel(b).sy), kPointColour);
    // Cut inside b's first number: the piece after the cut converts nothing of b.
    std::string cut = line_of(a, "");
    cut.resize(197, ' ');
    const SceneRun r3 = run(cut + line_of(b, "\r\n"));
    EXPECT_NE(r3.image.at(f_pixel(b).sx, f_pixel(b).sy), kPointColour);
}

TEST_F(PointsRun, ALineWithFiveFieldsReusesTheLastGParameters) {
    const Listed first = intersection_from(0.2);
    ASSERT_TRUE(passes(first));
    // Second line: the same place in space, a slightly different uF, G's
    // parameters not given. It passes only with the first line's (uG, vG).
    Listed second = first;
    bool found = false;
    for (int step = 1; step < 40 && !found; ++step) {
        second.uF = first.uF + 0.002f * static_cast<float>(step);
        const ScreenPoint a = f_pixel(first), b = f_pixel(second);
        found = passes(second) && (std::abs(a.sx - b.sx) > 1 || std::abs(a.sy - b.sy) > 1);
    }
    ASSERT_TRUE(found);
    Listed without_g = second;
    without_g.uG = 0;
    without_g.vG = 0;
    ASSERT_FALSE(passes(without_g));
    char five[200];
    std::snprintf(five, sizeof five, "(%.9g %.9g %.9g) (%.9g %.9g)\r\n", second.x, second.y, second.z, second.uF,
                  second.vF);
    const SceneRun r = run(line_of(first) + five);
    ASSERT_TRUE(r.image.ok());
    const ScreenPoint b = f_pixel(second);
    EXPECT_EQ(r.image.at(b.sx, b.sy), kPointColour);
    EXPECT_EQ(count_colour(r.image, kPointColour), 8);
}

TEST_F(PointsRun, AnIncompleteFirstLineDrawsNothing) {
    // The fields hold no values before a line supplies them: a first line of
    // five fields, even of a real point, is not drawn.
    const Listed p = intersection_from(0.4);
    char five[200];
    std::snprintf(five, sizeof five, "(%.9g %.9g %.9g) (%.9g %.9g)\r\n", p.x, p.y, p.z, p.uF, p.vF);
    const SceneRun r = run(five);
    ASSERT_TRUE(r.image.ok());
    EXPECT_EQ(count_colour(r.image, 0), r.image.width * r.image.height);
}

TEST_F(PointsRun, EmptyAndTextOnlyFilesDrawNothing) {
    for (const char* data : {"", "\n", "(ponto intersecao)\r\n", "nothing here\r\n(a b c)\r\n"}) {
        const SceneRun r = run(data);
        ASSERT_TRUE(r.image.ok());
        EXPECT_EQ(count_colour(r.image, 0), r.image.width * r.image.height) << data;
    }
}

TEST_F(PointsRun, DomainWindowsShowTheParametersOfEachPoint) {
    const Listed p = intersection_from(1.1);
    const SceneRun r = run(line_of(p));
    ASSERT_TRUE(r.image.ok());
    // F's window (5, 10, 155, 160), range -pi..pi; G's (5, 250, 155, 400), -6..6.
    const int fx = truncate_to_int(5 + ((p.uF + std::numbers::pi) / (2 * std::numbers::pi)) * 150.0);
    const int fy = truncate_to_int(10 + ((std::numbers::pi - static_cast<double>(p.vF)) * 150.0) / (2 * std::numbers::pi));
    EXPECT_EQ(r.image.at(fx, fy), kDomainFColour);
    if (std::fabs(p.uG) <= 6 && std::fabs(p.vG) <= 6) {
        const int gx = truncate_to_int(5 + ((p.uG + 6.0) / 12.0) * 150.0);
        const int gy = truncate_to_int(250 + ((6.0 - static_cast<double>(p.vG)) * 150.0) / 12.0);
        EXPECT_EQ(r.image.at(gx, gy), kDomainGColour);
    }
    // Captions above both frames.
    EXPECT_GT(count_in(r.image, kDomainFColour, 5, 0, 155, 8), 0);
    EXPECT_GT(count_in(r.image, kDomainGColour, 5, 240, 155, 248), 0);
}

}  // namespace
