#include "services/ZKNewsCenterStorage.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/ZKLog.h"
#include "services/ZKBaseNewsItem.h"
#include "util/FileHelpers.h"

namespace {
// Thirty items with their images, each from a reply of at most 2 MiB, stay far below this.
constexpr std::size_t kMaxCacheBytes = std::size_t(64) << 20;
} // namespace

ZKNewsCenterStorage::ZKNewsCenterStorage(std::string path)
    : path_(std::move(path)), queue_(SerialQueue::create("news-cache")) {}

ZKNewsCenterStorage::~ZKNewsCenterStorage() = default;

std::string ZKNewsCenterStorage::pathToData() {
    return Paths::caches() + "/NewsCenterData";
}

std::optional<Value> ZKNewsCenterStorage::loadData() {
    waitForSaves();
    PropertyList::ReadResult read = PropertyList::readFile(path_, kMaxCacheBytes);
    if (read.missing) return std::nullopt;
    // Each listed news becomes an item, which counts against the file's budget as its values do.
    if (read.value && read.value->isDictionary() &&
        read.spare.spend((*read.value)["news"].array().size() * sizeof(ZKBaseNewsItem)))
        return read.value;
    const std::optional<std::string> aside = renameFileAside(path_);
    ZKLog::log("WARNING::Unreadable news cache %s kept as %s", path_.c_str(),
               aside ? aside->c_str() : "(left in place)");
    return std::nullopt;
}

void ZKNewsCenterStorage::saveData(Value dictionary) {
    queue_->async([path = path_, dictionary = std::move(dictionary)] {
        if (std::optional<ZKError> error = PropertyList::writeBinaryFile(path, dictionary))
            ZKLog::log("WARNING::The news cache was not saved: %s", error->message.c_str());
    });
}

void ZKNewsCenterStorage::waitForSaves() {
    queue_->sync([] {});
}
