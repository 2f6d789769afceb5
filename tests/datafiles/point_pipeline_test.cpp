// The point pipeline: the pieces it scans and checks, with the values carried
// across chunk boundaries, are those of one sequential pass over the file,
// wherever the chunk boundaries fall and however many threads work; pipes
// give what regular files give; and the stage draws the same picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/text_ops.h"
#include "config/settings.h"
#include "datafiles/intersection_points.h"
#include "support/oracles/line_reader.h"
#include "datafiles/point_check.h"
#include "datafiles/point_pipeline.h"
#include "datafiles/point_source.h"
#include "geometry/surfaces.h"
#include "intersection_roots.h"
#include "scene/domain_window.h"
#include "support/oracles/plotting.h"
#include "scene/point_pixels.h"
#include "support/headless_screen.h"
#include "support/run_program.h"

namespace {

// Points of F that lie on G, written with all seven fields: found on a grid of
// u by bisection in v, kept when the check passes them.
std::vector<std::string> true_points() {
    std::vector<std::string> points;
    for (double u = -3.1; u < 3.1; u += 0.043) {
        double v = 0;
        if (!first_root_in_v(u, RootSearch{-3.14, 3.14, 100, 60}, v)) continue;
        const double x = surface_f_x(u, v), y = surface_f_y(u, v), z = surface_f_z(u, v);
        char line[256];
        std::snprintf(line, sizeof line, "(%.7f %.7f %.7f) (%.7f %.7f) (%.7f %.7f)", x, y, z, u, v, x, y);
        IntersectionPoint p{};
        if (scan_point_line(line, p) == 7 && check_intersection_point(p.x, p.y, p.z, p.uF, p.vF, p.uG, p.vG) != 0)
            points.push_back(line);
    }
    return points;
}

// The index-th true point (cycling), with the line end given.
std::string true_point_line(int index, const char* end) {
    static const std::vector<std::string> points = true_points();
    return points[static_cast<size_t>(index) % points.size()] + end;
}

// Every kind of line a chunk boundary can fall inside or before: a header,
// long lines of several pieces (the pieces after the first scan as lines of
// their own), lines of exactly 198, 199 and 200 characters, lines that supply
// fewer than seven numbers (carried values), blank lines, text, both line ends,
// and no line end at the very end.
std::string tricky_file(bool header, bool final_line_end) {
    std::string data = header ? "(Ponto intersecao)  (uF vF)  (uG vG)\r\n" : "";
    for (int i = 0; i < 24; ++i) {
        const std::string point = true_point_line(i, "");
        switch (i % 8) {
        case 0: data += point + "\r\n"; break;
        case 1: data += point + std::string(260, ' ') + true_point_line(i + 50, "\n"); break;
        case 2: data += point.substr(0, point.find(')') + 1) + "\n"; break;  // (x y z) only
        case 3: data += point + std::string(199 - point.size() - 1, ' ') + "\n"; break;  // 199 with \n
        case 4: data += point + std::string(199 - point.size(), ' ') + "\n"; break;      // 200
        case 5: data += "\n\r\ntexto\n" + point + "\n"; break;
        case 6: data += point.substr(0, point.rfind('(')) + "\n"; break;  // five numbers
        case 7: data += point + std::string(600, '\t') + "\n"; break;
        }
    }
    data += true_point_line(77, final_line_end ? "\n" : "");
    return data;
}

// What the drawing thread learns of one piece.
struct SeenPiece {
    int64_t line;
    std::string text;
    bool passed;
    uint32_t bits[7];
    int16_t pixels[12];  // of a point that passed: the 3D view's four, then F's and G's window
    bool operator==(const SeenPiece&) const = default;
};

void PrintTo(const SeenPiece& p, std::ostream* os) { *os << "line " << p.line << " passed " << p.passed; }

SeenPiece seen(int64_t line, const char* text, size_t length, bool passed, const IntersectionPoint& point,
               const PointPixels& pixels) {
    SeenPiece s{line, std::string(text, length), passed, {}, {}};
    const float values[7] = {point.x, point.y, point.z, point.uF, point.vF, point.uG, point.vG};
    for (int i = 0; i < 7; ++i) std::memcpy(&s.bits[i], &values[i], sizeof(float));
    if (passed) {
        for (int i = 0; i < 4; ++i) {
            s.pixels[2 * i] = pixels.view.pixels[i].sx;
            s.pixels[2 * i + 1] = pixels.view.pixels[i].sy;
        }
        s.pixels[8] = pixels.domain_f.px;
        s.pixels[9] = pixels.domain_f.py;
        s.pixels[10] = pixels.domain_g.px;
        s.pixels[11] = pixels.domain_g.py;
    }
    return s;
}

// The pixels of a point as the plotting functions find them, from the settings.
PointPixels plotted_pixels(const IntersectionPoint& p) {
    const double uF = p.uF, vF = p.vF, uG = p.uG, vG = p.vG;
    const double x = surface_f_x(uF, vF), y = surface_f_y(uF, vF), z = surface_f_z(uF, vF);
    PointPixels pixels{};
    if (settings.graf_x) {
        pixels.view = block_pixels(x, y, z);
    } else {
        const ViewPoint view = project_view(x, y, z);
        pixels.view.pixels[0] = to_screen(view.h, view.k);
    }
    pixels.domain_f = domain_to_pixel_extended(uF, vF, domain_box_f(), domain_range_f());
    pixels.domain_g = domain_to_pixel_extended(uG, vG, domain_box_g(), domain_range_g());
    return pixels;
}

// The plain sequential pass: the 200-byte fgets pieces, the header looked at
// on the first, values carried from piece to piece.
std::vector<SeenPiece> sequential_pass(const std::string& file) {
    std::vector<SeenPiece> out;
    FILE* f = std::fopen(file.c_str(), "rb");
    static LineReader reader;
    start_line_reader(reader, f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    IntersectionPoint point{nan, nan, nan, nan, nan, nan, nan};
    int64_t line = 1;
    size_t length = 0;
    bool first = true;
    for (const char* piece = next_line_piece(reader, &length); piece != nullptr;
         piece = next_line_piece(reader, &length)) {
        const bool header = first && compare_prefix_nocase(piece, "(ponto inter", 12) == -1;
        first = false;
        if (!header) {
            scan_point_line(piece, point);
            const bool passed = check_intersection_point(point.x, point.y, point.z, point.uF, point.vF, point.uG,
                                                         point.vG) != 0;
            out.push_back(seen(line, piece, length, passed, point, plotted_pixels(point)));
        }
        if (piece[length - 1] == '\n') ++line;
    }
    std::fclose(f);
    return out;
}

// Applies a chunk as the stage does: values carried into the pieces that lack
// them, what the workers did not scan (one thread: everything) scanned here.
void apply(PointChunk& chunk, const PointPixelPlan& plan, IntersectionPoint& carried, int64_t& line_base,
           std::vector<SeenPiece>& out) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (chunk.starts_file) {
        line_base = 1;
        carried = {nan, nan, nan, nan, nan, nan, nan};
    }
    auto apply_piece = [&](PiecePoint& piece, PointCheck&) {
        if (piece.known < 7) complete_piece_point(piece, carried, nullptr, plan);
        out.push_back(seen(line_base + piece.line, chunk.bytes.data() + piece.offset, piece.length, piece.passed,
                           piece.point, piece.pixels));
    };
    PointCheck unobserved{};
    for (PiecePoint& piece : chunk.pieces) apply_piece(piece, unobserved);
    if (!chunk.pieces.empty()) carried = chunk.pieces.back().point;
    IntersectionPoint last;
    if (chunk.scanned < chunk.size && scan_pieces(chunk, SIZE_MAX, apply_piece, &last)) carried = last;
    line_base += chunk.line_ends;
}

// The pipeline's chunks applied as the stage applies them.
std::vector<SeenPiece> pipeline_pass(int fd, int threads, size_t chunk_bytes, bool follow = false) {
    std::vector<SeenPiece> out;
    PointSource source(fd, "test", follow);
    const PointPixelPlan plan = point_pixel_plan();
    PointPipeline pipeline(source, plan, threads, chunk_bytes);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    IntersectionPoint carried{nan, nan, nan, nan, nan, nan, nan};
    int64_t line_base = 1;
    uint64_t expected_sequence = 0;
    while (PointChunk* chunk = pipeline.next_chunk(PointPipeline::Wait::until_end, nullptr)) {
        EXPECT_EQ(chunk->sequence, expected_sequence++);
        EXPECT_LE(chunk->size, std::max<size_t>(chunk_bytes, 199));
        EXPECT_LE(chunk->pieces.size(), PointPipeline::kChunkPieces);
        apply(*chunk, plan, carried, line_base, out);
        pipeline.release(chunk);
    }
    EXPECT_TRUE(pipeline.ended());
    return out;
}

std::vector<SeenPiece> pipeline_pass_of_file(const std::string& file, int threads, size_t chunk_bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    std::vector<SeenPiece> out = pipeline_pass(fd, threads, chunk_bytes);
    ::close(fd);
    return out;
}

TEST(ChunkCut, CutsOnlyAtPieceBoundaries) {
    const std::string long_line = std::string(450, 'a') + "\n";
    struct Case {
        const char* what;
        std::string data;
        size_t limit;
        bool at_end;
        size_t cut;
    } cases[] = {
        {"after the last line end within the limit", "ab\ncd\nef", 7, false, 6},
        {"a limit inside the first line: its end", "abc\ndef\n", 2, false, 4},
        {"a first piece not complete yet", "abc", 100, false, 0},
        {"at the end the last bytes are a piece", "abc", 100, true, 3},
        {"at the end, longer than the limit", "ab\ncd\n", 4, true, 3},
        {"a long line: every 199 bytes", long_line, 420, false, 398},
        {"a long line, limit below a piece", long_line, 10, false, 199},
        {"a long line's last piece with its end", long_line, 1000, false, 451},
        {"a 199-byte piece before its line end", std::string(199, 'b'), 300, false, 199},
        {"nothing", "", 100, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chunk_cut(c.data.data(), c.data.size(), c.limit, c.at_end), c.cut) << c.what;
}

// Chunk boundaries at every byte of the file's first part (inside the header,
// right after it, inside a long line's pieces, before an incomplete line...),
// for one thread and several.
TEST(PointPipeline, EveryChunkBoundaryGivesTheSequentialPass) {
    testing_support::TempDir dir;
    for (const bool header : {true, false}) {
        for (const bool final_end : {true, false}) {
            const std::string file = dir.write("tricky.txt", tricky_file(header, final_end));
            const std::vector<SeenPiece> expected = sequential_pass(file);
            int passed = 0;
            for (const SeenPiece& p : expected) passed += p.passed;
            ASSERT_GT(passed, 20);  // real points pass
            for (const int threads : {1, 2, 7}) {
                for (size_t chunk_bytes = 1; chunk_bytes <= 700; chunk_bytes += threads == 1 ? 1 : 7) {
                    EXPECT_EQ(pipeline_pass_of_file(file, threads, chunk_bytes), expected)
                        << "header " << header << " final line end " << final_end << " threads " << threads
                        << " chunk " << chunk_bytes;
                }
                EXPECT_EQ(pipeline_pass_of_file(file, threads, PointPipeline::kChunkBytes), expected);
            }
        }
    }
}

// Lines as "%f" writes them, which are scanned in one pass when the chunk
// holds enough bytes after them (and the other way near a chunk's end): true
// points, numbers of two digits before the point, more decimals, other
// shapes between them, both line ends.
std::string printed_file() {
    std::string data = "(ponto intersecao x y z) (uF vF) (uG vG)\r\n";
    for (int i = 0; i < 40; ++i) {
        const std::string point = true_point_line(i, "");
        IntersectionPoint p{};
        scan_point_line(point.c_str(), p);
        char line[256];
        std::snprintf(line, sizeof line, "(%f %f %f) (%f %f) (%f %f)", p.x, p.y, p.z, p.uF, p.vF, p.uG, p.vG);
        switch (i % 5) {
        case 0: data += std::string(line) + "\r\n"; break;
        case 1: data += std::string(line) + "\n"; break;
        case 2:  // two digits before the point: the check fails them, the scan reads them
            std::snprintf(line, sizeof line, "(%f %f %f) (%f %f) (%f %f)\r\n", 10 * p.x, -10 * p.y, 16.777216,
                          p.uF, 10 * p.vF, -99.999999, p.vG);
            data += line;
            break;
        case 3: data += std::string(line) + "\r\n" + point + "\n"; break;
        case 4: data += std::string(line).substr(0, std::string(line).rfind(" (")) + "\n"; break;  // five numbers
        }
    }
    return data;
}

TEST(PointPipeline, LinesAsPercentFWritesThemGiveTheSequentialPass) {
    testing_support::TempDir dir;
    const std::string file = dir.write("printed.txt", printed_file());
    const std::vector<SeenPiece> expected = sequential_pass(file);
    int passed = 0;
    for (const SeenPiece& p : expected) passed += p.passed;
    ASSERT_GT(passed, 20);
    for (const int threads : {1, 2, 7}) {
        for (size_t chunk_bytes = 1; chunk_bytes <= 900; chunk_bytes += threads == 1 ? 1 : 7)
            EXPECT_EQ(pipeline_pass_of_file(file, threads, chunk_bytes), expected)
                << "threads " << threads << " chunk " << chunk_bytes;
        EXPECT_EQ(pipeline_pass_of_file(file, threads, PointPipeline::kChunkBytes), expected);
    }
}

TEST(PointPipeline, LargeFilesGiveTheSequentialPass) {
    testing_support::TempDir dir;
    std::string data;
    while (data.size() < 600 * 1024) data += tricky_file(data.empty(), true);
    // Chunks of more pieces than one scan takes: blank lines and bare line ends.
    data += std::string(70000, '\n') + tricky_file(false, true) + std::string(30000, ' ') + "\r\n\r\n" +
            tricky_file(false, false);
    const std::string file = dir.write("large.txt", data);
    const std::vector<SeenPiece> expected = sequential_pass(file);
    for (const int threads : {1, 2, 7, 15})
        for (const size_t chunk : {size_t{4096}, size_t{65536}, size_t{100000}})
            EXPECT_EQ(pipeline_pass_of_file(file, threads, chunk), expected) << threads << " " << chunk;
}

// A pipe whose writer hands the bytes over in small slices at odd times.
TEST(PointPipeline, APipeGivesWhatTheFileGives) {
    testing_support::TempDir dir;
    const std::string data = tricky_file(true, false);
    const std::string file = dir.write("tricky.txt", data);
    const std::vector<SeenPiece> expected = sequential_pass(file);
    for (const int threads : {1, 3}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread writer([&data, w = ends[1]] {
            std::mt19937 rng(7);
            for (size_t at = 0; at < data.size();) {
                const size_t n = std::min<size_t>(data.size() - at, 1 + rng() % 300);
                EXPECT_EQ(::write(w, data.data() + at, n), static_cast<ssize_t>(n));
                at += n;
                if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ::close(w);
        });
        EXPECT_EQ(pipeline_pass(ends[0], threads, PointPipeline::kChunkBytes), expected) << threads;
        writer.join();
        ::close(ends[0]);
    }
}

// A followed file: what is appended is read; a last line without its end is
// held back until the end comes; a file that shrinks is read from its start.
TEST(PointPipeline, AFollowedFileIsReadAsItGrows) {
    testing_support::TempDir dir;
    const std::string data = tricky_file(true, true);
    const std::string finished = dir.write("finished.txt", data);
    const std::vector<SeenPiece> expected = sequential_pass(finished);
    for (const int threads : {1, 4}) {
        const std::string path = dir.write("growing.txt", "");
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::vector<SeenPiece> got;
        {
            PointSource source(fd, "growing.txt", true);
            const PointPixelPlan plan = point_pixel_plan();
            PointPipeline pipeline(source, plan, threads, 300);
            const float nan = std::numeric_limits<float>::quiet_NaN();
            IntersectionPoint carried{nan, nan, nan, nan, nan, nan, nan};
            int64_t line_base = 1;
            auto drain = [&](PointPipeline::Wait wait) {
                while (PointChunk* chunk = pipeline.next_chunk(wait, nullptr)) {
                    apply(*chunk, plan, carried, line_base, got);
                    pipeline.release(chunk);
                }
            };
            drain(PointPipeline::Wait::until_caught_up);
            EXPECT_TRUE(got.empty());
            // Appended in slices that end inside lines.
            FILE* out = std::fopen(path.c_str(), "ab");
            for (size_t at = 0; at < data.size(); at += 1000) {
                std::fwrite(data.data() + at, 1, std::min<size_t>(1000, data.size() - at), out);
                std::fflush(out);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                drain(PointPipeline::Wait::briefly);
                // Whatever was handed out is a prefix of the finished file's pieces,
                // never a half line.
                ASSERT_LE(got.size(), expected.size());
                EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
            }
            std::fclose(out);
            for (int tries = 0; tries < 200 && got.size() < expected.size(); ++tries)
                drain(PointPipeline::Wait::briefly);
            EXPECT_EQ(got, expected) << threads;
            // The half line: held back until its end comes.
            const std::string half = true_point_line(5, "\n");
            out = std::fopen(path.c_str(), "ab");
            std::fputs(half.substr(0, 20).c_str(), out);
            std::fflush(out);
            for (int tries = 0; tries < 20; ++tries) drain(PointPipeline::Wait::briefly);
            EXPECT_EQ(got.size(), expected.size());
            std::fputs(half.substr(20).c_str(), out);
            std::fclose(out);
            for (int tries = 0; tries < 200 && got.size() == expected.size(); ++tries)
                drain(PointPipeline::Wait::briefly);
            ASSERT_EQ(got.size(), expected.size() + 1);
            EXPECT_EQ(got.back().text, half);
            EXPECT_TRUE(got.back().passed);
            // Shrunk: read again from the start, line numbers from 1.
            ASSERT_EQ(::truncate(path.c_str(), 0), 0);
            const std::string again = "(ponto inter)\n" + true_point_line(9, "\n");
            dir.write("growing.txt", again);
            const size_t before = got.size();
            for (int tries = 0; tries < 200 && got.size() == before; ++tries) drain(PointPipeline::Wait::briefly);
            ASSERT_EQ(got.size(), before + 1);
            EXPECT_EQ(got.back().line, 2);
            EXPECT_TRUE(got.back().passed);
            // At the end a last line without its line end is read as it is.
            out = std::fopen(path.c_str(), "ab");
            std::fputs(true_point_line(13, "").c_str(), out);
            std::fclose(out);
            pipeline.finish();
            drain(PointPipeline::Wait::until_end);
            EXPECT_TRUE(pipeline.ended());
            ASSERT_EQ(got.size(), before + 2);
            EXPECT_EQ(got.back().line, 3);
        }
        ::close(fd);
    }
}

class PointStage : public testing_support::HeadlessScreen {};

// The stage itself, on the screen: the same picture for every number of
// threads and chunk size.
TEST_F(PointStage, DrawsTheSamePictureForEveryThreadCount) {
    testing_support::TempDir dir;
    std::string data;
    while (data.size() < 300 * 1024) data += tricky_file(data.empty(), true);
    const std::string file = dir.write("points.txt", data);
    std::vector<unsigned> first;
    for (const int threads : {1, 2, 7, 0}) {
        for (const size_t chunk : {size_t{997}, size_t{64 * 1024}}) {
            open_graphics();
            settings = Settings{};
            reset_domain_windows();  // the captions are drawn again
            PointStageOptions options;
            options.threads = threads;
            options.chunk_bytes = chunk;
            const PointFileSummary summary = plot_intersection_points(std::fopen(file.c_str(), "rb"), "points.txt",
                                                                      options);
            EXPECT_TRUE(summary.header);
            const std::vector<unsigned> screen = testing_support::screen_pixels();
            if (first.empty()) first = screen;
            EXPECT_TRUE(screen == first) << threads << " threads, chunks of " << chunk;
        }
    }
    EXPECT_GT(testing_support::count_colour(static_cast<unsigned>(settings.cor_inter)), 50);
}

// Following on the screen: the points appended after the first end are drawn
// as they come, a half line once its end has come, and the final picture is
// that of a run on the finished file.
TEST_F(PointStage, AFollowedFileEndsWithThePictureOfTheFinishedFile) {
    testing_support::TempDir dir;
    const std::string data = tricky_file(true, true);
    const std::string finished = dir.write("finished.txt", data);
    open_graphics();
    reset_domain_windows();
    const PointFileSummary expected_summary = plot_intersection_points(std::fopen(finished.c_str(), "rb"), "f");
    const std::vector<unsigned> expected = testing_support::screen_pixels();
    const size_t first_part = data.size() / 3;
    const size_t half_line = data.find('\n', 2 * data.size() / 3) + 20;
    for (const int threads : {1, 4}) {
        open_graphics();
        reset_domain_windows();
        const std::string path = dir.write("growing.txt", data.substr(0, first_part));
        PointStageOptions options;
        options.threads = threads;
        options.follow = true;
        plot_intersection_points(std::fopen(path.c_str(), "rb"), "growing.txt", options);
        const std::vector<unsigned> at_first_end = testing_support::screen_pixels();
        EXPECT_FALSE(at_first_end == expected);
        FILE* out = std::fopen(path.c_str(), "ab");
        std::fwrite(data.data() + first_part, 1, half_line - first_part, out);
        std::fflush(out);
        std::vector<unsigned> screen = at_first_end;
        for (int tries = 0; tries < 300 && screen == at_first_end; ++tries) {
            follow_intersection_points();
            screen = testing_support::screen_pixels();
        }
        EXPECT_FALSE(screen == at_first_end) << "appended points were not drawn";
        std::fwrite(data.data() + half_line, 1, data.size() - half_line, out);
        std::fclose(out);
        for (int tries = 0; tries < 20; ++tries) follow_intersection_points();
        const PointFileSummary summary = end_following();
        EXPECT_TRUE(testing_support::screen_pixels() == expected) << threads;
        EXPECT_EQ(summary.lines, expected_summary.lines);
        EXPECT_TRUE(summary.header);
        EXPECT_EQ(end_following().lines, 0);  // no longer following
    }
}

}  // namespace
