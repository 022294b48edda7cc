#pragma once

#include <string>

// Whoever changes the task for the tags control: the control only reports names.
class HVTagsControlDelegate {
  public:
    virtual ~HVTagsControlDelegate() = default;
    // The entry's text changed (narrow the offer to it).
    virtual void tagsControlDidChangeTag(const std::string& text) = 0;
    virtual void tagsControlAddTag(const std::string& name) = 0;
    virtual void tagsControlRemoveTag(const std::string& name) = 0;
};
