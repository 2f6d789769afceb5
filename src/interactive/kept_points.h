// The points a run keeps for drawing the screen again: every point that passed
// the check (and, when they are shown, those that failed), in file order, at
// 40 bytes each, in blocks so that keeping more never copies what is kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "datafiles/intersection_points.h"

// A point as the data file listed it (carried values filled in) and its line.
struct KeptPoint {
    IntersectionPoint listed;
    int64_t line;
};
static_assert(sizeof(KeptPoint) <= 48, "a kept point takes at most 48 bytes");

// Points in file order, kept in blocks of a fixed size.
class KeptPoints {
public:
    static constexpr size_t kBlockShift = 16;
    static constexpr size_t kBlockSize = size_t{1} << kBlockShift;

    void add(const KeptPoint& point);
    size_t size() const { return size_; }
    const KeptPoint& operator[](size_t i) const { return blocks_[i >> kBlockShift][i & (kBlockSize - 1)]; }
    void clear();

private:
    std::vector<std::unique_ptr<KeptPoint[]>> blocks_;
    size_t size_ = 0;
};

// A point observer: keeps each point that passed, and each that failed with a
// finite listed position while failed points are kept.
void keep_checked_point(const CheckedPoint& point);
// Failed points are kept from now on (they are drawn with --show-rejected).
void keep_failed_points(bool keep);
const KeptPoints& kept_passing_points();
const KeptPoints& kept_failed_points();
// Forgets every kept point (tests, or a run that starts over).
void forget_kept_points();
