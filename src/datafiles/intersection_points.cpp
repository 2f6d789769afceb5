// The intersection point file: an optional header line, then one point a line,
// "(x y z) (uF vF) (uG vG)". Each point that lies on both surfaces within the
// tolerance is drawn at F(uF, vF) in the 3D view and in both domain windows.
//
// The pipeline reads, scans, checks and finds the pixels of the points that
// pass (in worker threads when there are several); here, on the drawing
// thread, the chunks are applied in file order: values a chunk did not supply
// are carried from the one before, and the points that pass are drawn at
// their pixels, so the picture is that of one sequential pass.
#include "datafiles/intersection_points.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/point_pipeline.h"
#include "datafiles/point_source.h"
#include "datafiles/read_progress.h"
#include "platform/machine/graphics.h"
#include "platform/system/input_file.h"
#include "platform/system/quit.h"
#include "platform/machine/waiting.h"
#include "scene/point_pixels.h"
#include "scene/point_writes.h"

namespace {

// NOTE: more threads than this only add memory (two chunks each).
constexpr int kMaxThreads = 64;

// NOTE: before a line supplies them the fields are NaN, so a first data line
// that does not supply all seven fails the check instead of using leftovers.
constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
constexpr IntersectionPoint kUnsetPoint{kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};

// The observer of the checked points; nullptr when none is set.
PointObserver point_observer = nullptr;
bool point_observer_draws = true;  // it may draw on the screen directly

int threads_for(const PointStageOptions& options, const PointSource& source) {
    int threads = options.threads;
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    // A file that fits in one chunk has nothing to share out.
    if (source.regular() && !options.follow && source.initial_size() <= static_cast<int64_t>(options.chunk_bytes))
        threads = 1;
    return std::clamp(threads, 1, kMaxThreads);
}

// What the pixels of the stage's points depend on, and whether they are measured.
PointPixelPlan stage_plan(const PointStageOptions& options) {
    PointPixelPlan plan = point_pixel_plan();
    plan.measured = options.measured;
    return plan;
}

// One run of the stage over one file.
struct Stage {
    Stage(FILE* data, const char* file_name, const PointStageOptions& options)
        : file(data, std::fclose),
          source(::fileno(data), file_name, options.follow),
          name(file_name),
          plan(stage_plan(options)),
          // NOTE: a chunk is observed (its checks keep their distances) when an
          // observer is set or the points take the colours of their distances.
          pipeline(source, plan, threads_for(options, source), options.chunk_bytes,
                   point_observer != nullptr || plan.distance_colours, &write_plan),
          progress(source.initial_size()),
          view(gfx::getviewsettings()) {}
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Closed last, once the pipeline's threads have stopped reading it.
    std::unique_ptr<FILE, int (*)(FILE*)> file;
    PointSource source;
    std::string name;
    // Neither the view, box nor range changes while the points are drawn:
    // taken here, on the drawing thread, before the workers start.
    PointPixelPlan plan;
    PointWritePlan write_plan = point_write_plan();
    PointPipeline pipeline;
    ReadProgress progress;
    gfx::ViewportSettings view;  // the viewport the points are drawn in

    IntersectionPoint carried = kUnsetPoint;  // the values after the last piece applied
    int64_t line_ends = 0;                    // line ends applied (since the file's start)
    bool open_line = false;                   // the last byte applied ends no line
    bool header = false;
    bool started = false;                     // a chunk has been applied
    int64_t bytes_applied = 0;
    int64_t points = 0;           // pieces applied (since the file's start)
    int64_t complete_points = 0;  // of them, those that supplied seven numbers
    std::vector<gfx::PixelWrite> writes;      // writes of points drawn here, before they are done
};

std::unique_ptr<Stage> followed;  // the stage kept while following
PointFileSummary read_so_far{};   // the summary after the last chunk applied
Stage* waiting_stage = nullptr;   // the stage whose reading the idle call reports

// The drawing thread's turn while it waits for the pipeline: the progress,
// and the quit state (a signal, a closed window), which also keeps the window
// presented and answering.
void while_waiting() {
    if (waiting_stage != nullptr) waiting_stage->progress.update(waiting_stage->bytes_applied);
    platform::check_quit();
}

// Hands a checked piece to the observer, its text terminated in place for the call.
void observe(const Stage& stage, PointChunk& chunk, PiecePoint& piece, const PointCheck& check) {
    char* const text = chunk.bytes.data() + piece.offset;
    const char saved = text[piece.length];
    text[piece.length] = '\0';
    const CheckedPoint checked{stage.line_ends + piece.line + 1, text, piece.length, piece.fields, &piece.point,
                               check};
    point_observer(checked);
    text[piece.length] = saved;
}

// Draws the points that pass, in file order, as plotting each in turn would:
// each plotted in full until the domain windows are steady, then as pixel
// writes, the last point before anything else is drawn plotted in full (see
// scene/point_writes.h). Lives while one chunk is applied; finish draws what
// it holds back.
class PointDrawer {
public:
    PointDrawer(const PointPixelPlan& plan, const PointWritePlan& write_plan, std::vector<gfx::PixelWrite>& buffer)
        : plan_(plan), write_plan_(write_plan), buffer_(buffer) {
        buffer_.clear();
    }
    PointDrawer(const PointDrawer&) = delete;
    PointDrawer& operator=(const PointDrawer&) = delete;

    // Whether the points from here on may go as writes; once they may, they
    // may until the chunk is applied (nothing else draws meanwhile).
    bool steady() {
        if (!steady_) steady_ = point_writes_allowed(plan_);
        return steady_;
    }
    // The next point that passed.
    void point(const PointPixels& pixels) {
        if (!steady()) {
            draw_point_pixels(plan_, pixels);
            return;
        }
        if (held_) append_point_writes(plan_, write_plan_, held_pixels_, buffer_);
        held_pixels_ = pixels;
        held_ = true;
    }
    // The next points, prepared: writes [from, to) of theirs, then the last,
    // whose pixels are last. Only once steady.
    void prepared(const std::vector<gfx::PixelWrite>& writes, size_t from, size_t to, const PointPixels& last) {
        if (held_) append_point_writes(plan_, write_plan_, held_pixels_, buffer_);
        put_point_writes(buffer_, 0, buffer_.size());
        buffer_.clear();
        put_point_writes(writes, from, to);
        held_pixels_ = last;
        held_ = true;
    }
    // A pixel of the drawing of a point that is not plotted (an observer's),
    // after the points before it.
    void pixel(int x, int y, int colour) {
        if (held_) {
            put_point_writes(buffer_, 0, buffer_.size());
            buffer_.clear();
            draw_point_pixels(plan_, held_pixels_);
            held_ = false;
        }
        append_pixel_write(write_plan_, x, y, colour, buffer_);
    }
    // Draws what is held back.
    void finish() {
        put_point_writes(buffer_, 0, buffer_.size());
        buffer_.clear();
        if (held_) draw_point_pixels(plan_, held_pixels_);
        held_ = false;
    }

private:
    const PointPixelPlan& plan_;
    const PointWritePlan& write_plan_;
    std::vector<gfx::PixelWrite>& buffer_;
    bool steady_ = false;
    bool held_ = false;
    PointPixels held_pixels_{};
};

// The drawer of the chunk being applied while an observer sees its points.
PointDrawer* observing_drawer = nullptr;

PointFileSummary summary_of(const Stage& stage) {
    return {stage.header, stage.line_ends + (stage.open_line ? 1 : 0), stage.points, stage.complete_points};
}

// A sink for the pieces scanned on the drawing thread that counts them (all,
// and those that supplied seven numbers) before applying them.
template <class Apply>
auto counted(Stage& stage, Apply& apply) {
    return [&stage, &apply](PiecePoint& piece, PointCheck& check) {
        ++stage.points;
        stage.complete_points += piece.fields == 7 ? 1 : 0;
        apply(piece, check);
    };
}

// Applies an observed chunk's pieces, in order, through the drawer.
// NOTE: kept out of line, in a function with nothing to destroy: called
// inside the scope of a destructor, each call of the per-point loop would go
// through the exception machinery's landing pads, which WebAssembly builds
// make a trip out to JavaScript and back.
[[gnu::noinline]] void apply_observed_pieces(Stage& stage, PointChunk& chunk, PointDrawer& drawer, bool plot_each) {
    const bool observer = point_observer != nullptr;
    auto apply_piece = [&stage, &chunk, &drawer, plot_each, observer](PiecePoint& piece, PointCheck& check) {
        if (piece.known < 7) complete_piece_point(piece, stage.carried, &check, stage.plan);
        if (observer) observe(stage, chunk, piece, check);
        if (!piece.passed) return;
        if (plot_each) draw_point_pixels(stage.plan, piece.pixels);
        else drawer.point(piece.pixels);
    };
    for (size_t i = 0; i < chunk.pieces.size(); ++i) apply_piece(chunk.pieces[i], chunk.checks[i]);
    if (!chunk.pieces.empty()) stage.carried = chunk.pieces.back().point;
    // One thread, or a chunk of very many short lines: what is left is scanned here.
    IntersectionPoint last;
    if (chunk.scanned < chunk.size && scan_pieces(chunk, SIZE_MAX, counted(stage, apply_piece), &last)) stage.carried = last;
    drawer.finish();
}

// Applies one chunk, in the order of its pieces.
void apply_chunk(Stage& stage, PointChunk& chunk) {
    if (chunk.starts_file) {
        // The file's start (again, when it shrank): lines and carried values start over.
        stage.carried = kUnsetPoint;
        stage.line_ends = 0;
        stage.points = 0;
        stage.complete_points = 0;
    }
    const bool first_chunk = !stage.started;
    stage.started = true;
    // NOTE: the values a chunk's leading pieces lack are those carried into
    // the chunk: no piece before them in the chunk supplied them.
    const bool observed = chunk.observed;
    const bool observer = point_observer != nullptr;
    IntersectionPoint last;
    if (observed) {
        // NOTE: an observer that draws directly puts its pixels between the
        // points'; then each point is plotted in full in its turn.
        PointDrawer drawer(stage.plan, stage.write_plan, stage.writes);
        const bool plot_each = observer && point_observer_draws;
        observing_drawer = plot_each ? nullptr : &drawer;
        struct Forget {
            ~Forget() { observing_drawer = nullptr; }
        } forget;
        apply_observed_pieces(stage, chunk, drawer, plot_each);
    } else {
        PointDrawer drawer(stage.plan, stage.write_plan, stage.writes);
        const size_t count = chunk.pieces.size();
        size_t i = 0;
        for (; i < count; ++i) {
            PiecePoint& piece = chunk.pieces[i];
            if (piece.known < 7) complete_piece_point(piece, stage.carried, nullptr, stage.plan);
            else if (chunk.write_plan != nullptr && drawer.steady()) break;
            if (piece.passed) drawer.point(piece.pixels);
        }
        // The rest of the prepared pieces all have their values: their writes at once.
        if (i < count && chunk.last_passed != SIZE_MAX && chunk.last_passed >= i) {
            const PiecePoint& final_point = chunk.pieces[chunk.last_passed];
            drawer.prepared(chunk.writes, chunk.pieces[i].writes_begin, final_point.writes_begin, final_point.pixels);
        }
        if (count > 0) stage.carried = chunk.pieces.back().point;
        auto apply_piece = [&stage, &drawer](PiecePoint& piece, PointCheck&) {
            if (piece.known < 7) complete_piece_point(piece, stage.carried, nullptr, stage.plan);
            if (piece.passed) drawer.point(piece.pixels);
        };
        if (chunk.scanned < chunk.size && scan_pieces(chunk, SIZE_MAX, counted(stage, apply_piece), &last)) stage.carried = last;
        drawer.finish();
    }
    // The pieces a worker scanned; those scanned here were counted as they came.
    stage.points += static_cast<int64_t>(chunk.pieces.size());
    stage.complete_points += chunk.complete_pieces;
    if (first_chunk) stage.header = chunk.header;  // known once the first piece has been scanned
    stage.line_ends += chunk.line_ends;
    if (chunk.size > 0) stage.open_line = chunk.bytes[chunk.size - 1] != '\n';
    stage.bytes_applied += static_cast<int64_t>(chunk.size);
    read_so_far = summary_of(stage);
}

// Applies chunks as the pipeline hands them out, until it has none (see Wait).
void apply_chunks(Stage& stage, PointPipeline::Wait wait) {
    while (PointChunk* chunk = stage.pipeline.next_chunk(wait, while_waiting)) {
        apply_chunk(stage, *chunk);
        stage.pipeline.release(chunk);
        stage.progress.update(stage.bytes_applied);
        platform::check_quit();
    }
}

// The end of the data: a read error is reported (the points read before it
// are drawn) and ends the run.
void end_of_data(const Stage& stage) {
    if (stage.source.error() != 0) platform::end_on_read_error(stage.name.c_str(), stage.source.error());
}

// Draws in the stage's viewport and gives the one in force back after.
class StageViewport {
public:
    explicit StageViewport(const Stage& stage) : saved_(gfx::getviewsettings()), colour_(gfx::getcolor()) {
        const gfx::ViewportSettings& v = stage.view;
        gfx::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
    }
    ~StageViewport() {
        gfx::setviewport(saved_.left, saved_.top, saved_.right, saved_.bottom, saved_.clip);
        gfx::setcolor(colour_);
    }
    StageViewport(const StageViewport&) = delete;
    StageViewport& operator=(const StageViewport&) = delete;

private:
    gfx::ViewportSettings saved_;
    int colour_;
};

}  // namespace

PointFileSummary plot_intersection_points(FILE* file, const char* file_name, const PointStageOptions& options) {
    auto stage = std::make_unique<Stage>(file, file_name, options);
    read_so_far = {};
    waiting_stage = stage.get();
    struct Forget {
        ~Forget() { waiting_stage = nullptr; }
    } forget;
    apply_chunks(*stage, options.follow ? PointPipeline::Wait::until_caught_up : PointPipeline::Wait::until_end);
    stage->progress.end();
    const PointFileSummary summary = summary_of(*stage);
    if (options.follow && !stage->pipeline.ended()) followed = std::move(stage);
    else end_of_data(*stage);
    return summary;
}

void set_point_observer(PointObserver observer, bool draws_directly) {
    point_observer = observer;
    point_observer_draws = draws_directly;
}

void draw_observed_pixel(int x, int y, int colour) {
    if (observing_drawer != nullptr) observing_drawer->pixel(x, y, colour);
    else gfx::putpixel(x, y, colour);
}

bool following_intersection_points() { return followed != nullptr; }

void follow_intersection_points() {
    if (!followed) return;
    // NOTE: headless there is no time between the input script's steps; a
    // short wait for new points makes each step give the file time to grow.
    PointPipeline::Wait wait = platform::display_is_live() ? PointPipeline::Wait::none : PointPipeline::Wait::briefly;
    PointChunk* chunk = followed->pipeline.next_chunk(wait, nullptr);
    if (chunk == nullptr) return;
    // The hook runs inside the exploration loop, which may have left the
    // viewport on a panel.
    StageViewport in_stage_viewport(*followed);
    for (; chunk != nullptr; chunk = followed->pipeline.next_chunk(PointPipeline::Wait::none, nullptr)) {
        apply_chunk(*followed, *chunk);
        followed->pipeline.release(chunk);
    }
}

PointFileSummary end_following() {
    if (!followed) return {false, 0, 0, 0};
    std::unique_ptr<Stage> stage = std::move(followed);
    stage->pipeline.finish();
    {
        StageViewport in_stage_viewport(*stage);
        apply_chunks(*stage, PointPipeline::Wait::until_end);
    }
    end_of_data(*stage);
    return summary_of(*stage);
}

PointFileSummary points_read_so_far() { return read_so_far; }
