#include "sync/ZKAbstractServerSide.h"

#include <algorithm>
#include <openssl/sha.h>

namespace {
const char* const kVersionKey = "versionNumber_zip";
const char* const kDataHashKey = "dataHash_zip";
const char* const kHeldCopiesKey = "heldCopies_zip";
} // namespace

ZKAbstractServerSide::ZKAbstractServerSide(UserDefaults& defaults) : defaults_(defaults) {
    // Absent keys read as 0; both are written back at every start.
    setLastLoadedVersion(defaults_.objectForKey(kVersionKey).toUInt64());
    setLasLoadedServerDataHash(defaults_.objectForKey(kDataHashKey).toUInt64());
    const Value held = defaults_.objectForKey(kHeldCopiesKey);
    if (!held.isArray()) return;
    for (const Value& pair : held.array()) // an entry not read as a pair is only forgotten
        if (pair.isArray() && pair.array().size() == 2)
            heldCopies_.emplace_back(pair.array()[0].toUInt64(), pair.array()[1].toUInt64());
}

void ZKAbstractServerSide::setLastLoadedVersion(std::uint64_t version) {
    lastLoadedVersion_ = version;
    defaults_.setObjectForKey(Value(static_cast<unsigned long long>(version)), kVersionKey);
    defaults_.synchronize();
}

void ZKAbstractServerSide::setLasLoadedServerDataHash(std::uint64_t hash) {
    lasLoadedServerDataHash_ = hash;
    defaults_.setObjectForKey(Value(static_cast<unsigned long long>(hash)), kDataHashKey);
    defaults_.synchronize();
}

bool ZKAbstractServerSide::held(std::uint64_t version, std::uint64_t hash) const {
    return std::find(heldCopies_.begin(), heldCopies_.end(), std::pair(version, hash)) != heldCopies_.end();
}

void ZKAbstractServerSide::storeHeldCopies() {
    Value::Array pairs;
    for (const auto& [version, hash] : heldCopies_)
        pairs.push_back(Value(Value::Array{Value(static_cast<unsigned long long>(version)),
                                           Value(static_cast<unsigned long long>(hash))}));
    defaults_.setObjectForKey(Value(std::move(pairs)), kHeldCopiesKey);
    defaults_.synchronize();
}

void ZKAbstractServerSide::resetSyncInfo() {
    ++sessionGeneration_;
    setLastLoadedVersion(kNone);
    setLasLoadedServerDataHash(kNone);
    heldCopies_.clear();
    storeHeldCopies();
}

std::uint64_t ZKAbstractServerSide::fingerprint(const std::optional<Data>& data) {
    if (!data) return 0;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(data->data(), data->size(), digest);
    std::uint64_t hash = 0;
    for (int i = 0; i < 8; ++i)
        hash = hash << 8 | digest[i];
    return hash + data->size();
}

void ZKAbstractServerSide::storeMarkers(std::uint64_t version, std::uint64_t hash) {
    if (!held(version, hash)) {
        heldCopies_.emplace_back(version, hash);
        if (heldCopies_.size() > kHeldCopiesKept) heldCopies_.erase(heldCopies_.begin());
        storeHeldCopies();
    }
    setLastLoadedVersion(version);
    setLasLoadedServerDataHash(hash);
    storeTransportMarkers();
}

ZKSyncProtocol::SaveBlock ZKAbstractServerSide::saveBlock(std::uint64_t replacing, SavedBlock saveCompletion,
                                                          FailedBlock failed) {
    const std::uint64_t generation = sessionGeneration_;
    // The copy that was loaded (merged into what goes up) + 1, wrapping: after a reset (all ones)
    // the first upload carries version 0.
    const std::uint64_t version = replacing + 1;
    return [this, generation, version, saveCompletion, failed](Data data, bool flag) {
        auto bytes = std::make_shared<Data>(std::move(data));
        fingerprintOf(bytes, [this, generation, version, saveCompletion, failed, bytes, flag](std::uint64_t hash) {
            saveData(
                std::move(*bytes), version,
                [this, generation, version, saveCompletion, hash, flag] {
                    // The engine stores its copies first: a crash before the numbers, or copies not
                    // stored, leave them naming the copy before, which the next sync loads again.
                    saveCompletion(flag, [this, generation, version, hash] {
                        if (isSession(generation)) storeMarkers(version, hash);
                    });
                },
                failed);
        });
    };
}

void ZKAbstractServerSide::syncWithLoadCompletionBlock(LoadCompletion loadCompletion, SavedBlock saveCompletion,
                                                       EndedBlock loadingCompleted, EndedBlock noActions,
                                                       FailedBlock failed, bool fullLoad) {
    const std::uint64_t generation = sessionGeneration_;
    auto decide = [=, this](std::optional<Data> data, std::uint64_t version, std::uint64_t hash) {
        // Below our version and one of our own earlier copies: the server lost versions we hold.
        const bool behind = version != kNone && lastLoadedVersion_ != kNone && version < lastLoadedVersion_;
        const bool older = behind && held(version, hash);
        const bool present = data.has_value();
        const std::int64_t state = !present                           ? kNoServerCopy
                                   : older                            ? kServerCopyIsOlder
                                   : behind                           ? kServerCopyIsBehindUnknown
                                   : version != lastLoadedVersion_    ? 0
                                   : hash == lasLoadedServerDataHash_ ? 2
                                                                      : 1;
        Block loaded = [=, this] {
            // Numbers for a copy that is not there would later pass a copy that another device
            // uploads for the one this device holds.
            loadingCompleted([=, this] {
                if (present && isSession(generation)) storeMarkers(version, hash);
            });
        };
        // An unchanged copy is the one this device holds, so what the transport saw of it is kept.
        Block unchanged = [=, this] {
            noActions([=, this] {
                if (state == 2 && isSession(generation)) storeTransportMarkers();
            });
        };
        loadCompletion(std::move(data), state,
                       saveBlock(behind || !present ? lastLoadedVersion_ : version, saveCompletion, failed), loaded,
                       unchanged);
    };
    LoadedBlock answer = [this, decide](std::optional<Data> data, std::uint64_t version) {
        if (!data) return decide(std::nullopt, version, fingerprint(std::nullopt));
        auto bytes = std::make_shared<Data>(std::move(*data));
        fingerprintOf(bytes, [decide, bytes, version](std::uint64_t hash) { decide(std::move(*bytes), version, hash); });
    };
    Block nothingToLoad = [=, this] {
        loadCompletion(std::nullopt, 2, saveBlock(lastLoadedVersion_, saveCompletion, failed),
                       [loadingCompleted] { loadingCompleted({}); }, [noActions] { noActions({}); });
    };
    if (fullLoad)
        allDataLoadData(std::move(answer), std::move(nothingToLoad), std::move(failed));
    else
        loadData(std::move(answer), std::move(nothingToLoad), std::move(failed));
}
