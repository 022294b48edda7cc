#pragma once

#include "platform/foundation/Value.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

// Whether a stored number stands for a value of the arithmetic type T: a number that is finite and
// inside T's range (a real counts by its whole part for an integer type; any finite number is a
// bool). A number outside it would wrap round (-7 as an unsigned), turn infinite (1e300 as a float)
// or be undefined, so it reads as missing instead: the one rule for every stored number read into a
// typed field.
template <class T> bool numberFits(const Value& v) {
    static_assert(std::is_arithmetic_v<T>);
    if (!v.isNumber() || !std::isfinite(v.toDouble())) return false;
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::fabs(v.toDouble()) <= double(std::numeric_limits<T>::max());
    } else {
        switch (v.kind()) {
        case Value::Kind::Int:
            return std::in_range<T>(v.toInt64());
        case Value::Kind::UInt:
            return std::in_range<T>(v.toUInt64());
        case Value::Kind::Real: {
            // Both bounds are powers of two, so exact as doubles: [min, max + 1).
            const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double begin = std::is_signed_v<T> ? -end : 0.0;
            const double whole = std::trunc(v.toDouble());
            return whole >= begin && whole < end;
        }
        default: // a bool
            return true;
        }
    }
}
