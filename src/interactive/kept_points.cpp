// The kept points: two lists filled by the point observer, on the drawing thread.
#include "interactive/kept_points.h"

#include <cmath>

namespace {

KeptPoints passing;
KeptPoints failed;
bool keeping_failed = false;

}  // namespace

void KeptPoints::add(const KeptPoint& point) {
    if ((size_ & (kBlockSize - 1)) == 0 && (size_ >> kBlockShift) == blocks_.size())
        blocks_.push_back(std::make_unique<KeptPoint[]>(kBlockSize));
    blocks_[size_ >> kBlockShift][size_ & (kBlockSize - 1)] = point;
    ++size_;
}

void KeptPoints::clear() {
    blocks_.clear();
    size_ = 0;
}

void keep_checked_point(const CheckedPoint& point) {
    const KeptPoint kept{*point.listed, point.line};
    if (point.check.passed) {
        passing.add(kept);
        return;
    }
    // As they are drawn: only a failed point whose listed position is finite shows.
    const IntersectionPoint& p = *point.listed;
    if (keeping_failed && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) failed.add(kept);
}

void keep_failed_points(bool keep) { keeping_failed = keep; }
const KeptPoints& kept_passing_points() { return passing; }
const KeptPoints& kept_failed_points() { return failed; }

void forget_kept_points() {
    passing.clear();
    failed.clear();
}
