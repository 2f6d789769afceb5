// The samples' hash grid: sorted by cube once, looked up by cube for each point.
#include "coverage/sample_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Cube coordinates beyond this are held at it: the cubes out there merge,
// which costs time, never a wrong answer (the distance still decides).
constexpr double kCellLimit = 1e15;

uint64_t mix(int64_t ix, int64_t iy, int64_t iz) {
    uint64_t h = static_cast<uint64_t>(ix) * 0x9E3779B97F4A7C15u;
    h ^= static_cast<uint64_t>(iy) * 0xC2B2AE3D27D4EB4Fu + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(iz) * 0x165667B19E3779F9u + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

}  // namespace

int64_t SampleIndex::cell_of(double coordinate) const {
    const double c = std::floor(coordinate / side_);
    return static_cast<int64_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

SampleIndex::SampleIndex(const std::vector<ReferenceSample>& samples, double radius)
    : samples_(samples), radius_(radius), side_(2 * radius), covered_(samples.size()) {
    for (auto& flag : covered_) flag.store(0, std::memory_order_relaxed);
    for (int a = 0; a < 3; ++a) {
        low_[a] = HUGE_VAL;
        high_[a] = -HUGE_VAL;
    }
    for (const ReferenceSample& s : samples) {
        const double at[3] = {s.x, s.y, s.z};
        for (int a = 0; a < 3; ++a) {
            low_[a] = std::min(low_[a], at[a]);
            high_[a] = std::max(high_[a], at[a]);
        }
    }
    for (int a = 0; a < 3; ++a) {
        low_[a] -= radius;
        high_[a] += radius;
    }
    struct Keyed {
        int64_t ix, iy, iz;
        uint32_t sample;
    };
    std::vector<Keyed> keyed(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        keyed[i] = {cell_of(samples[i].x), cell_of(samples[i].y), cell_of(samples[i].z), static_cast<uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.ix != b.ix) return a.ix < b.ix;
        if (a.iy != b.iy) return a.iy < b.iy;
        if (a.iz != b.iz) return a.iz < b.iz;
        return a.sample < b.sample;
    });
    order_.resize(keyed.size());
    size_t cells = 0;
    for (size_t i = 0; i < keyed.size(); ++i) {
        order_[i] = keyed[i].sample;
        if (i == 0 || keyed[i].ix != keyed[i - 1].ix || keyed[i].iy != keyed[i - 1].iy || keyed[i].iz != keyed[i - 1].iz)
            ++cells;
    }
    size_t slots = 16;
    while (slots < 2 * cells) slots *= 2;
    table_.assign(slots, Cell{0, 0, 0, 0, 0});
    mask_ = slots - 1;
    for (size_t i = 0; i < keyed.size();) {
        size_t j = i + 1;
        while (j < keyed.size() && keyed[j].ix == keyed[i].ix && keyed[j].iy == keyed[i].iy && keyed[j].iz == keyed[i].iz)
            ++j;
        uint64_t slot = mix(keyed[i].ix, keyed[i].iy, keyed[i].iz) & mask_;
        while (table_[slot].end != 0) slot = (slot + 1) & mask_;
        table_[slot] = {keyed[i].ix, keyed[i].iy, keyed[i].iz, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
        i = j;
    }
}

const SampleIndex::Cell* SampleIndex::find(int64_t ix, int64_t iy, int64_t iz) const {
    for (uint64_t slot = mix(ix, iy, iz) & mask_;; slot = (slot + 1) & mask_) {
        const Cell& cell = table_[slot];
        if (cell.end == 0) return nullptr;
        if (cell.ix == ix && cell.iy == iy && cell.iz == iz) return &cell;
    }
}

bool SampleIndex::mark_near(const SurfacePoint& p) {
    // NOTE: NaN fails every comparison, so such a point is far from all.
    if (!(p.x >= low_[0] && p.x <= high_[0] && p.y >= low_[1] && p.y <= high_[1] && p.z >= low_[2] &&
          p.z <= high_[2]))
        return false;
    const int64_t x0 = cell_of(p.x - radius_), x1 = cell_of(p.x + radius_);
    const int64_t y0 = cell_of(p.y - radius_), y1 = cell_of(p.y + radius_);
    const int64_t z0 = cell_of(p.z - radius_), z1 = cell_of(p.z + radius_);
    bool near = false;
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy)
            for (int64_t iz = z0; iz <= z1; ++iz) {
                const Cell* cell = find(ix, iy, iz);
                if (cell == nullptr) continue;
                for (uint32_t k = cell->begin; k < cell->end; ++k) {
                    const uint32_t i = order_[k];
                    const ReferenceSample& s = samples_[i];
                    if (std::fabs(p.x - s.x) > radius_ || std::fabs(p.y - s.y) > radius_ ||
                        std::fabs(p.z - s.z) > radius_)
                        continue;
                    near = true;
                    if (covered_[i].load(std::memory_order_relaxed) == 0) covered_[i].store(1, std::memory_order_relaxed);
                }
            }
    return near;
}
