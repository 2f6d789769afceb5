// Included first in every source of the web build. The C++ library of
// Debian's Emscripten (3.1.6) lacks std::bit_cast, which the sources use; this
// gives it from the compiler's builtin, as newer libraries do, and only where
// the library has none.
#pragma once
#include <type_traits>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {

template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
