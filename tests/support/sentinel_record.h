// A record whose seven fields hold distinct quiet NaNs, each with its own tag,
// so that a scan's result shows which fields it wrote.
#pragma once
#include <cstdint>
#include <cstring>

#include "datafiles/line_scanner.h"

namespace testing_support {

inline IntersectionPoint sentinel_record() {
    IntersectionPoint p;
    float* f[7] = {&p.x, &p.y, &p.z, &p.uF, &p.vF, &p.uG, &p.vG};
    for (uint32_t i = 0; i < 7; ++i) {
        const uint32_t bits = 0x7fc00000u + i;
        std::memcpy(f[i], &bits, sizeof bits);
    }
    return p;
}

}  // namespace testing_support
