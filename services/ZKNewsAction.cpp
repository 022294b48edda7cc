/*
 * Converts a news button to and from its dictionary form, using the same two keys in both
 * directions.
 */
#include "services/ZKNewsAction.h"

ZKNewsAction ZKNewsAction::initWithDictionary(const Value& dictionary) {
    return {dictionary["title"].text(), dictionary["url"].text()};
}

Value ZKNewsAction::toDictionary() const {
    Value::Dictionary dictionary;
    dictionary["title"] = title;
    dictionary["url"] = urlString;
    return dictionary;
}
