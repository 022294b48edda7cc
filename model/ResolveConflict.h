#pragma once

#include "platform/foundation/Value.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

// Three-way resolution of one plain value: base, the other side's version, and the place holding
// the local value, which receives the result. Each answers whether the value is settled: the
// version did not change it (the local value stays), only the version changed it (the local value
// takes the version's), or both sides made the same change. A true conflict (all three differ)
// answers false and leaves the local value for the caller to decide; so does a missing place.
//
// A flag has no true conflict: the local value simply takes the version's when base and version differ.
void ResolveConflictBool(bool base, bool version, bool* local);
bool ResolveConflictInt(std::int32_t base, std::int32_t version, std::int32_t* local);
bool ResolveConflictInt64(std::int64_t base, std::int64_t version, std::int64_t* local);
// A NaN equals nothing, not even itself.
bool ResolveConflictFloat(float base, float version, float* local);
// Values that may be missing: two missing values are equal, a missing and a present one are not.
bool ResolveConflictNumber(const std::optional<double>& base, const std::optional<double>& version,
                           std::optional<double>* local);
bool ResolveConflictStr(const std::optional<std::string>& base, const std::optional<std::string>& version,
                        std::optional<std::string>* local);
// The same for any ordered value: present values are equal when they compare as the same.
template <class T>
bool ResolveConflictObject(const std::optional<T>& base, const std::optional<T>& version,
                           std::optional<T>* local);
// Dates are equal when they are the same instant.
bool ResolveConflictDate(const std::optional<Value::Date>& base, const std::optional<Value::Date>& version,
                         std::optional<Value::Date>* local);

namespace ResolveConflictRule {

template <class T, class Equal> bool resolve(const T& base, const T& version, T* local, Equal equal) {
    if (!local) return false;
    if (equal(base, version)) return true;
    if (equal(*local, base)) {
        *local = version;
        return true;
    }
    return equal(*local, version);
}

template <class T> bool sameOrder(const std::optional<T>& a, const std::optional<T>& b) {
    if (!a || !b) return !a && !b;
    return std::compare_three_way()(*a, *b) == 0; // unordered (a NaN) is not the same
}

} // namespace ResolveConflictRule

template <class T>
bool ResolveConflictObject(const std::optional<T>& base, const std::optional<T>& version,
                           std::optional<T>* local) {
    return ResolveConflictRule::resolve(base, version, local, ResolveConflictRule::sameOrder<T>);
}
