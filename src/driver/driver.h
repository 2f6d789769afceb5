// The program's run: command line, file names, and the stages in their order.
#pragma once

// Exit statuses of the run's own ends. Ends forced by the platform layer
// (window closed while drawing, bad input script, snapshot not written) keep
// the status that the platform gives them.
constexpr int kExitDone = 0;          // the run went through to the end
constexpr int kExitNoDataFile = 1;    // the data file could not be opened
constexpr int kExitUsage = 2;         // no data file named: usage text printed
constexpr int kExitNoGraphics = 3;    // graphics could not be started

// Runs the program once; returns its exit status.
int run_program(int argc, char** argv);
// After an early end of the program: closes graphics when they are still open
// (which writes the snapshot), unless closing them was already under way.
void close_graphics_after_end();
