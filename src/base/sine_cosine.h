// The sine and the cosine of one argument, each bit for bit what std::sin
// and std::cos give it on this target.
#pragma once
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <math.h>  // sincos
#endif

struct SineCosine {
    double sin;
    double cos;
};

// NOTE: the web build's C library (musl) has sincos, which reduces the
// argument once and then runs the kernels sin and cos run, case for case,
// except below 2^-26 in size, where its sine is not taken as x at once as
// sin's is: there the two functions are called. Elsewhere the two are called.
inline SineCosine sine_cosine(double x) {
#ifdef __EMSCRIPTEN__
    if (!(std::fabs(x) < 0x1p-26)) {
        SineCosine both{};
        ::sincos(x, &both.sin, &both.cos);
        return both;
    }
#endif
    return {std::sin(x), std::cos(x)};
}
