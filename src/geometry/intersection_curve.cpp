// The true intersection of F and G as curves in F's domain (see the header).
//
// The search: F's domain is cut into base cells, and each base cell into a
// quadtree. A node is dropped when |h(centre)| exceeds what h's slope allows
// over the node (the bounds below hold over the whole plane), so a dropped
// node holds no zero. A node that cannot be dropped is split, down to blocks
// of 8 × 8 grid cells, whose 81 corners are sampled at once. Every sign change
// along a grid edge is refined to 1e-9; the cells join the crossings
// (marching squares, the cell's centre deciding a saddle), and the crossings
// that two cells share join the cells' segments into curves.
#include "geometry/intersection_curve.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <system_error>
#include <thread>

#include "base/parallel_for.h"
#include "geometry/surfaces.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// With c = cos v, s = sin v, C = cos 5u, S = sin 5u: r = (c + 2) C + 4 - s S lies
// in [1, 7], z = (c + 2) S + s C in [-3, 3], and h = z - r^2 cos(2u) / 15. So
// |h_u| <= 5 * 3 + (2 * 7 / 15) * sqrt(15^2 + 7^2) < 30.5 and
// |h_v| <= 1 + 2 * 7 / 15 < 1.94; |F_u| <= sqrt(15^2 + 7^2) < 16.56, |F_v| = 1.
constexpr double kSlopeU = 30.5;
constexpr double kSlopeV = 1.94;
// And with r_u = -5z, z_u = 5(r - 4), |r_v|, |z_v|, |r_vv|, |z_vv| <= 1:
// |h_uu| <= 75 + (2 * 15^2 + 2 * 7 * 75 + 8 * 7 * 15 + 4 * 7^2) / 15 < 244,
// |h_uv| <= 5 + (2 * 15 + 2 * 7 * 5 + 4 * 7) / 15 < 13.6, |h_vv| <= 1 + (2 + 2 * 7) / 15 < 2.07.
constexpr double kBendUU = 244;
constexpr double kBendUV = 13.6;
constexpr double kBendVV = 2.07;
constexpr double kSpeedU = 16.56;
constexpr double kSpeedV = 1.0;
// Covers the rounding of h and of the node's bounds, and the grid points of a
// whole period's far edge, which take the values of its near edge.
constexpr double kDropMargin = 1e-7;
constexpr int kBlock = 8;         // grid cells a side of a block
constexpr int kBlockLevels = 5;   // a base cell is 2^5 blocks a side
constexpr int64_t kBaseSide = int64_t{kBlock} << kBlockLevels;
// A grid cell: kSpeedU * du + kSpeedV * dv <= kCurveCellSize, half of it each way.
constexpr double kBaseDu = kCurveCellSize / 2 / kSpeedU * kBaseSide;
constexpr double kBaseDv = kCurveCellSize / 2 / kSpeedV * kBaseSide;
constexpr double kRefineWidth = 1e-9;

// One parameter's grid.
struct Axis {
    double low = 0, high = 0;
    int64_t cells = 0;  // grid cells
    bool periodic = false;
    // Where grid point i lies.
    double at(int64_t i) const {
        if (i >= cells) return high;
        return low + (high - low) * (static_cast<double>(i) / static_cast<double>(cells));
    }
    // Where h is sampled for grid point i: a whole period's far edge takes the near edge's values.
    double sampled_at(int64_t i) const { return periodic && i == cells ? low : at(i); }
    // The grid point an edge's key names.
    int64_t key_index(int64_t i) const { return periodic && i == cells ? 0 : i; }
};

// h from F's point. NOTE: in double arithmetic, not g's extended one: the
// curve is h's zero set, placed to 1e-9, far above the difference of the two.
double height_at(const SurfacePoint& f) { return f.z - (f.x * f.x - f.y * f.y) / 15; }

// The search's terms of h: a row's (of u) and a column's (of v). With them h
// is a few products in double arithmetic (x^2 - y^2 = r^2 cos 2u), where F's
// own functions work in extended precision; the zeros are placed to 1e-9, far
// above the difference.
struct HeightRow {
    double cos_u, sin_u, cos_5u, sin_5u, cos_2u_15, sin_2u_15;  // the last two over 15
};
struct HeightColumn {
    double a, sin_v, cos_v;  // a = cos v + 2
};
HeightRow height_row(double u) {
    const double c = std::cos(u), s = std::sin(u);
    return {c, s, std::cos(5 * u), std::sin(5 * u), (c * c - s * s) / 15, 2 * s * c / 15};
}
HeightColumn height_column(double v) {
    const double c = std::cos(v);
    return {c + 2, std::sin(v), c};
}
double height_of(const HeightRow& row, const HeightColumn& column) {
    const double r = column.a * row.cos_5u + 4 - column.sin_v * row.sin_5u;
    const double z = column.a * row.sin_5u + column.sin_v * row.cos_5u;
    return z - r * r * row.cos_2u_15;
}

// h and its gradient from the terms (r_u = -5z, z_u = 5(r - 4)).
double height_and_slope_of(const HeightRow& row, const HeightColumn& column, double& hu, double& hv) {
    const double r = column.a * row.cos_5u + 4 - column.sin_v * row.sin_5u;
    const double z = column.a * row.sin_5u + column.sin_v * row.cos_5u;
    const double rv = -column.sin_v * row.cos_5u - column.cos_v * row.sin_5u;
    const double zv = -column.sin_v * row.sin_5u + column.cos_v * row.cos_5u;
    hu = 5 * (r - 4) + 10 * r * z * row.cos_2u_15 + 2 * r * r * row.sin_2u_15;
    hv = zv - 2 * r * rv * row.cos_2u_15;
    return z - r * r * row.cos_2u_15;
}

// The curve's point at (u, v), placed in space from the terms there.
CurvePoint point_of(double u, double v, const HeightRow& row, const HeightColumn& column) {
    const double r = column.a * row.cos_5u + 4 - column.sin_v * row.sin_5u;
    const double z = column.a * row.sin_5u + column.sin_v * row.cos_5u;
    return {u, v, r * row.cos_u, r * row.sin_u, z, false};
}

// cos t and sin t for |t| below 0.02, by their series (the terms left out are
// below 1e-28): kBlock grid cells are shorter.
void small_angle(double t, double& cos_t, double& sin_t) {
    const double t2 = t * t;
    cos_t = 1 - t2 * (1.0 / 2 - t2 * (1.0 / 24 - t2 * (1.0 / 720 - t2 * (1.0 / 40320 - t2 / 3628800))));
    sin_t = t * (1 - t2 * (1.0 / 6 - t2 * (1.0 / 120 - t2 * (1.0 / 5040 - t2 / 362880))));
}

// The terms at u0 + t (or v0 + t) from those at u0 (v0), turned by the angle
// sum formulas: no sine or cosine of a large angle along a refined edge. The
// turns by 2t and 5t come from the one by t (double and add).
HeightRow height_row_moved(const HeightRow& at, double t) {
    double c1, s1;
    small_angle(t, c1, s1);
    const double c2 = 1 - 2 * s1 * s1, s2 = 2 * s1 * c1;
    const double c4 = 1 - 2 * s2 * s2, s4 = 2 * s2 * c2;
    const double c5 = c4 * c1 - s4 * s1, s5 = s4 * c1 + c4 * s1;
    return {at.cos_u * c1 - at.sin_u * s1,         at.sin_u * c1 + at.cos_u * s1,
            at.cos_5u * c5 - at.sin_5u * s5,       at.sin_5u * c5 + at.cos_5u * s5,
            at.cos_2u_15 * c2 - at.sin_2u_15 * s2, at.sin_2u_15 * c2 + at.cos_2u_15 * s2};
}
HeightColumn height_column_moved(const HeightColumn& at, double t) {
    double c, s;
    small_angle(t, c, s);
    const double cos_v = at.cos_v * c - at.sin_v * s;
    return {cos_v + 2, at.sin_v * c + at.cos_v * s, cos_v};
}

// h and its gradient at (u, v), from the formulas above.
double height_and_slope(double u, double v, double& hu, double& hv) {
    const double c = std::cos(v), s = std::sin(v), C = std::cos(5 * u), S = std::sin(5 * u);
    const double cu = std::cos(u), su = std::sin(u);
    const double a = c + 2;
    const double r = a * C + 4 - s * S, z = a * S + s * C;
    const double ru = -5 * z, zu = 5 * (r - 4);
    const double rv = -s * C - c * S, zv = -s * S + c * C;
    const double c2 = cu * cu - su * su, s2 = 2 * su * cu;
    hu = zu - (2 * r * ru * c2 - 2 * r * r * s2) / 15;
    hv = zv - 2 * r * rv * c2 / 15;
    return z - r * r * c2 / 15;
}

// A root of f in [a, b], where fa and fb differ in sign, to within kRefineWidth:
// regula falsi with the Illinois step, a bisection every fourth step, and once
// the estimate settles, a bracket of the width tried around it.
template <class F>
double refine_root(F&& f, double a, double b, double fa, double fb) {
    // On a grid edge, the chord's root and one secant step through it place
    // the root far within the width: a bracket of the width around the second
    // estimate proves it, for three values of h. Else the steps below go on.
    if (b - a > kRefineWidth) {
        const double c = (a * fb - b * fa) / (fb - fa);
        if (c > a && c < b) {
            const double fc = f(c);
            if (fc == 0) return c;
            if ((fc < 0) == (fb < 0)) {
                b = c;
                fb = fc;
            } else {
                a = c;
                fa = fc;
            }
            // NOTE: the estimate itself is returned, not the bracket's middle: it
            // lies far nearer the root where the bracket meets an end of the edge.
            const double guess = (a * fb - b * fa) / (fb - fa);
            const double low = std::max(a, guess - kRefineWidth / 2), high = std::min(b, guess + kRefineWidth / 2);
            if (guess > a && guess < b && low < high) {
                const double f_low = f(low), f_high = f(high);
                if ((f_low < 0) != (f_high < 0)) return guess;
            }
        }
    }
    double previous = std::numeric_limits<double>::quiet_NaN();
    int side = 0;
    for (int step = 0; step < 200 && b - a > kRefineWidth; ++step) {
        double c = (step % 4 == 3) ? a + (b - a) / 2 : (a * fb - b * fa) / (fb - fa);
        if (!(c > a && c < b)) c = a + (b - a) / 2;
        if (!(c > a && c < b)) break;  // a and b are neighbouring doubles
        const double fc = f(c);
        if (fc == 0) return c;
        if ((fc < 0) == (fb < 0)) {
            b = c;
            fb = fc;
            if (side == -1) fa /= 2;
            side = -1;
        } else {
            a = c;
            fa = fc;
            if (side == 1) fb /= 2;
            side = 1;
        }
        if (std::fabs(c - previous) < kRefineWidth / 4) {
            const double low = std::max(a, c - kRefineWidth / 2), high = std::min(b, c + kRefineWidth / 2);
            const double f_low = f(low), f_high = f(high);
            if ((f_low < 0) != (f_high < 0)) {
                a = low;
                b = high;
            }
        }
        previous = c;
    }
    return a + (b - a) / 2;
}

// One grid cell's piece of the curve: the crossings on two of its edges.
struct Segment {
    uint64_t key[2];     // the edges' keys
    CurvePoint end[2];   // the crossings as this cell places them
    const CurvePoint& at(int e) const { return end[e]; }
};

// NOTE: a base cell's segments are joined into chains as soon as it is
// searched, so a thread keeps one base cell's segments at a time, in one list
// it reuses: a fresh process pays for every page it first touches.
using SegmentList = std::vector<Segment>;

uint64_t edge_key(bool along_v, int64_t fixed, int64_t moving) {
    return ((static_cast<uint64_t>(fixed) << 32 | static_cast<uint64_t>(moving)) << 1) | (along_v ? 1u : 0u);
}

struct Grid {
    Axis u, v;
    int64_t base_u = 0, base_v = 0;  // base cells along u and v
};

// The terms of h on one base cell's grid lines, each made when first needed:
// the blocks of a base cell share their lines with their neighbours. Every
// kBlock-th line's terms come from its sines and cosines, the lines between
// turned from them (at most kBlock cells away, a small angle); the same line
// always gets the same terms, whichever base cell makes them.
class BaseTerms {
public:
    BaseTerms(const Grid& grid, int64_t i0, int64_t j0) : grid_(grid), i0_(i0), j0_(j0) {}
    const HeightRow& row(int64_t i) { return line(rows_, row_made_, i0_, i, grid_.u, height_row, height_row_moved); }
    const HeightColumn& column(int64_t j) {
        return line(columns_, column_made_, j0_, j, grid_.v, height_column, height_column_moved);
    }

private:
    // Line i's terms, of the lines from first on along axis.
    template <class Terms>
    static const Terms& line(Terms* lines, bool* made, int64_t first, int64_t i, const Axis& axis,
                             Terms (*at_place)(double), Terms (*turned)(const Terms&, double)) {
        const size_t at = static_cast<size_t>(i - first);
        if (!made[at]) {
            const int64_t anchor = i - i % kBlock;
            lines[at] = anchor == i || i == axis.cells
                            ? at_place(axis.sampled_at(i))
                            : turned(line(lines, made, first, anchor, axis, at_place, turned), axis.at(i) - axis.at(anchor));
            made[at] = true;
        }
        return lines[at];
    }

    const Grid& grid_;
    int64_t i0_, j0_;
    HeightRow rows_[kBaseSide + 1];
    HeightColumn columns_[kBaseSide + 1];
    bool row_made_[kBaseSide + 1] = {};
    bool column_made_[kBaseSide + 1] = {};
};

// The bits of a mask, lowest first.
template <class Each>
void for_each_bit(uint32_t mask, Each&& each) {
    for (; mask != 0; mask &= mask - 1) each(std::countr_zero(mask));
}

// A block's crossings and segments, appended to out. The signs of h at the
// corners are kept as bits, a grid line's in one word, so that the edges and
// cells the curve crosses (a few of a block's) are found without looking at the others.
void sample_block(const Grid& grid, int64_t i0, int64_t j0, BaseTerms& terms, SegmentList& out, int64_t& cells) {
    const int ni = static_cast<int>(std::min<int64_t>(kBlock, grid.u.cells - i0));
    const int nj = static_cast<int>(std::min<int64_t>(kBlock, grid.v.cells - j0));
    if (ni <= 0 || nj <= 0) return;
    cells += int64_t{ni} * nj;
    HeightRow rows[kBlock + 1];
    HeightColumn columns[kBlock + 1];
    for (int i = 0; i <= ni; ++i) rows[i] = terms.row(i0 + i);
    for (int j = 0; j <= nj; ++j) columns[j] = terms.column(j0 + j);
    // Bit j of negative[i]: h < 0 at grid point (i0 + i, j0 + j).
    uint32_t negative[kBlock + 1];
    for (int i = 0; i <= ni; ++i) {
        uint32_t bits = 0;
        for (int j = 0; j <= nj; ++j) bits |= static_cast<uint32_t>(height_of(rows[i], columns[j]) < 0) << j;
        negative[i] = bits;
    }
    // Sign changes: bit j of along_u_changes[i] on the edge along u at j (from
    // i to i + 1), bit j of along_v_changes[i] on the edge along v at i (from j to j + 1).
    const uint32_t lines_v = (uint32_t{1} << (nj + 1)) - 1, cells_v = (uint32_t{1} << nj) - 1;
    uint32_t along_u_changes[kBlock], along_v_changes[kBlock + 1];
    uint32_t any = 0;
    for (int i = 0; i < ni; ++i) any |= along_u_changes[i] = (negative[i] ^ negative[i + 1]) & lines_v;
    for (int i = 0; i <= ni; ++i) any |= along_v_changes[i] = (negative[i] ^ (negative[i] >> 1)) & cells_v;
    if (any == 0) return;
    // The crossings, refined, with F's point there.
    CurvePoint along_u[kBlock][kBlock + 1];
    CurvePoint along_v[kBlock + 1][kBlock];
    for (int i = 0; i < ni; ++i) {
        const HeightRow& start = rows[i];
        const double u0 = grid.u.at(i0 + i), u1 = grid.u.at(i0 + i + 1);
        for_each_bit(along_u_changes[i], [&](int j) {
            const HeightColumn& column = columns[j];
            const double root = refine_root(
                [&column, &start, u0](double u) { return height_of(height_row_moved(start, u - u0), column); }, u0, u1,
                height_of(start, column), height_of(rows[i + 1], column));
            along_u[i][j] = point_of(root, grid.v.at(j0 + j), height_row_moved(start, root - u0), column);
        });
    }
    for (int i = 0; i <= ni; ++i) {
        const HeightRow& row = rows[i];
        const double u = grid.u.at(i0 + i);
        for_each_bit(along_v_changes[i], [&](int j) {
            const HeightColumn& start = columns[j];
            const double v0 = grid.v.at(j0 + j);
            const double root = refine_root(
                [&row, &start, v0](double v) { return height_of(row, height_column_moved(start, v - v0)); }, v0,
                grid.v.at(j0 + j + 1), height_of(row, start), height_of(row, columns[j + 1]));
            along_v[i][j] = point_of(u, root, row, height_column_moved(start, root - v0));
        });
    }
    for (int i = 0; i < ni; ++i) {
        const uint32_t crossed_cells = (along_u_changes[i] | (along_u_changes[i] >> 1) | along_v_changes[i] |
                                        along_v_changes[i + 1]) & cells_v;
        for_each_bit(crossed_cells, [&](int j) {
            // Edges: 0 bottom (along u at j), 1 right (along v at i + 1), 2 top, 3 left.
            const bool crossed[4] = {(along_u_changes[i] >> j & 1) != 0, (along_v_changes[i + 1] >> j & 1) != 0,
                                     (along_u_changes[i] >> (j + 1) & 1) != 0, (along_v_changes[i] >> j & 1) != 0};
            const int count = crossed[0] + crossed[1] + crossed[2] + crossed[3];
            const int64_t I = i0 + i, J = j0 + j;
            auto key = [&](int edge) {
                switch (edge) {
                    case 0: return edge_key(false, grid.v.key_index(J), I);
                    case 1: return edge_key(true, grid.u.key_index(I + 1), J);
                    case 2: return edge_key(false, grid.v.key_index(J + 1), I);
                    default: return edge_key(true, grid.u.key_index(I), J);
                }
            };
            auto point = [&](int edge) -> const CurvePoint& {
                switch (edge) {
                    case 0: return along_u[i][j];
                    case 1: return along_v[i + 1][j];
                    case 2: return along_u[i][j + 1];
                    default: return along_v[i][j];
                }
            };
            auto add = [&](int a, int b) { out.push_back({{key(a), key(b)}, {point(a), point(b)}}); };
            if (count == 2) {
                int first = -1, second = -1;
                for (int e = 0; e < 4; ++e)
                    if (crossed[e]) (first < 0 ? first : second) = e;
                add(first, second);
                return;
            }
            // A saddle: the centre's sign tells which corners the curve keeps apart.
            const bool n00 = (negative[i] >> j & 1) != 0;
            const double centre = curve_height(grid.u.at(I) + (grid.u.at(I + 1) - grid.u.at(I)) / 2,
                                               grid.v.at(J) + (grid.v.at(J + 1) - grid.v.at(J)) / 2);
            if ((centre < 0) == n00) {
                add(0, 1);
                add(2, 3);
            } else {
                add(0, 3);
                add(1, 2);
            }
        });
    }
}

// The quadtree of one node: dropped when it holds no zero, split down to blocks.
void search_node(const Grid& grid, int64_t i0, int64_t i1, int64_t j0, int64_t j1, BaseTerms& terms, SegmentList& out,
                 int64_t& cells) {
    if (i0 >= grid.u.cells || j0 >= grid.v.cells) return;
    // The centre is the grid point nearest the middle, so that h there comes from the lines' terms.
    const int64_t i_end = std::min(i1, grid.u.cells), j_end = std::min(j1, grid.v.cells);
    const int64_t im = i0 + (i_end - i0) / 2, jm = j0 + (j_end - j0) / 2;
    const double a = std::max(grid.u.at(im) - grid.u.at(i0), grid.u.at(i_end) - grid.u.at(im));
    const double b = std::max(grid.v.at(jm) - grid.v.at(j0), grid.v.at(j_end) - grid.v.at(jm));
    double hu = 0, hv = 0;
    const double centre = height_and_slope_of(terms.row(im), terms.column(jm), hu, hv);
    // How far h may change over the node: by the largest slope, or by the
    // slope at the centre and the largest bend.
    const double by_slope = kSlopeU * a + kSlopeV * b;
    const double by_bend = std::fabs(hu) * a + std::fabs(hv) * b + (kBendUU * a * a + 2 * kBendUV * a * b + kBendVV * b * b) / 2;
    if (std::fabs(centre) > std::min(by_slope, by_bend) + kDropMargin) return;
    if (i1 - i0 <= kBlock) {
        sample_block(grid, i0, j0, terms, out, cells);
        return;
    }
    const int64_t i_half = i0 + (i1 - i0) / 2, j_half = j0 + (j1 - j0) / 2;
    search_node(grid, i0, i_half, j0, j_half, terms, out, cells);
    search_node(grid, i_half, i1, j0, j_half, terms, out, cells);
    search_node(grid, i0, i_half, j_half, j1, terms, out, cells);
    search_node(grid, i_half, i1, j_half, j1, terms, out, cells);
}

// A run of one base cell's segments joined end to end: its points in order,
// the keys of the edges its first and last points lie on (where it meets
// other chains), or closed when it came back to its start.
struct Chain {
    std::vector<CurvePoint> points;
    uint64_t key[2] = {0, 0};
    bool closed = false;
    // Its base cell, its first segment in the search's order, and whether the
    // chain runs along that segment from its end 0: a closed curve runs as its
    // first segment of all does.
    int64_t base = 0;
    size_t first_segment = SIZE_MAX;
    bool first_forward = true;
};

// A thread's scratch space for joining a base cell's segments.
struct ChainScratch {
    std::vector<int32_t> partner;
    std::vector<uint32_t> table;
    std::vector<bool> used;
};

uint64_t key_hash(uint64_t key) {
    const uint64_t h = key * 0x9E3779B97F4A7C15u;
    return h ^ (h >> 31);
}

// Pairs the ends that lie on one edge, through a hash table of the edges'
// keys (an edge holds at most two ends: the two pieces beside it); partner
// is -1 for an end with none. may_pair(a, b) decides whether two such ends join.
// NOTE: four bytes a slot (an end plus one, 0: free; the key is read from
// the end's piece) keep the table small: a fresh process pays for every page
// it first touches, and the look-ups miss the caches less.
template <class KeyOf, class MayPair>
void pair_ends(size_t ends, KeyOf&& key_of, MayPair&& may_pair, std::vector<int32_t>& partner,
               std::vector<uint32_t>& table) {
    partner.assign(ends, -1);
    size_t slots = 16;
    // NOTE: as many slots as ends at least, so a free one is always left.
    while (slots < ends) slots *= 2;
    table.assign(slots, 0);
    for (size_t end = 0; end < ends; ++end) {
        const uint64_t key = key_of(end);
        for (size_t slot = static_cast<size_t>(key_hash(key)) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const uint32_t held = table[slot];
            if (held == 0) {
                table[slot] = static_cast<uint32_t>(end + 1);
                break;
            }
            const size_t other = held - 1;
            if (partner[other] < 0 && key_of(other) == key) {
                if (may_pair(other, end)) {
                    partner[other] = static_cast<int32_t>(end);
                    partner[end] = static_cast<int32_t>(other);
                }
                break;
            }
        }
    }
}

bool same_place(const CurvePoint& a, const CurvePoint& b) { return a.u == b.u && a.v == b.v; }

// Joins one base cell's segments into chains. Two ends on one edge join when
// the two cells place its crossing alike (inside a base cell they always do);
// the others are the chains' ends.
void chain_segments(const SegmentList& segments, int64_t base, ChainScratch& scratch, std::vector<Chain>& chains) {
    const size_t count = segments.size();
    auto key_of = [&](size_t e) { return segments[e / 2].key[e % 2]; };
    auto at = [&](size_t e) { return segments[e / 2].at(static_cast<int>(e % 2)); };
    pair_ends(
        count * 2, key_of, [&](size_t a, size_t b) { return same_place(at(a), at(b)); }, scratch.partner,
        scratch.table);
    const std::vector<int32_t>& partner = scratch.partner;
    scratch.used.assign(count, false);
    auto walk = [&](size_t start) {
        Chain chain;
        chain.base = base;
        chain.key[0] = key_of(start);
        chain.points.push_back(at(start));
        for (size_t e = start;;) {
            scratch.used[e / 2] = true;
            if (e / 2 < chain.first_segment) {
                chain.first_segment = e / 2;
                chain.first_forward = e % 2 == 0;
            }
            const size_t exit = e ^ 1;
            chain.points.push_back(at(exit));
            const int32_t next = partner[exit];
            if (next < 0) {
                chain.key[1] = key_of(exit);
                break;
            }
            if (scratch.used[static_cast<size_t>(next) / 2]) {
                // Back at the start, at the first point's place.
                chain.closed = true;
                chain.points.pop_back();
                break;
            }
            e = static_cast<size_t>(next);
        }
        chains.push_back(std::move(chain));
    };
    for (size_t e = 0; e < count * 2; ++e)
        if (partner[e] < 0 && !scratch.used[e / 2]) walk(e);
    for (size_t segment = 0; segment < count; ++segment)
        if (!scratch.used[segment]) walk(segment * 2);
}

// Every base cell's chains, in base cell order (an order that does not depend on the threads).
struct GridChains {
    std::vector<std::vector<Chain>> parts;
    std::vector<Chain*> order;
};

GridChains search_grid(const Grid& grid, int threads, int64_t& cells) {
    const int64_t bases = grid.base_u * grid.base_v;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> sampled{0};
    // Where each base cell's chains lie in its thread's part.
    struct Span {
        size_t part, begin, end;
    };
    std::vector<Span> spans(static_cast<size_t>(bases));
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    threads = static_cast<int>(std::clamp<int64_t>(threads, 1, std::min<int64_t>(64, bases)));
    GridChains result;
    result.parts.resize(static_cast<size_t>(threads));
    auto work = [&](size_t part) {
        std::vector<Chain>& chains = result.parts[part];
        SegmentList out;
        ChainScratch scratch;
        int64_t mine = 0;
        for (int64_t b = next++; b < bases; b = next++) {
            const int64_t bi = b / grid.base_v, bj = b % grid.base_v;
            const size_t chains_begin = chains.size();
            BaseTerms terms(grid, bi * kBaseSide, bj * kBaseSide);
            out.clear();
            search_node(grid, bi * kBaseSide, (bi + 1) * kBaseSide, bj * kBaseSide, (bj + 1) * kBaseSide, terms, out, mine);
            chain_segments(out, b, scratch, chains);
            spans[static_cast<size_t>(b)] = {part, chains_begin, chains.size()};
        }
        sampled += mine;
    };
    std::vector<std::thread> workers;
    try {
        for (int t = 1; t < threads; ++t) workers.emplace_back(work, static_cast<size_t>(t));
    } catch (const std::system_error&) {
        // Fewer threads than asked: the ones made and this one share the work.
    }
    work(0);
    for (std::thread& worker : workers) worker.join();
    size_t total = 0;
    for (const auto& part : result.parts) total += part.size();
    result.order.reserve(total);
    for (const Span& span : spans)
        for (size_t i = span.begin; i < span.end; ++i) result.order.push_back(&result.parts[span.part][i]);
    cells = sampled;
    return result;
}

bool before(const CurvePoint& a, const CurvePoint& b) { return a.u != b.u ? a.u < b.u : a.v < b.v; }

// Rotates a closed sequence so that it starts at index first (the flags move with their points).
void rotate_to(std::vector<CurvePoint>& points, size_t first) {
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
}

// Reverses a sequence; each flag stays with its segment (an open one's first point has none).
void reverse_points(std::vector<CurvePoint>& points, bool closed) {
    const size_t n = points.size();
    std::vector<bool> flags(n);
    for (size_t i = 0; i < n; ++i) flags[i] = points[i].across;
    std::reverse(points.begin(), points.end());
    for (size_t k = 0; k < n; ++k) points[k].across = k == 0 && !closed ? false : static_cast<bool>(flags[(n - k) % n]);
}

// Where a closed curve starts: where it crosses an edge of a whole period (the
// crossing with the smallest (u, v)), else at its smallest (u, v).
size_t closed_start(const std::vector<CurvePoint>& points) {
    size_t first = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const CurvePoint& p = points[i];
        const CurvePoint& q = points[first];
        if (q.across ? p.across && before(p, q) : p.across || before(p, q)) first = i;
    }
    return first;
}

// Puts a closed curve in its order: from closed_start; across an edge, from the
// near edge to the far one, else from its smallest (u, v) on towards the smaller of its neighbours.
void order_closed(std::vector<CurvePoint>& points) {
    rotate_to(points, closed_start(points));
    const std::vector<CurvePoint>& p = points;
    const bool turn = p.front().across ? before(p.back(), p.front()) : p.size() > 2 && before(p.back(), p[1]);
    if (turn) {
        reverse_points(points, true);
        rotate_to(points, closed_start(points));
    }
}

// How the chains join into curves: which chain ends meet, and where each
// curve starts (open ones from their ends, then closed ones), found by
// following the ends alone; the curves' points are made apart, on many threads.
struct JoinPlan {
    std::vector<int32_t> partner;  // the end met at an end (-1: none), chain c's ends being 2c and 2c + 1
    struct Start {
        size_t end;  // the curve's first chain, entered at this end
        bool closed_chain;  // one chain closed on itself
    };
    std::vector<Start> starts;
};

JoinPlan plan_joins(const std::vector<Chain*>& chains) {
    JoinPlan plan;
    const size_t ends = chains.size() * 2;
    std::vector<uint32_t> table;
    // NOTE: a closed chain has no ends to pair: its keys are never looked at.
    auto key_of = [&](size_t end) { return chains[end / 2]->closed ? ~uint64_t{0} - end : chains[end / 2]->key[end % 2]; };
    pair_ends(ends, key_of, [](size_t, size_t) { return true; }, plan.partner, table);
    const std::vector<int32_t>& partner = plan.partner;
    std::vector<bool> used(chains.size(), false);
    // Marks the chains of the curve that starts at end start.
    auto follow = [&](size_t start) {
        for (size_t end = start;;) {
            used[end / 2] = true;
            const int32_t next = partner[end ^ 1];
            if (next < 0 || used[static_cast<size_t>(next) / 2]) return;
            end = static_cast<size_t>(next);
        }
    };
    for (size_t end = 0; end < ends; ++end) {
        if (partner[end] >= 0 || used[end / 2] || chains[end / 2]->closed) continue;
        follow(end);
        plan.starts.push_back({end, false});
    }
    for (size_t c = 0; c < chains.size(); ++c) {
        if (used[c]) continue;
        if (chains[c]->closed) {
            used[c] = true;
            plan.starts.push_back({c * 2, true});
            continue;
        }
        // A closed curve of several chains runs as its first segment does.
        size_t first = c;
        for (size_t end = c * 2 + 1;;) {
            const size_t entered = static_cast<size_t>(partner[end]);
            const Chain& at_chain = *chains[entered / 2];
            if (entered / 2 == c) break;
            const Chain& best = *chains[first];
            if (at_chain.base < best.base || (at_chain.base == best.base && at_chain.first_segment < best.first_segment))
                first = entered / 2;
            end = entered ^ 1;
        }
        const size_t start = first * 2 + (chains[first]->first_forward ? 0 : 1);
        follow(start);
        plan.starts.push_back({start, false});
    }
    return plan;
}

// The curve of one start of the plan, in its order. Where two chains meet at
// an edge of a whole period, the far edge's point follows the near one's,
// flagged as across. The chains' points are moved or copied out of them.
CurveComponent joined_curve(const std::vector<Chain*>& chains, const JoinPlan& plan, const JoinPlan::Start& start) {
    CurveComponent component;
    std::vector<CurvePoint>& points = component.points;
    if (start.closed_chain) {
        points = std::move(chains[start.end / 2]->points);
        component.closed = true;
        order_closed(points);
        return component;
    }
    const std::vector<int32_t>& partner = plan.partner;
    // The point at an end: the chain's first point at end 0, its last at end 1.
    auto at = [&](size_t end) {
        const std::vector<CurvePoint>& chain = chains[end / 2]->points;
        return end % 2 == 0 ? chain.front() : chain.back();
    };
    // Appends a chain's points after the first, from the end entered, and
    // lets the chain's go: the curve's list is their only copy left.
    auto append_rest = [&](size_t entered) {
        std::vector<CurvePoint>& chain = chains[entered / 2]->points;
        if (entered % 2 == 0) points.insert(points.end(), chain.begin() + 1, chain.end());
        else points.insert(points.end(), chain.rbegin() + 1, chain.rend());
        std::vector<CurvePoint>().swap(chain);
    };
    // NOTE: the points are counted first, so that the list is made once: a
    // fresh process pays for every page it first touches.
    size_t count = chains[start.end / 2]->points.size();
    for (size_t end = start.end;;) {
        const int32_t next = partner[end ^ 1];
        if (next < 0 || static_cast<size_t>(next) / 2 == start.end / 2) break;
        end = static_cast<size_t>(next);
        count += chains[end / 2]->points.size();
    }
    points.reserve(count);
    points.push_back(at(start.end));
    append_rest(start.end);
    // NOTE: the end a chain is left by is the list's last point so far, and
    // the start chain is entered again at the list's first.
    for (size_t end = start.end;;) {
        const int32_t next = partner[end ^ 1];
        if (next < 0) break;
        const size_t entered = static_cast<size_t>(next);
        if (entered / 2 == start.end / 2) {
            // Back at the start: the first point is the last one's.
            component.closed = true;
            if (same_place(points.front(), points.back())) points.pop_back();
            else points.front().across = true;
            break;
        }
        CurvePoint arrival = at(entered);
        if (!same_place(arrival, points.back())) {
            arrival.across = true;
            points.push_back(arrival);
        }
        append_rest(entered);
        end = entered;
    }
    if (component.closed) order_closed(points);
    else if (before(points.back(), points.front())) reverse_points(points, false);
    return component;
}

struct GBox {
    double xmin, xmax, ymin, ymax;
    bool holds(const CurvePoint& p) const { return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax; }
};

// Where the curve leaves G's domain between inside point p and outside point q.
CurvePoint boundary_between(const GBox& box, const CurvePoint& p, const CurvePoint& q) {
    double lo = 0, hi = 1;
    CurvePoint found = p;
    for (int step = 0; step < 60; ++step) {
        const double t = lo + (hi - lo) / 2;
        const CurvePoint c = project_onto_curve({p.u + t * (q.u - p.u), p.v + t * (q.v - p.v), 0, 0, 0, false});
        if (box.holds(c)) {
            lo = t;
            found = c;
        } else {
            hi = t;
        }
    }
    found.across = false;
    return found;
}

// The parts of a curve inside G's domain.
void keep_inside(const GBox& box, CurveComponent curve, std::vector<CurveComponent>& kept) {
    std::vector<CurvePoint>& points = curve.points;
    const size_t n = points.size();
    std::vector<bool> inside(n);
    size_t outside_at = n;
    for (size_t i = 0; i < n; ++i) {
        inside[i] = box.holds(points[i]);
        if (!inside[i] && outside_at == n) outside_at = i;
    }
    if (outside_at == n) {
        kept.push_back(std::move(curve));
        return;
    }
    if (curve.closed) {
        // Start outside, so that no part runs over the end.
        rotate_to(points, outside_at);
        std::vector<bool> turned(n);
        for (size_t i = 0; i < n; ++i) turned[i] = inside[(i + outside_at) % n];
        inside.swap(turned);
    }
    CurveComponent part;
    auto finish = [&] {
        if (part.points.size() >= 2) kept.push_back(std::move(part));
        part = CurveComponent{};
    };
    const size_t segments = curve.closed ? n : n - 1;
    if (inside[0]) part.points.push_back(points[0]);
    for (size_t s = 0; s < segments; ++s) {
        const size_t a = s, b = (s + 1) % n;
        const bool across = points[b].across;
        // NOTE: point 0 of a closed curve is outside here, so b is never 0 where it is inside.
        if (inside[a] && inside[b]) {
            part.points.push_back(points[b]);
            continue;
        }
        if (inside[a] && !inside[b]) {
            if (!across) part.points.push_back(boundary_between(box, points[a], points[b]));
            finish();
        } else if (!inside[a] && inside[b]) {
            if (!across) part.points.push_back(boundary_between(box, points[b], points[a]));
            CurvePoint entry = points[b];
            entry.across = false;
            part.points.push_back(entry);
        }
    }
    finish();
}

bool finite_range(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

double curve_height(double u, double v) { return height_at(surface_f_point(u, v)); }

CurvePoint project_onto_curve(CurvePoint p) {
    for (int step = 0; step < 12; ++step) {
        double hu = 0, hv = 0;
        const double h = height_and_slope(p.u, p.v, hu, hv);
        const double slope2 = hu * hu + hv * hv;
        if (!(slope2 > 1e-24) || !std::isfinite(h)) break;
        p.u -= h * hu / slope2;
        p.v -= h * hv / slope2;
        if (std::fabs(h) < 1e-12 * std::sqrt(slope2)) break;
    }
    const SurfacePoint f = surface_f_point(p.u, p.v);
    p.x = f.x;
    p.y = f.y;
    p.z = f.z;
    return p;
}

bool spans_period(double low, double high) { return std::fabs(std::fabs(high - low) - kTwoPi) <= 1e-9; }

namespace {

enum class GridMade { made, empty, too_large };

// The search's grid of F's domain.
GridMade make_grid(const DomainRange& f_domain, Grid& grid) {
    grid.u = {std::min(f_domain.umin, f_domain.umax), std::max(f_domain.umin, f_domain.umax), 0,
              spans_period(f_domain.umin, f_domain.umax)};
    grid.v = {std::min(f_domain.vmin, f_domain.vmax), std::max(f_domain.vmin, f_domain.vmax), 0,
              spans_period(f_domain.vmin, f_domain.vmax)};
    // NOTE: NaN bounds, equal bounds (a line or a point holds no piece with a
    // length) and infinite bounds give no curve.
    if (!finite_range(grid.u.low, grid.u.high) || !finite_range(grid.v.low, grid.v.high)) return GridMade::empty;
    if (!(grid.u.high > grid.u.low) || !(grid.v.high > grid.v.low)) return GridMade::empty;
    const double base_u = std::ceil((grid.u.high - grid.u.low) / kBaseDu);
    const double base_v = std::ceil((grid.v.high - grid.v.low) / kBaseDv);
    const double period_bases = std::ceil(kTwoPi / kBaseDu) * std::ceil(kTwoPi / kBaseDv);
    if (!(base_u * base_v <= kCurveMaxPeriods * period_bases)) return GridMade::too_large;
    grid.base_u = static_cast<int64_t>(base_u);
    grid.base_v = static_cast<int64_t>(base_v);
    grid.u.cells = grid.base_u * kBaseSide;
    grid.v.cells = grid.base_v * kBaseSide;
    return GridMade::made;
}

}  // namespace

CurveSearchSize curve_search_size(const DomainRange& f_domain) {
    CurveSearchSize size;
    Grid grid;
    const GridMade made = make_grid(f_domain, grid);
    size.too_large = made == GridMade::too_large;
    if (made != GridMade::made) return size;
    auto periods = [](const Axis& axis) { return std::ceil((axis.high - axis.low) / kTwoPi); };
    const double lines_of_v = static_cast<double>(grid.v.cells + 1), lines_of_u = static_cast<double>(grid.u.cells + 1);
    size.crossings_bound = lines_of_v * 24 * periods(grid.u) + lines_of_u * 4 * periods(grid.v);
    return size;
}

IntersectionCurve intersection_curve(const DomainRange& f_domain, const DomainRange& g_domain, int threads) {
    IntersectionCurve curve;
    Grid grid;
    const GBox box{std::min(g_domain.umin, g_domain.umax), std::max(g_domain.umin, g_domain.umax),
                   std::min(g_domain.vmin, g_domain.vmax), std::max(g_domain.vmin, g_domain.vmax)};
    const GridMade made = make_grid(f_domain, grid);
    curve.too_large = made == GridMade::too_large;
    // NOTE: NaN in G's box holds nothing.
    if (made != GridMade::made || std::isnan(box.xmin + box.xmax + box.ymin + box.ymax)) return curve;
    GridChains chains = search_grid(grid, threads, curve.cells_searched);
    const JoinPlan plan = plan_joins(chains.order);
    std::vector<std::vector<CurveComponent>> kept(plan.starts.size());
    parallel_for(plan.starts.size(), threads,
                 [&](size_t i) { keep_inside(box, joined_curve(chains.order, plan, plan.starts[i]), kept[i]); });
    for (auto& parts : kept)
        for (CurveComponent& part : parts) curve.components.push_back(std::move(part));
    // NOTE: a piece of no length (one that only touches G's box) is not a component.
    std::erase_if(curve.components, [](const CurveComponent& c) {
        return std::all_of(c.points.begin(), c.points.end(),
                           [&](const CurvePoint& p) { return same_place(p, c.points.front()); });
    });
    // The components by their smallest (u, v), each worked out once.
    std::vector<std::pair<CurvePoint, size_t>> order;
    for (size_t c = 0; c < curve.components.size(); ++c) {
        CurvePoint low = curve.components[c].points.front();
        for (const CurvePoint& p : curve.components[c].points) {
            low.u = std::min(low.u, p.u);
            low.v = std::min(low.v, p.v);
        }
        order.push_back({low, c});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::vector<CurveComponent> sorted;
    sorted.reserve(order.size());
    for (const auto& [low, c] : order) sorted.push_back(std::move(curve.components[c]));
    curve.components = std::move(sorted);
    return curve;
}

double component_length(const CurveComponent& component) {
    const std::vector<CurvePoint>& points = component.points;
    double length = 0;
    const size_t n = points.size();
    const size_t segments = component.closed ? n : (n == 0 ? 0 : n - 1);
    for (size_t s = 0; s < segments; ++s) {
        const CurvePoint& a = points[s];
        const CurvePoint& b = points[(s + 1) % n];
        if (b.across) continue;
        length += chord_length(a, b);
    }
    return length;
}
