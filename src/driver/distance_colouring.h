// The distance colours in an interactive run: the colours of each kept point
// when the screen is drawn again, what is drawn over the points then (the
// failed points in the domain windows, the legend), and the `c` key that
// switches them on and off.
#pragma once

struct RunOptions;

// Before the interactive run: the colours as the options ask, and `c`.
void start_interactive_distance_colours(const RunOptions& options);
// The legend of the distance colours on the screen; not recorded for a
// figure for print, which draws a legend of its own.
void draw_screen_legend(bool paper_figure);
