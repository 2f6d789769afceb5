// The files of a run, noted before anything is drawn so that no output
// overwrites an input of the run or another of its outputs.
#pragma once

struct RunOptions;

// Notes the run's inputs (the data file, the settings file, the subdivision
// file when it is read, the input script) and its outputs (the options' files,
// ENCONTRO_SNAPSHOT), refusing an output that would overwrite another of them:
// an option's file is refused like a bad command line (the reason and a
// pointer to --help on standard error, status 64), ENCONTRO_SNAPSHOT with the reason
// and status 1. Returns 0 when every output is free.
int note_run_files(const RunOptions& options, const char* data_file, const char* config_file);
