// The interactive run: after the points are drawn, the view is turned,
// zoomed and moved with the mouse, points are inspected and pinned, and the
// keys print the view, switch the colours and end the run. The domain windows
// are explored as in a plain run.
#pragma once
#include <cstdint>

struct InteractiveOptions {
    int threads = 0;      // threads a redraw uses; 0: the machine's cores
    int16_t buttons = 0;  // what the mouse reset reported; 0: keys only
};

// Runs until q or Esc (headless: also any key that is no control, as the
// input script gives once it is used up). The view the settings hold when it
// starts is the one Home goes back to.
void run_interactive(const InteractiveOptions& options);

// What `c` calls: switches the colours by distance and says whether they are
// on; nullptr (the default): `c` does nothing.
using ColourToggle = bool (*)();
void set_colour_toggle(ColourToggle toggle);
