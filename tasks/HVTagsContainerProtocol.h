#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A list of tag titles, read by index. Tasks answer it through their tag links, filters and the
// screens' cached copies through their HVTag children. Titles compare exactly (case counts).
class HVTagsContainerProtocol {
  public:
    virtual ~HVTagsContainerProtocol() = default;
    // The title at the index; none past either end, and none for a tag whose title is unknown.
    virtual std::optional<std::string> tagAtIndex(std::int64_t index) const = 0;
    virtual std::size_t tagsCount() const = 0;
    virtual bool containsTag(const std::string& title) const = 0;
};

class HVMutableTagsContainerProtocol : public virtual HVTagsContainerProtocol {
  public:
    virtual void addTag(const std::string& title) = 0;
    // Nothing for an index past either end.
    virtual void removeTagAtIndex(std::int64_t index) = 0;
    // Removes the first tag with that title; nothing when there is none.
    virtual void removeTagByName(const std::string& title) = 0;
    virtual void addTagsArray(const std::vector<std::string>& titles) = 0;
    virtual void removeTagsArray(const std::vector<std::string>& titles) = 0;
    virtual void removeAllTags() = 0;
};

// Adds the titles to show: computing them may delete broken items, so the getters are not const
// and must not be called while walking the owner's siblings.
class HVMutableVisibleTagsContainerProtocol : public virtual HVMutableTagsContainerProtocol {
  public:
    virtual std::size_t visibleTagsCount() = 0;
    // None past either end.
    virtual std::optional<std::string> visibleTagAtIndex(std::int64_t index) = 0;
};
