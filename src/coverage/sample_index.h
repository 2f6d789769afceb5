// Which reference samples lie within R of a point (the check's distance: the
// largest coordinate difference): a hash grid of cubes of side 2R, so that a
// point's neighbourhood meets at most two cubes along each axis. Marking is
// safe from several threads at once.
#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "coverage/reference_samples.h"
#include "geometry/surfaces.h"

class SampleIndex {
public:
    SampleIndex(const std::vector<ReferenceSample>& samples, double radius);
    // Marks every sample within the radius of p covered; false when there is none (a far point).
    bool mark_near(const SurfacePoint& p);
    bool covered(size_t sample) const { return covered_[sample].load(std::memory_order_relaxed) != 0; }

private:
    struct Cell {
        int64_t ix, iy, iz;
        uint32_t begin, end;  // in order_
    };
    int64_t cell_of(double coordinate) const;
    bool within(const SurfacePoint& p, uint32_t at) const {
        const Placed& s = order_[at];
        return std::fabs(p.x - s.x) <= radius_ && std::fabs(p.y - s.y) <= radius_ && std::fabs(p.z - s.z) <= radius_;
    }
    const Cell* find(int64_t ix, int64_t iy, int64_t iz) const;

    // Tells this look-up from every other one made, also one made later at
    // the same address (a thread's recent places are kept by it).
    uint64_t number_;
    double radius_, per_side_;  // cubes have a side of twice the radius
    double low_[3], high_[3];        // the samples' box, widened by the radius
    // The samples, cell after cell, with their places beside them (one read a sample).
    struct Placed {
        double x, y, z;
        uint32_t sample;
    };
    std::vector<Placed> order_;
    std::vector<Cell> table_;        // open addressing; end == 0 marks a free slot
    size_t mask_ = 0;
    // When the samples' box holds few cubes: every cube's samples by its place in the box.
    struct Range {
        uint32_t begin, end;
    };
    std::vector<Range> dense_;
    int64_t origin_[3] = {0, 0, 0}, extent_[3] = {0, 0, 0};
    std::vector<std::atomic<uint8_t>> covered_;
    // At each cell's first place in order_: how many of its samples are still
    // uncovered. A covered cell's samples need not be looked at again.
    std::vector<std::atomic<uint32_t>> uncovered_;
    // Samples still uncovered in all: once none is, a point only has to be
    // found near one sample, which the last near sample often shows at once.
    // NOTE: on a cache line of its own: the threads write it while they read
    // the members above at every point.
    struct alignas(64) Count {
        std::atomic<size_t> value{0};
    };
    Count uncovered_total_;
};
