// The intersection point file: every listed point checked against both
// surfaces, and each that passes drawn in the 3D view and both domain windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "datafiles/line_scanner.h"
#include "datafiles/point_check.h"

// How the stage reads.
struct PointStageOptions {
    int threads = 0;      // threads that read, scan and check; 0: the machine's cores
    bool follow = false;  // keep reading the file as it grows (follow_intersection_points)
    size_t chunk_bytes = 64 * 1024;  // bytes a chunk of the pipeline holds at most (tests place its boundaries)
    bool measured = true;  // the points that pass go to the passed-point sink too
};

// One point the stage has checked, as its observer sees it.
struct CheckedPoint {
    int64_t line;                     // physical line of the file from 1 (the header is line 1)
    const char* text;                 // the piece as read, line end included; valid during the call
    size_t length;                    // its bytes
    int fields;                       // numbers the piece supplied, 0 to 7 (fewer: carried values)
    const IntersectionPoint* listed;  // the values checked, carried ones included
    PointCheck check;
};
// Called for every point checked, in file order, on the drawing thread,
// before the point is drawn.
using PointObserver = void (*)(const CheckedPoint& point);

// What the stage read.
struct PointFileSummary {
    bool header;    // the first line is a header
    int64_t lines;  // physical lines of the file, the header included
    int64_t points = 0;           // pieces checked (every piece after the header)
    int64_t complete_points = 0;  // of them, the pieces that supplied all seven numbers
};

// Hands every checked point to observer from now on; nullptr for none.
// draws_directly: the observer may draw on the screen with the graphics
// operations; each point is then plotted in full in its turn, so the
// observer's drawing lies between the points'. An observer that draws only
// with draw_observed_pixel, or not at all, lets the points be drawn through
// pixel writes.
void set_point_observer(PointObserver observer, bool draws_directly = true);
// For an observer, during its call: putpixel(x, y, colour) in the stage's
// viewport, in its place among the points' pixels. Outside a stage, or for an
// observer that draws directly, putpixel.
void draw_observed_pixel(int x, int y, int colour);
// Reads the open data file to its end, draws the points that pass, closes the
// file. Every byte is read once, in order, whatever the file is (a pipe too).
// Following, it returns at the file's first end and keeps it open.
// A read error ends the program (status 74) after the points read before it are drawn.
PointFileSummary plot_intersection_points(FILE* file, const char* file_name, const PointStageOptions& options = {});
// Following: draws the points appended since, without waiting (the console's
// waits call it); headless it waits briefly, so that each step of the input
// script gives the file time to grow.
void follow_intersection_points();
// True while a file is followed (a pipe whose writer closed is read to its end
// at once and is not).
bool following_intersection_points();
// Following: reads the file to its present end (a last line without its line
// end included), draws, stops following and closes the file; the summary then
// covers the whole file. Nothing (an empty summary) when not following.
PointFileSummary end_following();
// What the stage has read so far, also when a run ends in the middle of the
// file (a caught signal): the summary of the points handed to the observer.
PointFileSummary points_read_so_far();
