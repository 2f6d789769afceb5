// The point pipeline: the data file's bytes cut into chunks at piece
// boundaries (the pieces of a 200-byte fgets), each chunk's pieces scanned and
// checked and the pixels of those that pass found, possibly by several threads
// at once, and the chunks handed to the drawing thread one by one in file order.
//
// Hand-over: a fixed pool of chunks circulates. A worker takes a free chunk,
// fills it under the reading lock (the only place bytes are read, so chunks get
// consecutive sequence numbers in file order), scans and checks it without any
// lock, and puts it into the slot of its sequence number. The drawing thread
// takes only the chunk whose number is the next one it expects, and gives it
// back to the pool once applied. A chunk is never skipped (the next number is
// waited for), never applied twice (its slot is emptied when taken), and a
// slot is never reused while occupied: the chunks in flight are at most the
// pool's size and have consecutive numbers. While the next chunk is not ready,
// the drawing thread fills and scans a free chunk itself, as a worker would,
// rather than sleep (see next_chunk).
//
// With a write plan, a worker also prepares the pixel writes of the points
// that pass (scene/point_writes.h), which the drawing thread does in order.
//
// No byte is lost between chunks: a chunk ends at a piece boundary and the
// bytes read after it begin the next one. Inside a chunk, a worker scans at
// most kChunkPieces pieces; the drawing thread scans the rest, in order, as it
// applies them (with one thread it scans them all). Values a chunk's leading
// pieces do not supply are filled in on the drawing thread from the last
// values of the chunk before, never guessed.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/text_ops.h"
#include "datafiles/line_scanner.h"
#include "datafiles/point_check.h"
#include "datafiles/point_source.h"
#include "geometry/surfaces.h"
#include "scene/distance_colours.h"
#include "scene/point_pixels.h"
#include "scene/point_writes.h"

// One piece of a line, as the scan and check left it.
struct PiecePoint {
    uint32_t offset;  // the piece's bytes in its chunk
    uint32_t length;
    uint32_t line;    // line ends in the chunk before the piece
    int8_t fields;    // numbers the piece supplied, 0 to 7
    // Fields whose values the chunk itself supplies (a prefix of the seven):
    // when all 7, point holds every value and passed (and pixels) are set; fewer,
    // the other values are carried from earlier chunks, and the drawing
    // thread completes the point (complete_piece_point).
    int8_t known;
    bool passed;
    uint32_t writes_begin;    // with writes prepared: the chunk's writes before this piece's
    IntersectionPoint point;  // the values after this piece
    PointPixels pixels;       // where it is drawn, when it passed
};

struct PointChunk {
    std::vector<char> bytes;  // one byte more than the bytes it can hold
    size_t size = 0;
    uint64_t sequence = 0;
    const PointPixelPlan* plan = nullptr;  // what the pixels of its points depend on
    // Its first byte is the file's first (at the start, or after the file shrank):
    // the first piece may be the header; lines and carried values start again.
    bool starts_file = false;
    bool observed = false;    // the checks' outcomes with their distances are kept (checks)
    bool header = false;      // the first piece was the header (it has no PiecePoint)
    size_t scanned = 0;       // bytes scanned: pieces holds those from where the last scan began
    uint32_t line_ends = 0;   // '\n' bytes in the bytes scanned
    std::vector<PiecePoint> pieces;
    int64_t complete_pieces = 0;  // of pieces, those that supplied all seven numbers
    // Observed: the check's outcome of each piece, beside it. Apart, so that
    // the records the drawing thread reads stay small when nobody observes.
    std::vector<PointCheck> checks;
    // With write_plan set (not observed): the pixel writes of the scanned pieces
    // that passed, in order (PiecePoint::writes_begin), and the last of them.
    const PointWritePlan* write_plan = nullptr;
    std::vector<gfx::PixelWrite> writes;
    size_t last_passed = SIZE_MAX;  // index in pieces, SIZE_MAX for none
};

// Where F(uF, vF) of every point that passes is also handed, on the thread that
// checked it (a worker, or the drawing thread); nullptr: nowhere. Set it before
// a stage starts, never while one runs.
using PassedPointSink = void (*)(const SurfacePoint& f);
void set_passed_point_sink(PassedPointSink sink);
namespace pipeline_detail {
extern PassedPointSink passed_point_sink;
}

// F and the check, for a piece whose seven values are all set, and the
// pixels of a point that passed. With check (observed), the check's outcome
// with its distances, and the point's colour when the plan colours points by
// their distance; otherwise only its verdict.
inline void check_piece_point(PiecePoint& piece, PointCheck* check, const PointPixelPlan& plan, SurfaceFMemo& memo) {
    const IntersectionPoint& p = piece.point;
    const double uF = p.uF, vF = p.vF, uG = p.uG, vG = p.vG;
    const SurfacePoint f = memo.point(uF, vF);
    if (check != nullptr) {
        *check = check_point(p.x, p.y, p.z, f, uG, vG);
        piece.passed = check->passed;
    } else {
        piece.passed = check_against_surfaces(p.x, p.y, p.z, f, uG, vG) != 0;
    }
    if (piece.passed) {
        piece.pixels = point_pixels(plan, f, uF, vF, uG, vG);
        if (plan.measured && pipeline_detail::passed_point_sink != nullptr) pipeline_detail::passed_point_sink(f);
        // NOTE: a stage whose points take the colours of their distances is
        // observed (keeps the checks' distances), so an unobserved one never
        // looks at the plan's colours.
        if (check != nullptr && plan.distance_colours)
            piece.pixels.colour = static_cast<uint8_t>(distance_colour(check->distance_f, check->distance_g));
    }
}

// The length of the piece that starts at data[0], of size bytes (at least 1).
inline size_t piece_length(const char* data, size_t size) {
    const size_t window = size < kLinePieceMax ? size : kLinePieceMax;
    const void* line_end = std::memchr(data, '\n', window);
    return line_end != nullptr ? static_cast<size_t>(static_cast<const char*>(line_end) - data) + 1 : window;
}

// Scans and checks the chunk's next pieces, at most max_pieces of them, from
// where the last scan stopped, handing each to sink(PiecePoint&, PointCheck&)
// (the check's outcome is set when the chunk is observed). Values the
// chunk has not supplied yet are not set (see PiecePoint::known); a sink that
// completes a piece (complete_piece_point) completes the values carried on to
// the next pieces too. Returns whether a piece was scanned; last then holds
// the values after the last one.
// NOTE: the piece record is kept from piece to piece and scanned into in
// place, so the values are never copied right after the scanner stored them
// (a copy of the whole record then waits for the stores, at a cost that
// showed in the profile).
template <class Sink>
bool scan_pieces(PointChunk& chunk, size_t max_pieces, Sink&& sink, IntersectionPoint* last = nullptr) {
    char* const bytes = chunk.bytes.data();
    PiecePoint result{};
    PointCheck check{};
    PointCheck* const keep = chunk.observed ? &check : nullptr;
    SurfaceFMemo memo;
    int known = 0;
    uint32_t line = chunk.line_ends;
    bool first = chunk.starts_file && chunk.scanned == 0;
    bool any = false;
    size_t at = chunk.scanned;
    for (size_t count = 0; at < chunk.size && count < max_pieces;) {
        char* const piece = bytes + at;
        // NOTE: a line of the common shape is scanned in one pass that also
        // finds its end; any other piece is found first, then scanned.
        size_t length = 0;
        if (!first && chunk.size - at >= kCommonLineReadable) length = scan_common_point_line(piece, result.point);
        int scanned = 7;
        bool header = false;
        if (length == 0) {
            length = piece_length(piece, chunk.size - at);
            // NOTE: the piece is terminated in place for the scanner; the byte
            // after it (the next piece's first, or the spare byte) is put back.
            const char saved = piece[length];
            piece[length] = '\0';
            if (first && compare_prefix_nocase(piece, "(ponto inter", 12) == -1) header = true;
            else scanned = scan_point_line(piece, result.point);
            piece[length] = saved;
        }
        if (header) {
            chunk.header = true;
        } else {
            const int fields = scanned < 0 ? 0 : scanned;
            known = fields > known ? fields : known;
            result.offset = static_cast<uint32_t>(at);
            result.length = static_cast<uint32_t>(length);
            result.line = line;
            result.fields = static_cast<int8_t>(fields);
            result.known = static_cast<int8_t>(known);
            result.passed = false;
            if (known == 7) check_piece_point(result, keep, *chunk.plan, memo);
            sink(result, check);
            if (result.known == 7) known = 7;
            any = true;
            ++count;
        }
        first = false;
        if (piece[length - 1] == '\n') ++line;
        at += length;
    }
    chunk.scanned = at;
    chunk.line_ends = line;
    if (any && last != nullptr) *last = result.point;
    return any;
}

// Scans and checks the chunk's next pieces into chunk.pieces, at most
// kChunkPieces (a chunk of many short lines is scanned in several goes, so
// that the pieces kept stay few), with the writes of those that passed when
// the chunk has a write plan; any thread.
void scan_and_check_chunk(PointChunk& chunk);
// Fills in the fields the chunk did not supply from carried, then checks
// (with check: its outcome kept there) and, when it passed, finds its pixels.
void complete_piece_point(PiecePoint& piece, const IntersectionPoint& carried, PointCheck* check,
                          const PointPixelPlan& plan);

// Where to cut bytes [0, size), which begin at a piece boundary: the last
// piece boundary within limit bytes, or, when none lies within them, the end
// of the first piece. 0 when no piece is complete yet (at_end: no more bytes
// come, so the last bytes make a piece).
size_t chunk_cut(const char* data, size_t size, size_t limit, bool at_end);

class PointPipeline {
public:
    // Bytes a chunk holds at most by default, and pieces scanned in one go.
    static constexpr size_t kChunkBytes = 64 * 1024;
    static constexpr size_t kChunkPieces = 2048;

    // threads 1: everything happens on the calling thread: the chunks come
    // from next_chunk unscanned, for the caller to scan as it applies them.
    // chunk_bytes: the limit of chunk_cut (tests place chunk boundaries with it).
    // observed: the checks keep their distances. plan: what the pixels of the
    // points that pass depend on (the workers read it; it must not change).
    // write_plan (copied; nullptr for none): the workers prepare the pixel
    // writes of the points that pass, unless observed.
    PointPipeline(PointSource& source, const PointPixelPlan& plan, int threads, size_t chunk_bytes = kChunkBytes,
                  bool observed = false, const PointWritePlan* write_plan = nullptr);
    // Stops the workers and waits for them.
    ~PointPipeline();
    PointPipeline(const PointPipeline&) = delete;
    PointPipeline& operator=(const PointPipeline&) = delete;

    enum class Wait {
        none,            // only what is ready now
        briefly,         // what comes within one idle step
        until_caught_up, // until a chunk, the end, or the first time a followed file's end is reached
        until_end,       // until a chunk or the end
    };
    // The next chunk in file order, or nullptr (see Wait). While waiting, idle
    // is called at least every PointSource::kIdleStepMs. Drawing thread only.
    PointChunk* next_chunk(Wait wait, void (*idle)());
    // Gives an applied chunk back.
    void release(PointChunk* chunk);
    // Every chunk has been handed out and no more come.
    bool ended();
    // Reads a followed file to its present end, then ends.
    void finish();

private:
    // Under read_mutex_: fills chunk with the next bytes up to a cut; false
    // when there is none now (waiting), or no more (the end, a stop).
    bool fill(PointChunk& chunk, bool may_wait, void (*idle)());
    void note_end(bool final);
    void work();
    // The drawing thread, waiting: fills and scans the chunk as a worker
    // would, when nobody else is reading and bytes are there at once; false
    // (the chunk untouched) otherwise.
    bool work_on_own(PointChunk& chunk);
    PointChunk* take_free();
    bool caught_up_locked() const;

    PointSource& source_;
    const PointPixelPlan plan_;
    PointWritePlan write_plan_{};
    bool prepare_writes_ = false;
    int threads_;  // 1 also when no worker could be made
    const bool observed_;
    const size_t limit_;
    const size_t capacity_;
    std::vector<std::unique_ptr<PointChunk>> pool_;

    // Reading: only under read_mutex_.
    std::mutex read_mutex_;
    std::vector<char> carry_;  // bytes read after the last cut
    size_t carry_size_ = 0;
    bool at_end_ = false;
    bool next_starts_file_ = true;
    uint64_t next_sequence_ = 0;

    // Hand-over: only under mutex_.
    std::mutex mutex_;
    std::condition_variable free_changed_;
    std::condition_variable ready_changed_;
    std::vector<PointChunk*> free_;
    std::vector<PointChunk*> ready_;  // chunk of sequence s in slot s % pool size
    uint64_t handed_ = 0;             // sequence of the next chunk for the drawing thread
    uint64_t end_sequence_ = UINT64_MAX;        // chunks there are, once the data has ended
    uint64_t first_end_sequence_ = UINT64_MAX;  // chunks read when a followed file's end was first reached
    bool stopping_ = false;

    std::vector<std::thread> workers_;
};
