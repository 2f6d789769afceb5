// What a figure for print adds to the screen's drawing: each domain window's
// caption with its ranges, and the legend of what is drawn, from the settings
// in force and what the run draws.
#pragma once
#include <string>

#include "platform/output/paper_figure.h"

struct PaperContent {
    bool distance_colours;  // the points in the colours of their distance
    bool rejected;          // the failed points drawn too
    bool missed;            // the samples of the true curve that no point covers
};

platform::PaperNotes paper_notes(const PaperContent& content);
// "u ∈ [−π, π]": a range for a caption, multiples of π up to 4π written so.
std::string range_text(const char* name, double low, double high);
