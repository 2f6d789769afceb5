// The intersection point file: every listed point checked against both
// surfaces, and each that passes drawn in the 3D view and both domain windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// How the stage reads.
struct PointStageOptions {
    int threads = 0;      // threads that read, scan and check; 0: the machine's cores
    bool follow = false;  // keep reading the file as it grows (follow_intersection_points)
    size_t chunk_bytes = 64 * 1024;  // bytes a chunk of the pipeline holds at most (tests place its boundaries)
};

// What the stage read.
struct PointFileSummary {
    bool header;    // the first line is a header
    int64_t lines;  // physical lines of the file, the header included
};

// Reads the open data file to its end, draws the points that pass, closes the
// file. Every byte is read once, in order, whatever the file is (a pipe too).
// Following, it returns at the file's first end and keeps it open.
PointFileSummary plot_intersection_points(FILE* file, const char* file_name, const PointStageOptions& options = {});
// Following: draws the points appended since, without waiting (the console's
// waits call it); headless it waits briefly, so that each step of the input
// script gives the file time to grow.
void follow_intersection_points();
// Following: reads the file to its present end (a last line without its line
// end included), draws, stops following and closes the file. Nothing when
// not following.
PointFileSummary end_following();
