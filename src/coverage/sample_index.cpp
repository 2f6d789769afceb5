// The samples' hash grid: sorted by cube once, looked up by cube for each point.
#include "coverage/sample_index.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The look-ups made so far (each is told by its number).
std::atomic<uint64_t> look_ups_made{0};

// Cube coordinates beyond this are held at it: the cubes out there merge,
// which costs time, never a wrong answer (the distance still decides).
constexpr double kCellLimit = 1e15;
// The most cubes of the samples' box kept as one array (8 bytes each).
constexpr int64_t kMostDenseCubes = int64_t{1} << 20;

uint64_t mix(int64_t ix, int64_t iy, int64_t iz) {
    uint64_t h = static_cast<uint64_t>(ix) * 0x9E3779B97F4A7C15u;
    h ^= static_cast<uint64_t>(iy) * 0xC2B2AE3D27D4EB4Fu + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(iz) * 0x165667B19E3779F9u + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

}  // namespace

// NOTE: by a product with 1 / side: monotone in the coordinate like the
// quotient, and the only map from coordinates to cubes, so that building and
// looking up agree.
inline int64_t SampleIndex::cell_of(double coordinate) const {
    const double c = std::floor(coordinate * per_side_);
    return static_cast<int64_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

SampleIndex::SampleIndex(const std::vector<ReferenceSample>& samples, double radius)
    : number_(++look_ups_made), radius_(radius), per_side_(1 / (2 * radius)), covered_(samples.size()), uncovered_(samples.size()),
      uncovered_total_{samples.size()} {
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
        const ReferenceSample& placed = samples[keyed[i].sample];
        order_[i] = {placed.x, placed.y, placed.z, keyed[i].sample};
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
        uncovered_[i].store(static_cast<uint32_t>(j - i), std::memory_order_relaxed);
        size_t slot = static_cast<size_t>(mix(keyed[i].ix, keyed[i].iy, keyed[i].iz)) & mask_;
        while (table_[slot].end != 0) slot = (slot + 1) & mask_;
        table_[slot] = {keyed[i].ix, keyed[i].iy, keyed[i].iz, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
        i = j;
    }
    if (samples.empty()) return;
    // NOTE: a small box is looked up by place, without hashing: most runs.
    int64_t cubes = 1;
    for (int a = 0; a < 3; ++a) {
        origin_[a] = cell_of(low_[a]);
        extent_[a] = cell_of(high_[a]) - origin_[a] + 1;
        cubes = extent_[a] > kMostDenseCubes ? kMostDenseCubes + 1 : cubes * extent_[a];
        if (cubes > kMostDenseCubes) return;
    }
    dense_.assign(static_cast<size_t>(cubes), Range{0, 0});
    for (const Cell& cell : table_) {
        if (cell.end == 0) continue;
        const int64_t at = ((cell.ix - origin_[0]) * extent_[1] + (cell.iy - origin_[1])) * extent_[2] + (cell.iz - origin_[2]);
        dense_[static_cast<size_t>(at)] = {cell.begin, cell.end};
    }
}

const SampleIndex::Cell* SampleIndex::find(int64_t ix, int64_t iy, int64_t iz) const {
    for (size_t slot = static_cast<size_t>(mix(ix, iy, iz)) & mask_;; slot = (slot + 1) & mask_) {
        const Cell& cell = table_[slot];
        if (cell.end == 0) return nullptr;
        if (cell.ix == ix && cell.iy == iy && cell.iz == iz) return &cell;
    }
}

namespace {

// A sample that made a recent point of this thread near, a guess for the next
// points (points come along the curve, or along lines that cross a few of its
// loops in turn); it is checked like any other.
struct LastNear {
    uint64_t index = 0;  // the look-up's number (0: none)
    uint32_t at = 0;
    // The cubes of that point, and whether all their samples were covered: coverage only grows,
    // so a point with the same cubes and the same near sample has nothing left to mark.
    int64_t cubes[6] = {0, 0, 0, 0, 0, 0};
    bool all_covered = false;
    // That point, and how far around it every sample was covered then (so
    // still): a point nearer than this less the radius has nothing to mark.
    double x = 0, y = 0, z = 0;
    double clear = 0;
};

double distance(double ax, double ay, double az, double bx, double by, double bz) {
    return std::max({std::fabs(ax - bx), std::fabs(ay - by), std::fabs(az - bz)});
}

constexpr int kRecentPlaces = 4;
thread_local LastNear recent[kRecentPlaces];
thread_local int next_recent = 0;

}  // namespace

bool SampleIndex::mark_near(const SurfacePoint& p) {
    // NOTE: NaN fails every comparison, so such a point is far from all.
    if (!(p.x >= low_[0] && p.x <= high_[0] && p.y >= low_[1] && p.y <= high_[1] && p.z >= low_[2] &&
          p.z <= high_[2]))
        return false;
    // The first recent place whose sample is near: the point is near, and
    // nothing is left to mark when every sample is covered.
    const bool every_sample_covered = uncovered_total_.value.load(std::memory_order_relaxed) == 0;
    LastNear* found = nullptr;
    for (LastNear& r : recent) {
        if (r.index != number_ || !within(p, r.at)) continue;
        if (every_sample_covered || distance(p.x, p.y, p.z, r.x, r.y, r.z) + radius_ < r.clear) return true;
        found = &r;
        break;
    }
    const int64_t x0 = cell_of(p.x - radius_), x1 = cell_of(p.x + radius_);
    const int64_t y0 = cell_of(p.y - radius_), y1 = cell_of(p.y + radius_);
    const int64_t z0 = cell_of(p.z - radius_), z1 = cell_of(p.z + radius_);
    auto within = [&](const Placed& s) {
        return std::fabs(p.x - s.x) <= radius_ && std::fabs(p.y - s.y) <= radius_ && std::fabs(p.z - s.z) <= radius_;
    };
    const int64_t cubes[6] = {x0, x1, y0, y1, z0, z1};
    if (found != nullptr && found->all_covered && std::equal(cubes, cubes + 6, found->cubes)) return true;
    bool near = found != nullptr;
    LastNear* mine = near ? found : &recent[next_recent];
    if (!near) next_recent = (next_recent + 1) % kRecentPlaces;
    bool all_covered = true;
    // The nearest sample left uncovered, and the nearest side of the cubes
    // looked at (the samples beyond lie farther).
    double clear = HUGE_VAL;
    const double side = 1 / per_side_;
    const double ends[6] = {static_cast<double>(x0) * side, static_cast<double>(x1 + 1) * side,
                            static_cast<double>(y0) * side, static_cast<double>(y1 + 1) * side,
                            static_cast<double>(z0) * side, static_cast<double>(z1 + 1) * side};
    const double coordinates[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a)
        clear = std::min({clear, coordinates[a] - ends[2 * a], ends[2 * a + 1] - coordinates[a]});
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy)
            for (int64_t iz = z0; iz <= z1; ++iz) {
                uint32_t begin = 0, end = 0;
                if (!dense_.empty()) {
                    // The point lies in the box widened by the radius, so its cubes lie in the box's cubes.
                    const int64_t at =
                        ((ix - origin_[0]) * extent_[1] + (iy - origin_[1])) * extent_[2] + (iz - origin_[2]);
                    if (ix < origin_[0] || iy < origin_[1] || iz < origin_[2] || ix >= origin_[0] + extent_[0] ||
                        iy >= origin_[1] + extent_[1] || iz >= origin_[2] + extent_[2])
                        continue;
                    begin = dense_[static_cast<size_t>(at)].begin;
                    end = dense_[static_cast<size_t>(at)].end;
                } else if (const Cell* cell = find(ix, iy, iz)) {
                    begin = cell->begin;
                    end = cell->end;
                }
                // NOTE: a cell whose samples are all covered is passed over once the point is known to be near.
                if (begin == end || (near && uncovered_[begin].load(std::memory_order_relaxed) == 0)) continue;
                for (uint32_t k = begin; k < end; ++k) {
                    const Placed& s = order_[k];
                    if (!within(s)) {
                        if (covered_[s.sample].load(std::memory_order_relaxed) == 0)
                            clear = std::min(clear, distance(p.x, p.y, p.z, s.x, s.y, s.z));
                        continue;
                    }
                    if (!near) *mine = {number_, k, {}, false};
                    near = true;
                    std::atomic<uint8_t>& flag = covered_[s.sample];
                    if (flag.load(std::memory_order_relaxed) == 0 && flag.exchange(1, std::memory_order_relaxed) == 0) {
                        uncovered_[begin].fetch_sub(1, std::memory_order_relaxed);
                        uncovered_total_.value.fetch_sub(1, std::memory_order_relaxed);
                    }
                }
                all_covered = all_covered && uncovered_[begin].load(std::memory_order_relaxed) == 0;
            }
    if (near) {
        std::copy(cubes, cubes + 6, mine->cubes);
        mine->all_covered = all_covered;
        // NOTE: less a margin far above the rounding of distances and of the cubes' sides.
        mine->x = p.x;
        mine->y = p.y;
        mine->z = p.z;
        mine->clear = clear - (1e-9 * radius_ + 1e-12 * (1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)));
    }
    return near;
}
