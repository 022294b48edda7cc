/*
 * Binds the shared three-way rule to each plain type by choosing its equality, while flags take a
 * shorter path of their own.
 */
#include "model/ResolveConflict.h"

#include <functional>

void ResolveConflictBool(bool base, bool version, bool* local) {
    // With two possible values, a local flag that differs from the base already equals a changed
    // version, so overwriting it loses no local change.
    if (local && base != version) *local = version;
}

bool ResolveConflictInt(std::int32_t base, std::int32_t version, std::int32_t* local) {
    // With base 3 and version 5, a local 3 becomes 5 and answers true; a local 4 stays 4 and
    // answers false.
    return ResolveConflictRule::resolve(base, version, local, std::equal_to<>());
}

bool ResolveConflictInt64(std::int64_t base, std::int64_t version, std::int64_t* local) {
    return ResolveConflictRule::resolve(base, version, local, std::equal_to<>());
}

bool ResolveConflictFloat(float base, float version, float* local) {
    // Three NaNs answer false, since no comparison succeeds.
    return ResolveConflictRule::resolve(base, version, local, std::equal_to<>());
}

bool ResolveConflictNumber(const std::optional<double>& base, const std::optional<double>& version,
                           std::optional<double>* local) {
    return ResolveConflictObject(base, version, local);
}

bool ResolveConflictStr(const std::optional<std::string>& base, const std::optional<std::string>& version,
                        std::optional<std::string>* local) {
    return ResolveConflictObject(base, version, local);
}

bool ResolveConflictDate(const std::optional<Value::Date>& base, const std::optional<Value::Date>& version,
                         std::optional<Value::Date>* local) {
    // Comparing the optionals themselves makes two missing dates equal and a missing one differ
    // from a present one.
    return ResolveConflictRule::resolve(base, version, local, std::equal_to<>());
}
