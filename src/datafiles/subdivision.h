// The subdivision file: pairs of quadtree cell codes, whose centres are marked
// in the domain windows.
#pragma once
#include <cstdint>

#include "geometry/domain_map.h"

struct CellCentre {
    double u, v;
};

constexpr int kCellCodeSize = 50;  // a cell code holds at most 49 characters

// Marks the cells of the file; one that cannot be opened or is not a regular
// file (said on standard error) marks nothing; a read error ends the program (status 74).
void read_subdivision_file(const char* file_name);
CellCentre decode_cell_code(const char* code, DomainRange range);
// The cell a code names in range: its quadrants taken in turn (its centre is decode_cell_code's).
DomainRange decode_cell_range(const char* code, DomainRange range);
// Called for every code line once both codes are known, with the two cells
// as the marks decode them (F's cell, G's cell); nullptr for nobody.
using CellPairObserver = void (*)(const DomainRange& f_cell, const DomainRange& g_cell);
void set_cell_pair_observer(CellPairObserver observer);
DomainRange select_quadrant(const DomainRange& range, int16_t quadrant);

// Scans the codes of a code line as sscanf(line, "%49s %49s", code_f, code_g)
// does: the words converted (1 or 2), or -1 when the line ends before the first.
// Each buffer holds kCellCodeSize bytes; a word not converted is left untouched.
int16_t scan_code_line(const char* line, char* code_f, char* code_g);
