// The subdivision file: pairs of quadtree cell codes, whose centres are marked
// in the domain windows.
#pragma once
#include <cstdint>

#include "scene/domain_window.h"

struct CellCentre {
    double u, v;
};

void read_subdivision_file(const char* file_name);
CellCentre decode_cell_code(const char* code, DomainRange range);
DomainRange select_quadrant(const DomainRange& range, int16_t quadrant);
