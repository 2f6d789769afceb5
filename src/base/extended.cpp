#include "base/extended.h"

#include <cfenv>
#include <cstdlib>
#include <string>

Extended extended_at_or_above_tenth_power(int k) {
#if LDBL_MANT_DIG == 64
    // NOTE: 1e-k is not exact in binary; read with upward rounding it gives
    // the first long double at or above 10^-k.
    const int old_rounding = std::fegetround();
    std::fesetround(FE_UPWARD);
    const std::string power = "1e-" + std::to_string(k);
    const long double bound = std::strtold(power.c_str(), nullptr);
    std::fesetround(old_rounding);
    return bound;
#else
    // A target without rounding modes (WebAssembly) computes it exactly.
    return soft_extended_at_or_above_tenth_power(k);
#endif
}
