#pragma once

#include "tasks/HVTagsContainerProtocol.h"

#include <string>

// The titles of a tag list joined by ","; "<none>" for a tag without a title.
inline std::string tagTitles(const HVTagsContainerProtocol& tags) {
    std::string text;
    for (std::size_t i = 0; i < tags.tagsCount(); ++i)
        text += (text.empty() ? "" : ",") + tags.tagAtIndex(std::int64_t(i)).value_or("<none>");
    return text;
}
