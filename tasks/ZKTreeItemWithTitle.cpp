/*
 * Gives a tree item a title and what depends on it: a default, a form fit for file names, look-up
 * among children, ranked search and distinct names among siblings. A new title is cleaned and
 * stored, and then, outside loading and if the class asks for it, checked against the siblings;
 * adding a child can start the same check. Search walks down through titled children, collects
 * ranked matches and sorts them at the end.
 */
#include "tasks/ZKTreeItemWithTitle.h"

#include "platform/foundation/ZKFunctions.h"
#include "util/StringHelpers.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A tab inside the title becomes one space, so "a\tb" is kept as "a b".
std::string cleanedTitle(const std::string& title) {
    std::string cleaned = StringHelpers::stringByDeletingSpacesFromStartAndFromEnd(title);
    std::replace(cleaned.begin(), cleaned.end(), '\t', ' ');
    return cleaned;
}

// The byte length of the line break starting at `at` (LF, VT, FF, CR, NEL, LS, PS), else 0.
std::size_t lineBreakLength(std::string_view text, std::size_t at) {
    // The caller must pass a position inside the text.
    const unsigned char ch = static_cast<unsigned char>(text[at]);
    if (ch >= 0x0a && ch <= 0x0d) return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xc2\x85")) return 2;
    if (rest.starts_with("\xe2\x80\xa8") || rest.starts_with("\xe2\x80\xa9")) return 3;
    return 0;
}

std::string trimmedSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

const ZKTreeItemClass& ZKTreeItemWithTitle::treeItemClass() {
    using T = ZKTreeItemWithTitle;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("ZKTreeItemWithTitle", ZKTreeItem::treeItemClass())
            .key("title", &T::storedTitle, &T::setTitle)
            .define();
    return c;
}

std::string ZKTreeItemWithTitle::title() const {
    if (title_ && !title_->empty()) return *title_;
    // While loading, the default is withheld, so an empty title reads as empty until the load is
    // over.
    if (isLoading() || !neverReturnEmptyString()) return {};
    return defaultTitle();
}

void ZKTreeItemWithTitle::setTitle(const std::optional<std::string>& title) {
    // Null and empty count as equal here, so replacing one by the other stores nothing.
    if (stringsEqual(title.value_or(""), title_.value_or(""), true)) return;
    std::optional<std::string> cleaned = title ? std::optional(cleanedTitle(*title)) : std::nullopt;
    // Compared again after cleaning: " Work " over "Work" passes the first test but leaves the
    // same title, so there is nothing to store.
    if (cleaned != title_) storeProperty("title", title_, std::move(cleaned));
    if (!isLoading() && shouldFixNamesDuplicationAfterRename()) fixNameIfNeeded();
}

void ZKTreeItemWithTitle::fillTitleIfItIsEmpty() {
    // Goes through title(), so an item that already answers with a non-empty default keeps its
    // stored title empty.
    if (title().empty()) setTitle(defaultTitle());
}

// Drops line breaks and turns characters unfit for file names into "_": "a/b: c" followed by a
// line feed gives "a_b_ c". Bytes of multi-byte UTF-8 characters never equal the ASCII ones
// listed, so those characters stay whole.
std::string ZKTreeItemWithTitle::safeTitle() const {
    const std::string current = title();
    if (current.empty()) return generateUuid();
    std::string safe;
    safe.reserve(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (const std::size_t length = lineBreakLength(current, i)) {
            // The loop's own ++i steps over the last byte of the break.
            i += length - 1;
            continue;
        }
        const char ch = current[i];
        safe.push_back(std::string_view(":!@#$%^/\\?*|\"<>&").find(ch) == std::string_view::npos ? ch : '_');
    }
    // Trimmed last, because a dropped line break can leave a space at either end.
    safe = trimmedSpaces(safe);
    return safe.empty() ? generateUuid() : safe;
}

std::string ZKTreeItemWithTitle::relativePath() const {
    const std::string own = safeTitle();
    const auto* titledParent = dynamic_cast<const ZKTreeItemWithTitle*>(parent());
    if (!titledParent) return own;
    // safeTitle has replaced any "/" inside a title, so each one in the path separates two levels.
    // The climb ends at the first parent that is not a ZKTreeItemWithTitle.
    return titledParent->relativePath() + "/" + own;
}

bool ZKTreeItemWithTitle::hasChildWithTitle(const std::optional<std::string>& title) const {
    return title && childWithTitle(title);
}

ZKTreeItemPtr ZKTreeItemWithTitle::childWithTitle(const std::optional<std::string>& title) const {
    if (!title || title->empty()) return nullptr;
    for (const auto& child : fastEnumerator())
        if (child->respondsToTitle() && stringsEqual(child->title(), *title, false)) return child;
    return nullptr;
}

ZKTreeItemPtr ZKTreeItemWithTitle::childGroupWithTitle(const std::optional<std::string>& title) const {
    if (!title || title->empty()) return nullptr;
    for (const auto& child : fastEnumerator())
        if (child->isGroup() && child->respondsToTitle() && stringsEqual(child->title(), *title, false))
            return child;
    return nullptr;
}

// A lower rank is a better match, from 0 for the whole title to 3 for text inside a word; -1 means
// no match.
int ZKTreeItemWithTitle::meetsSearch(const std::string& text) const {
    const std::string current = title();
    if (text.empty() || current.empty()) return -1;
    switch (stringOccurrenceIgnoringCase(current, text)) {
    case TextOccurrence::Whole:
        return 0;
    case TextOccurrence::Start:
        return 1;
    case TextOccurrence::AfterSpace:
        return 2;
    case TextOccurrence::Inside:
        return 3;
    case TextOccurrence::None:
        break;
    }
    return -1;
}

std::optional<std::vector<ZKTreeItemWithTitle::SearchRecord>>
ZKTreeItemWithTitle::searchChilds(const std::string& text) const {
    // An empty search gives no value, while a search without matches gives an empty list.
    if (text.empty()) return std::nullopt;
    std::vector<SearchRecord> records;
    collectSearchRecords(text, records);
    // The stable sort keeps items of equal rank in tree order.
    std::stable_sort(records.begin(), records.end(),
                     [](const SearchRecord& a, const SearchRecord& b) { return a.weight < b.weight; });
    return records;
}

void ZKTreeItemWithTitle::collectSearchRecords(const std::string& text,
                                               std::vector<SearchRecord>& records) const {
    // An item without a parent is not a result itself, but its children are still searched.
    if (parent()) {
        const int rank = meetsSearch(text);
        if (rank >= 0) records.push_back({std::const_pointer_cast<ZKTreeItem>(shared_from_this()), rank});
    }
    for (const auto& child : fastEnumerator())
        if (const auto* titled = dynamic_cast<const ZKTreeItemWithTitle*>(child.get()))
            titled->collectSearchRecords(text, records);
}

bool ZKTreeItemWithTitle::addChild(const ZKTreeItemPtr& child, std::size_t index) {
    const bool added = ZKTreeItem::addChild(child, index);
    // Checked after the insertion, when the child can be compared with its new siblings. Loading
    // skips this, so stored titles are not renamed as they are read.
    if (shouldFixNamesDuplicationAfterAdd() && !isLoading())
        if (auto* titled = dynamic_cast<ZKTreeItemWithTitle*>(child.get())) titled->fixNameIfNeeded();
    return added;
}

void ZKTreeItemWithTitle::fixNameIfNeededForParent(const ZKTreeItem* parent) {
    if (!parent) return;
    // One pass over the siblings, then each candidate is a constant-time look-up.
    std::unordered_set<std::string> taken;
    for (const auto& sibling : parent->fastEnumerator())
        if (sibling.get() != this && &sibling->zkClass() == &zkClass()) taken.insert(sibling->title());
    const std::string base = title();
    std::string candidate = base;
    // With "Task" and "Task 1" taken, a new "Task" tries "Task 1" and settles on "Task 2". The
    // number is added to the full title, so a taken "Task 1" becomes "Task 1 1".
    for (std::size_t n = 1; taken.count(candidate); ++n)
        candidate = base + " " + std::to_string(n);
    if (candidate != base) setTitle(candidate);
}
