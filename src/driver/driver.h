// The program's run: command line, file names, and the stages in their order.
#pragma once

// Exit statuses of the run's own ends, after the BSD sysexits convention, so
// that they differ from the platform layer's ends (0 window closed while
// drawing, 1 snapshot not written, 2 bad input script), which keep their own.
constexpr int kExitDone = 0;          // the run went through to the end
constexpr int kExitFileNotWritten = 1;  // a report or rejects file could not be written, as a snapshot
constexpr int kExitUsage = 64;        // no data file named, or a bad command line (EX_USAGE)
constexpr int kExitDataError = 65;    // --strict and a point failed the check (EX_DATAERR)
constexpr int kExitNoDataFile = 66;   // the data file could not be opened (EX_NOINPUT)
constexpr int kExitNoGraphics = 69;   // graphics could not be started (EX_UNAVAILABLE)

// Runs the program once; returns its exit status.
int run_program(int argc, char** argv);
// After an early end of the program: closes graphics when they are still open
// (which writes the snapshot), unless closing them was already under way.
void close_graphics_after_end();
