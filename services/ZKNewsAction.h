#pragma once

#include "platform/foundation/Value.h"

#include <string>

// One button of a news item: its caption and the address it opens.
struct ZKNewsAction {
    std::string title;
    std::string urlString;

    // From a button object: "title" and "url"; a key that is missing or not text gives empty text.
    static ZKNewsAction initWithDictionary(const Value& dictionary);
    // Both keys, always.
    Value toDictionary() const;
};
