// The whole screen drawn again from the kept points.
//
// NOTE: why the threaded redraw is exact. A run draws, for each passing point
// in file order: its 3D pixels, F's frame (when the box differs from the one
// framed last, which with two windows is before every point), F's caption (the
// first two frames only), F's pixel, then the same for G. The frames are the
// same lines every time, so after the last point a frame pixel shows the frame,
// or the last point's domain pixel drawn after it; every other pixel shows the
// last point write there. So: the first two points (which draw the captions)
// are drawn in order, the points after them go through the layers and are
// merged (last writer wins), and then the last point's two domain calls are
// made again: they draw both frames and its domain pixels over the merge in
// the order the run did. Where the boxes are equal the frame is drawn once,
// and the calls made again draw only the pixels, as the run would.
#include "interactive/redraw.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "datafiles/subdivision.h"
#include "platform/machine/graphics.h"
#include "scene/domain_window.h"
#include "scene/plot.h"
#include "scene/point_pixels.h"
#include "scene/scene.h"

namespace {

constexpr int16_t kFailedColour = 12;  // light red, as failed points are shown
constexpr uint8_t kNoColour = 0xFF;    // a layer's pixel no point wrote
// Points drawn in order before the layers: those that may draw a caption.
constexpr size_t kPointsInOrder = 2;
// Fewer points than this are drawn in order: threads would cost more than they save.
constexpr size_t kFewestForLayers = 32768;
// A layer holds a point's index plus 1 in 32 bits; more points are drawn in order.
constexpr size_t kMostForLayers = 0xFFFFFFFEu;
// Points a thread takes at a time: small enough that a thread the machine
// leaves waiting holds up little, large enough that taking them costs nothing.
constexpr size_t kChunkPoints = 4096;

PointColourHook colour_hook = nullptr;
ScreenOverlay screen_overlay = nullptr;

// What the last redraw left on each pixel: the kept point plus 1 (0 none) and the colour it wrote.
int screen_width = 0;
int screen_height = 0;
std::vector<uint64_t> shown_point;
std::vector<uint8_t> shown_colour;

// What one thread wrote apart from the screen: per pixel the colour and the
// point (index plus 1; 0 where it wrote nothing) of its last write there.
struct Layer {
    std::vector<uint8_t> colour;
    std::vector<uint32_t> point;
};
std::vector<Layer> layers;  // kept from one redraw to the next

bool on_screen(int x, int y) { return x >= 0 && y >= 0 && x < screen_width && y < screen_height; }
size_t pixel_index(int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(screen_width) + x; }

PointColours colours_of(const KeptPoint& point, const SurfacePoint& f) {
    if (colour_hook != nullptr) return colour_hook(point, f);
    return {settings.cor_inter, settings.cor_domf, settings.cor_domg};
}

struct DrawnPoint {
    PointPixels pixels;
    PointColours colours;
};

// The point's pixels as the point stage finds them, from the same values.
DrawnPoint drawn_point(const PointPixelPlan& plan, const KeptPoint& kept) {
    const IntersectionPoint& p = kept.listed;
    const double uF = p.uF, vF = p.vF, uG = p.uG, vG = p.vG;
    const SurfacePoint f = surface_f_point(uF, vF);
    return {point_pixels(plan, f, uF, vF, uG, vG), colours_of(kept, f)};
}

void note_shown(int x, int y, size_t index, int16_t colour) {
    if (!on_screen(x, y)) return;
    shown_point[pixel_index(x, y)] = index + 1;
    shown_colour[pixel_index(x, y)] = static_cast<uint8_t>(colour & 15);
}

// One point through the drawing functions of a run (its 3D pixels left out
// when view_pixels is false), noting what it wrote.
void draw_in_order(const PointPixelPlan& plan, size_t index, bool view_pixels = true) {
    const DrawnPoint d = drawn_point(plan, kept_passing_points()[index]);
    const int count = plan.blocks ? 4 : 1;
    if (view_pixels) {
        plot_pixels_noting_frames(d.pixels.view.pixels, count, d.colours.view);
        for (int i = 0; i < count; ++i)
            note_shown(d.pixels.view.pixels[i].sx, d.pixels.view.pixels[i].sy, index, d.colours.view);
    }
    plot_in_domain_window_at(d.pixels.domain_f, plan.box_f, d.colours.domain_f, settings.cor_moldf, plan.range_f,
                             settings.mens_dom_f);
    if (in_domain_box(d.pixels.domain_f, plan.box_f))
        note_shown(d.pixels.domain_f.px, d.pixels.domain_f.py, index, d.colours.domain_f);
    plot_in_domain_window_at(d.pixels.domain_g, plan.box_g, d.colours.domain_g, settings.cor_moldg, plan.range_g,
                             settings.mens_dom_g);
    if (in_domain_box(d.pixels.domain_g, plan.box_g))
        note_shown(d.pixels.domain_g.px, d.pixels.domain_g.py, index, d.colours.domain_g);
}

// The screen up to the points, as a run draws it before its point stage.
void begin_picture() {
    // The state graphics start with: the points are drawn in this viewport.
    gfx::setviewport(0, 0, gfx::getmaxx(), gfx::getmaxy(), 1);
    gfx::setlinestyle(gfx::SOLID_LINE, 0xFFFF, 1);
    reset_domain_windows();
    draw_fixed_picture();
    // NOTE: the marks are read from the file again, as a run would read it now.
    if (settings.x_subdiv != 0) read_subdivision_file(settings.subdiv_file);
    screen_width = gfx::getmaxx() + 1;
    screen_height = gfx::getmaxy() + 1;
    shown_point.assign(static_cast<size_t>(screen_width) * screen_height, 0);
    shown_colour.assign(shown_point.size(), 0);
}

// After the points: the failed ones on top, the overlay, and which pixels still show a point.
void end_picture(const PointPixelPlan& plan) {
    const KeptPoints& failed = kept_failed_points();
    for (size_t i = 0; i < failed.size(); ++i) {
        const IntersectionPoint& p = failed[i].listed;
        if (plan.blocks) {
            for (const ScreenPoint& pixel : block_pixels(plan.view, p.x, p.y, p.z).pixels)
                gfx::putpixel(pixel.sx, pixel.sy, kFailedColour);
        } else {
            const ScreenPoint pixel = point_pixel(plan.view, p.x, p.y, p.z);
            gfx::putpixel(pixel.sx, pixel.sy, kFailedColour);
        }
    }
    if (screen_overlay != nullptr) screen_overlay();
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const size_t at = pixel_index(x, y);
            if (shown_point[at] != 0 && gfx::getpixel(x, y) != shown_colour[at]) shown_point[at] = 0;
        }
    }
}

// Writes points [first, end) into the layer; any thread.
void fill_layer(Layer& layer, const PointPixelPlan& plan, size_t first, size_t end) {
    const KeptPoints& points = kept_passing_points();
    const int count = plan.blocks ? 4 : 1;
    auto put = [&layer](int x, int y, int16_t colour, uint32_t point) {
        if (!on_screen(x, y)) return;
        layer.colour[pixel_index(x, y)] = static_cast<uint8_t>(colour & 15);
        layer.point[pixel_index(x, y)] = point;
    };
    for (size_t i = first; i < end; ++i) {
        const DrawnPoint d = drawn_point(plan, points[i]);
        const auto point = static_cast<uint32_t>(i + 1);
        for (int j = 0; j < count; ++j) put(d.pixels.view.pixels[j].sx, d.pixels.view.pixels[j].sy, d.colours.view, point);
        if (in_domain_box(d.pixels.domain_f, plan.box_f))
            put(d.pixels.domain_f.px, d.pixels.domain_f.py, d.colours.domain_f, point);
        if (in_domain_box(d.pixels.domain_g, plan.box_g))
            put(d.pixels.domain_g.px, d.pixels.domain_g.py, d.colours.domain_g, point);
    }
}

std::vector<uint8_t> merged_colour;  // the merge of the layers: kNoColour where none wrote

// The merge of rows [top, bottom): at each pixel the layer whose point is the
// latest gives its colour and point (shown_point keeps what the points drawn
// before noted). NOTE: a thread writes its points in increasing order, so its
// layer holds its latest point at each pixel; the latest of those is the last
// write of all, in file order, whichever thread took which points.
void merge_rows(int top, int bottom) {
    const size_t from = pixel_index(0, top), to = pixel_index(0, bottom);
    for (size_t at = from; at < to; ++at) {
        uint32_t latest = 0;
        uint8_t colour = kNoColour;
        for (const Layer& layer : layers) {
            if (layer.point[at] > latest) {
                latest = layer.point[at];
                colour = layer.colour[at];
            }
        }
        merged_colour[at] = colour;
        if (latest != 0) shown_point[at] = latest;
    }
}

// Runs job(0 .. jobs-1), on threads where they can be made, else here.
template <class Job>
void run_jobs(size_t jobs, Job job) {
    std::vector<std::thread> threads;
    // NOTE: the threads block every signal, so a caught signal's handler runs
    // on the drawing thread, which looks at what it noted.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    size_t started = 0;
    try {
        for (; started + 1 < jobs; ++started) threads.emplace_back(job, started);
    } catch (const std::system_error&) {
        // No more threads: the rest are done here.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    for (size_t j = started; j < jobs; ++j) job(j);
    for (std::thread& thread : threads) thread.join();
}

// Points [first, end) through layers, merged onto the screen. The threads
// take chunks of consecutive points in turn, each into its own layer.
void draw_through_layers(const PointPixelPlan& plan, size_t first, size_t end, size_t threads) {
    const size_t chunks = (end - first + kChunkPoints - 1) / kChunkPoints;
    const size_t runs = std::min(threads, chunks);
    layers.resize(runs);
    std::atomic<size_t> next_chunk{0};
    run_jobs(runs, [&plan, &next_chunk, first, end, chunks](size_t t) {
        Layer& layer = layers[t];
        layer.colour.assign(shown_point.size(), kNoColour);
        layer.point.assign(shown_point.size(), 0);
        for (size_t c = next_chunk++; c < chunks; c = next_chunk++)
            fill_layer(layer, plan, first + c * kChunkPoints, std::min(end, first + (c + 1) * kChunkPoints));
    });
    merged_colour.resize(shown_point.size());
    const size_t bands = std::min<size_t>(runs, static_cast<size_t>(screen_height));
    run_jobs(bands, [bands](size_t band) {
        merge_rows(static_cast<int>(screen_height * band / bands), static_cast<int>(screen_height * (band + 1) / bands));
    });
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const size_t at = pixel_index(x, y);
            if (merged_colour[at] == kNoColour) continue;
            gfx::putpixel(x, y, merged_colour[at]);
            shown_colour[at] = merged_colour[at];
        }
    }
}

}  // namespace

void set_point_colour_hook(PointColourHook hook) { colour_hook = hook; }
void set_screen_overlay(ScreenOverlay overlay) { screen_overlay = overlay; }

void redraw_screen_in_order() {
    begin_picture();
    const PointPixelPlan plan = point_pixel_plan();
    const size_t count = kept_passing_points().size();
    for (size_t i = 0; i < count; ++i) draw_in_order(plan, i);
    end_picture(plan);
}

void redraw_screen(int threads) {
    const size_t count = kept_passing_points().size();
    size_t workers = threads > 0 ? static_cast<size_t>(threads) : std::thread::hardware_concurrency();
    workers = std::max<size_t>(workers, 1);
    if (count < kFewestForLayers || count > kMostForLayers) {
        redraw_screen_in_order();
        return;
    }
    begin_picture();
    const PointPixelPlan plan = point_pixel_plan();
    for (size_t i = 0; i < kPointsInOrder; ++i) draw_in_order(plan, i);
    draw_through_layers(plan, kPointsInOrder, count, workers);
    // The last point's domain calls again: both frames, then its domain pixels over them.
    draw_in_order(plan, count - 1, false);
    end_picture(plan);
}

int64_t point_shown_at(int x, int y) {
    if (!on_screen(x, y) || shown_point.empty()) return -1;
    return static_cast<int64_t>(shown_point[pixel_index(x, y)]) - 1;
}

KeptPointPlaces kept_point_places(const KeptPoint& point) {
    const PointPixelPlan plan = point_pixel_plan();
    const DrawnPoint d = drawn_point(plan, point);
    const ScreenPoint view = d.pixels.view.pixels[0];
    return {view.sx,
            view.sy,
            d.pixels.domain_f.px,
            d.pixels.domain_f.py,
            d.pixels.domain_g.px,
            d.pixels.domain_g.py,
            in_domain_box(d.pixels.domain_f, plan.box_f),
            in_domain_box(d.pixels.domain_g, plan.box_g)};
}
