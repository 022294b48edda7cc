/*
 * Checks a JSON reply in two passes and copies the known parts into a fresh dictionary. The first
 * pass streams through the text without building anything and measures depth; only a text that
 * passes is parsed into a document. From there a wrongly typed top-level member refuses the whole
 * reply, while a wrongly typed field or element deeper down is just skipped. The result holds
 * either a reply or an error, and a later refusal discards what was copied before it.
 */
#include "services/NewsReply.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace NewsReply {

namespace {

// Counts nesting before anything is built, so a reply of a hundred thousand brackets never
// reaches the recursive parser.
class DepthCheck : public nlohmann::json_sax<json> {
  public:
    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool enter() {
        // Returning false stops the SAX parser at once, so tooDeep keeps the value of the last
        // bracket opened. With kMaxDepth 32, the 32nd nested bracket passes and the 33rd stops the
        // parse.
        tooDeep = ++depth_ > kMaxDepth;
        return !tooDeep;
    }
    bool leave() {
        --depth_;
        return true;
    }
    int depth_ = 0;
};

// Codes group the causes: 1 the body's size, 2 not JSON or too deep, 3 no object at the top, 4 a
// member of the wrong type, 5 a list or stamp over its limit.
ZKError refused(long code, const std::string& message) {
    return ZKError{kErrorDomain, code, message};
}

// The member, or nullptr when it is absent or null.
const json* member(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    // Points into the parsed document, so it may be used only while that document lives.
    return &*found;
}

// An absent or wrongly typed field leaves the key out of the target, so a reader can tell it from
// an empty text. Null does the same unless nullIsEmpty is set.
void copyText(const json& from, const char* key, Value::Dictionary& to, bool nullIsEmpty = false) {
    auto found = from.find(key);
    if (found == from.end()) return;
    if (found->is_string())
        to[key] = found->get<std::string>();
    else if (nullIsEmpty && found->is_null())
        to[key] = std::string();
}

// The first `limit` text elements.
Value::Array texts(const json& array, std::size_t limit) {
    Value::Array result;
    for (const json& element : array) {
        // The limit counts kept texts, not positions: with limit 2, [1, "a", null, "b", "c"] gives
        // "a" and "b".
        if (result.size() == limit) break;
        if (element.is_string()) result.push_back(element.get<std::string>());
    }
    return result;
}

Value newsObject(const json& object) {
    Value::Dictionary item;
    copyText(object, "title", item);
    copyText(object, "message", item, true);
    copyText(object, "image", item, true);
    copyText(object, "newsId", item);
    copyText(object, "badgeDueDate", item);
    copyText(object, "pushDueDate", item);
    copyText(object, "date", item);
    if (const json* buttons = member(object, "Buttons"); buttons && buttons->is_array()) {
        Value::Array actions;
        for (const json& button : *buttons) {
            if (actions.size() == kMaxButtons) break;
            // Elements that are no object do not use up the button limit, but an object with
            // neither title nor url does and is kept as an empty dictionary.
            if (!button.is_object()) continue;
            Value::Dictionary action;
            copyText(button, "title", action);
            copyText(button, "url", action);
            actions.push_back(std::move(action));
        }
        item["Buttons"] = std::move(actions);
    }
    if (const json* exceptions = member(object, "Exceptions"); exceptions && exceptions->is_array())
        item["Exceptions"] = texts(*exceptions, kMaxExceptions);
    if (const json* isNew = member(object, "isNew"); isNew && isNew->is_boolean())
        item["isNew"] = isNew->get<bool>();
    return item;
}

} // namespace

Result parse(std::string_view body) {
    if (body.size() > kMaxBytes) return {std::nullopt, refused(1, "The news reply is too large.")};
    // This pass must come before json::parse, which builds the nested values that the depth limit
    // is there to prevent.
    DepthCheck depth;
    // The SAX pass also refuses malformed JSON and bad UTF-8 (inside strings and out).
    if (!json::sax_parse(body, &depth))
        return {std::nullopt, refused(2, depth.tooDeep ? "The news reply is nested too deeply."
                                                      : "The news reply is not JSON.")};
    // Exceptions are switched off, so a failed parse would give a discarded value, which the
    // object check below refuses.
    const json document = json::parse(body, nullptr, false);
    if (!document.is_object()) return {std::nullopt, refused(3, "The news reply is not an object.")};

    Value::Dictionary reply;
    // A "ts" without "NOW()" is accepted but leaves no "ts" in the result.
    if (const json* ts = member(document, "ts")) {
        if (!ts->is_object()) return {std::nullopt, refused(4, "The news reply's \"ts\" is not an object.")};
        if (const json* now = member(*ts, "NOW()")) {
            if (!now->is_string())
                return {std::nullopt, refused(4, "The news reply's \"NOW()\" is not text.")};
            // The length is in UTF-8 bytes, not characters: 256 pass, 257 are refused.
            if (now->get_ref<const std::string&>().size() > kMaxStampBytes)
                return {std::nullopt, refused(5, "The news reply's \"NOW()\" is too long.")};
            Value::Dictionary stamp;
            stamp["NOW()"] = now->get<std::string>();
            reply["ts"] = std::move(stamp);
        }
    }
    if (const json* ids = member(document, "newsIDs")) {
        if (!ids->is_array()) return {std::nullopt, refused(4, "The news reply's \"newsIDs\" is not a list.")};
        // Counts the raw elements, those that are not text included, so the limit inside texts()
        // cannot cut this list short.
        if (ids->size() > kMaxNewsIDs) return {std::nullopt, refused(5, "The news reply lists too many news.")};
        reply["newsIDs"] = texts(*ids, kMaxNewsIDs);
    }
    if (const json* news = member(document, "news")) {
        if (!news->is_array()) return {std::nullopt, refused(4, "The news reply's \"news\" is not a list.")};
        Value::Array items;
        for (const json& element : *news) {
            if (items.size() == kMaxNews) break;
            if (element.is_object()) items.push_back(newsObject(element));
        }
        reply["news"] = std::move(items);
    }
    // An empty object is a valid reply and gives an empty dictionary without an error.
    return {Value(std::move(reply)), std::nullopt};
}

} // namespace NewsReply
