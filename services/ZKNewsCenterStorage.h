#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class SerialQueue;

// The news cache: the file "NewsCenterData" in the caches folder, a binary property-list
// dictionary (news-cache-format.md). Saves run one after another on the storage's own serial
// queue and replace the file atomically, so a failed save keeps the previous cache whole. A file
// that cannot be read is renamed aside and loads as no cache.
class ZKNewsCenterStorage {
  public:
    explicit ZKNewsCenterStorage(std::string path = pathToData());
    // Finishes the saves already asked for.
    ~ZKNewsCenterStorage();
    ZKNewsCenterStorage(const ZKNewsCenterStorage&) = delete;
    ZKNewsCenterStorage& operator=(const ZKNewsCenterStorage&) = delete;

    // The cache dictionary, read now; none when the file is missing or unreadable.
    std::optional<Value> loadData();
    // Writes the dictionary in the background; a failure is logged and keeps the old file.
    void saveData(Value dictionary);
    // Returns once every save asked for so far has finished.
    void waitForSaves();

    const std::string& path() const { return path_; }
    static std::string pathToData();

  private:
    std::string path_;
    std::shared_ptr<SerialQueue> queue_;
};
