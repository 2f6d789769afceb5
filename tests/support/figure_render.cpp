/*
 * Runs the external renderers on a figure, reads back the PNG they write and judges it against a
 * screen snapshot pixel by pixel. Each render function quotes its paths, runs the command with its
 * output captured and reads the picture only when the exit status is 0; an empty image stands for
 * failure. The comparison uses colour tests that measure how far the channels have moved from the
 * background, and falls back on a search over three-colour mixtures for pixels those tests reject.
 * No state is kept between calls.
 */
#include "support/figure_render.h"

#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testing_support {

namespace {

// Shift 16 gives red, 8 green and 0 blue. The result is signed, so callers can subtract channels
// and get negative distances.
int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// How far a rendered colour lies towards ink from the background, 0 to 1, and
// how far it strays from the straight blend between them (0 to 255).
struct Blend {
    double alpha;
    int stray;
};

// Projects rendered minus background onto ink minus background, then takes the largest channel gap
// to that point as stray. With ink FF0000 on 000000, a rendered 808000 gives alpha 128/255, about
// 0.5, and stray 128 from green. Alpha is not clamped, so a pixel beyond either end falls outside
// 0 to 1.
Blend blend_of(uint32_t rendered, uint32_t ink, uint32_t background) {
    double dot = 0, norm = 0;
    for (int shift : {16, 8, 0}) {
        const double d = channel(ink, shift) - channel(background, shift);
        dot += (channel(rendered, shift) - channel(background, shift)) * d;
        norm += d * d;
    }
    // Ink equal to the background leaves no direction to project on and would divide by zero;
    // stray is then the plain distance from the background.
    const double alpha = norm == 0 ? 0 : dot / norm;
    int stray = 0;
    for (int shift : {16, 8, 0}) {
        const double expected = channel(background, shift) + alpha * (channel(ink, shift) - channel(background, shift));
        stray = std::max(stray, static_cast<int>(std::abs(channel(rendered, shift) - expected)));
    }
    return {alpha, stray};
}

// The largest gap in one channel, not a sum, so it can be held against a per-channel limit such as
// kAnyInk.
int difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
    return d;
}


// Ink that is the colour itself, or its blend with the background alone.
bool holds_pure_ink(uint32_t rendered, uint32_t ink, uint32_t background) {
    const Blend b = blend_of(rendered, ink, background);
    // Stray also limits the channels that ink and background share, which holds_ink ignores, so a
    // mixture with a third colour can pass there and fail here.
    return b.alpha >= 1.0 / 3 && b.stray <= 64;
}

// A blend of ink (weight at least min_ink_weight) with up to two of the other
// colours that matches the rendered pixel within 24 per channel.
bool blend_matches(uint32_t rendered, uint32_t ink, int min_ink_weight, const std::vector<uint32_t>& others) {
    // Weights are counted in 32nds and add up to 32, so a minimum of 4 means an eighth.
    constexpr int kSteps = 32;
    // Both loops run over the same list, so a and b may be one colour, which covers plain
    // two-colour blends. An empty list gives false.
    for (uint32_t a : others) {
        for (uint32_t b : others) {
            for (int wc = min_ink_weight; wc <= kSteps; ++wc) {
                for (int wa = 0; wa + wc <= kSteps; ++wa) {
                    const int wb = kSteps - wc - wa;
                    int error = 0;
                    for (int shift : {16, 8, 0}) {
                        const int mixed =
                            (wc * channel(ink, shift) + wa * channel(a, shift) + wb * channel(b, shift)) / kSteps;
                        error = std::max(error, std::abs(mixed - channel(rendered, shift)));
                    }
                    if (error <= 24) return true;
                }
            }
        }
    }
    return false;
}

// Where 1-pixel shapes touch, anti-aliased edges overlap the pixel next to
// them: a rendered pixel then shows a blend of the colour with up to two
// colours that the snapshot has around it. True when such a blend, with at
// least an eighth of the colour, matches the rendered pixel.
bool blend_of_neighbours(uint32_t rendered, uint32_t ink, const std::vector<uint32_t>& around) {
    return blend_matches(rendered, ink, 4, around);
}

// A rendered pixel further than this from the background holds some ink.
constexpr int kAnyInk = 24;
// Of the coloured pixels, at least this share has pure ink within one pixel.
constexpr double kPureShare = 0.97;

}  // namespace

// Cross-multiplying keeps the test in whole numbers. For a channel that should rise by 255, a move
// of 85 passes (255 < 255 is false) and 84 fails (252 < 255). Ink equal to the background leaves
// no channel to test, so any pixel passes.
bool holds_ink(uint32_t rendered, uint32_t ink, uint32_t background) {
    for (int shift : {16, 8, 0}) {
        const int want = channel(ink, shift) - channel(background, shift);
        const int moved = channel(rendered, shift) - channel(background, shift);
        if (want > 0 && 3 * moved < want) return false;
        if (want < 0 && 3 * moved > want) return false;
    }
    return true;
}

bool is_blend_of(uint32_t rendered, const std::vector<uint32_t>& colours) {
    for (uint32_t c : colours)
        if (blend_matches(rendered, c, 0, colours)) return true;
    return false;
}

RgbImage read_png_rgb(const std::string& file) {
    RgbImage out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on the format, so the format has to be set before it.
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    // A row stride of 0 asks for rows without padding, which the 3 * i indexing below relies on.
    if (!png_image_finish_read(&image, &black, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    // The dimensions are set only after a complete read, so a file that fails midway still comes
    // back as not ok.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height);
    for (size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return out;
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Returns -1 with *output untouched when the pipe cannot be opened, and 128 when the shell did not
// exit normally, for instance when a signal ended it.
int run_command(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // pclose waits for the command to end, so the pipe is drained first; a command with much to
    // print would otherwise block on a full pipe.
    const int status = pclose(pipe);
    if (output != nullptr) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

RgbImage render_svg(const std::string& svg, const std::string& png, int zoom, std::string* problem) {
    std::string output;
    const int status = run_command("rsvg-convert --zoom " + std::to_string(zoom) + " -o " + shell_quote(png) + " " +
                                       shell_quote(svg),
                                   &output);
    // Testing the status first keeps a PNG left by an earlier run from passing as the result of a
    // failed one.
    RgbImage image = status == 0 ? read_png_rgb(png) : RgbImage{};
    // A status of 0 in this message means that the command succeeded but its PNG could not be
    // read.
    if (!image.ok() && problem != nullptr) *problem = "rsvg-convert status " + std::to_string(status) + ": " + output;
    return image;
}

RgbImage render_pdf(const std::string& pdf, const std::string& png_prefix, std::string* problem) {
    std::string output;
    const int status =
        run_command("pdftoppm -r 72 -png -singlefile " + shell_quote(pdf) + " " + shell_quote(png_prefix), &output);
    // pdftoppm adds .png to the prefix itself, and -singlefile keeps a page number out of the
    // name.
    RgbImage image = status == 0 ? read_png_rgb(png_prefix + ".png") : RgbImage{};
    if (!image.ok() && problem != nullptr) *problem = "pdftoppm status " + std::to_string(status) + ": " + output;
    return image;
}

std::string compare_with_snapshot(const RgbImage& rendered, const Image& snapshot) {
    std::ostringstream problems;
    // RgbImage::at has no bounds check, so the loops below need equal sizes.
    if (rendered.width != snapshot.width || rendered.height != snapshot.height) {
        problems << "rendered " << rendered.width << "x" << rendered.height << ", snapshot " << snapshot.width << "x"
                 << snapshot.height;
        return problems.str();
    }
    const uint32_t background = snapshot.palette[0];
    int reported = 0, failures = 0, coloured = 0, pure = 0;
    // Counts every failure but describes only the first 8, which keeps the report of a bad picture
    // short.
    auto fail = [&](int x, int y, const std::string& what) {
        ++failures;
        if (reported++ < 8) problems << "(" << x << "," << y << ") " << what << "\n";
    };
    for (int y = 0; y < snapshot.height; ++y) {
        for (int x = 0; x < snapshot.width; ++x) {
            const uint8_t index = snapshot.at(x, y);
            const uint32_t colour = snapshot.palette[index];
            // NOTE: a pixel of another index in the background's colour is drawn but not seen.
            const bool visible = index != 0 && colour != background;
            bool near_drawn = false, has_ink = false, has_pure_ink = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= snapshot.width || ny >= snapshot.height) continue;
                    // Looks at the index, not the colour, and comes before the skip because the
                    // background check further down needs it for invisible pixels too.
                    near_drawn = near_drawn || snapshot.at(nx, ny) != 0;
                    if (!visible) continue;
                    has_ink = has_ink || holds_ink(rendered.at(nx, ny), colour, background);
                    has_pure_ink = has_pure_ink || holds_pure_ink(rendered.at(nx, ny), colour, background);
                }
            }
            coloured += visible;
            pure += has_pure_ink;
            // The mixture search is costly, so it runs only when no pixel nearby passed the plain
            // test. It judges the pixel itself and lists each surrounding colour once, to keep the
            // number of pairs down.
            if (visible && !has_ink) {
                std::vector<uint32_t> around;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < snapshot.width && ny < snapshot.height &&
                            std::find(around.begin(), around.end(), snapshot.palette[snapshot.at(nx, ny)]) == around.end())
                            around.push_back(snapshot.palette[snapshot.at(nx, ny)]);
                    }
                has_ink = blend_of_neighbours(rendered.at(x, y), colour, around);
            }
            if (visible && !has_ink) {
                char text[96];
                std::snprintf(text, sizeof text, "index %u (%06X): no such ink within one pixel (rendered %06X)",
                              index, colour, rendered.at(x, y));
                fail(x, y, text);
            }
            // Edges may spill one pixel outwards; further out a channel may differ from the
            // background by 24 but not by 25.
            if (!near_drawn && difference(rendered.at(x, y), background) > kAnyInk) {
                char text[96];
                std::snprintf(text, sizeof text, "ink %06X where the snapshot has only background around",
                              rendered.at(x, y));
                fail(x, y, text);
            }
        }
    }
    // Single pixels may get by as blends, so the picture as a whole must also show unmixed colour:
    // of 200 coloured pixels, 194 pure ones pass and 193 fail.
    if (coloured > 0 && pure < kPureShare * coloured) {
        ++failures;
        problems << "only " << pure << " of " << coloured << " coloured pixels have their colour unmixed within one pixel\n";
    }
    if (failures > 0) problems << failures << " pixels differ";
    return problems.str();
}

// The name counts only at the start of the report or of a line. For "Pages" in "Title: x\nPages:
// 3\n", the line break is found at 8, the colon at 14 and the value at 18, giving "3".
std::string pdf_info_field(const std::string& info, const std::string& field) {
    const std::string name = field + ":";
    size_t at = info.rfind(name, 0) == 0 ? 0 : info.find("\n" + name);
    if (at == std::string::npos) return "";
    at = info.find(':', at) + 1;
    while (at < info.size() && info[at] == ' ') ++at;
    // On a last line without a line break, find returns npos and substr simply stops at the end of
    // the text.
    return info.substr(at, info.find('\n', at) - at);
}

}  // namespace testing_support
