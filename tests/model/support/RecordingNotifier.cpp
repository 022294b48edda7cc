/*
 * Turns notifier callbacks into lines of text, so that a test can compare the events of a change
 * with a plain list of strings. Each override formats its arguments with the helpers below and
 * hands the line to record, which stores it and then runs the test's handler. The lines stand in
 * the order of arrival, including those caused by a handler that changes the tree in the middle of
 * an event.
 */
#include "tests/model/support/RecordingNotifier.h"

#include "model/ZKTreeItem.h"

namespace {

// A null item is written as "null", so a callback without an item or parent still leaves a line.
std::string name(const ZKTreeItem* item) {
    return item ? item->ID() : "null";
}

// The enum's number goes into the line, so renumbering the event types changes the lines that
// tests expect.
std::string type(ZKTreeItemEventType t) {
    return std::to_string(unsigned(t));
}

// A held item is shown by its id in angle brackets, which keeps its contents out of the line and
// sets it apart from a text value.
std::string value(const Value& v) {
    return v.isObject() ? "<" + v.object()->ID() + ">" : v.debugDescription();
}

// An empty array gives "[]", and a null entry appears as "null".
std::string list(const ZKTreeItemArray& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + name(item.get());
    return "[" + text + "]";
}

} // namespace

// The line is stored before the handler runs, so events the handler causes come after the one that
// triggered it. The handler gets the local string and not a reference into calls, because a nested
// record can make the vector reallocate. A handler that changes the tree needs its own stopping
// condition, or it is called again for its own changes.
void RecordingNotifier::record(std::string call) {
    calls.push_back(call);
    if (onCall) onCall(call);
}

void RecordingNotifier::treeItemWillEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType t,
                                                       const ZKTreeItemArray& items) {
    record("willArray " + type(t) + " " + name(item) + " " + list(items));
}

void RecordingNotifier::treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType t,
                                                      const ZKTreeItemArray& items) {
    record("didArray " + type(t) + " " + name(item) + " " + list(items));
}

// Shares the "will" prefix with the parent form but has no "in" part, which shows a test which of
// the two was called.
void RecordingNotifier::treeItemWillEvent(ZKTreeItem* item, ZKTreeItemEventType t) {
    record("will " + type(t) + " " + name(item));
}

void RecordingNotifier::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType t) {
    record("did " + type(t) + " " + name(item));
}

// Only the code is kept, so the wording of an error can change without breaking expected lines.
void RecordingNotifier::treeItemActionFailedWithError(ZKTreeItem* item, const ZKError& error) {
    record("failed " + name(item) + " " + std::to_string(error.code));
}

// The first name is the item's id at the time of the call, so the line also shows whether the id
// had changed yet: "b b->c" before, "c b->c" after.
void RecordingNotifier::treeItemIdWillUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                                      const std::string& newId) {
    record("idWill " + name(item) + " " + oldId + "->" + newId);
}

void RecordingNotifier::treeItemIdDidUpdateFromNewID(ZKTreeItem* item, const std::string& oldId,
                                                     const std::string& newId) {
    record("idDid " + name(item) + " " + oldId + "->" + newId);
}

void RecordingNotifier::treeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item,
                                                                      const std::string& key,
                                                                      const Value& oldValue) {
    record("propWill " + name(item) + "." + key + " " + value(oldValue));
}

void RecordingNotifier::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                             const std::string& key,
                                                                             const Value& oldValue,
                                                                             const Value& newValue) {
    record("propDid " + name(item) + "." + key + " " + value(oldValue) + "->" + value(newValue));
}

// Each entry names its own item, since a change can belong to another item than the one notified.
// Old values are left out.
void RecordingNotifier::treeItemPropertyValueDidChangeWithArray(
    ZKTreeItem* item, const std::vector<ZKTreeItemPropertyChangesObject>& changes) {
    std::string text;
    for (const auto& change : changes)
        text += (text.empty() ? "" : ",") + name(change.item.get()) + "." + change.key + "=" +
                value(change.propertyValueNew);
    record("changes " + name(item) + " [" + text + "]");
}

void RecordingNotifier::treeItemTreeItemPropertyValueWillChangeForKeyOldValue(ZKTreeItem* item,
                                                                              const std::string& key,
                                                                              const Value& oldValue) {
    record("heldWill " + name(item) + "." + key + " " + value(oldValue));
}

// The separate prefix keeps these apart from propDid lines for the same key. Replacing p by q
// gives "heldDid h.held <p>-><q>".
void RecordingNotifier::treeItemTreeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                                     const std::string& key,
                                                                                     const Value& oldValue,
                                                                                     const Value& newValue) {
    record("heldDid " + name(item) + "." + key + " " + value(oldValue) + "->" + value(newValue));
}

// Does not look at answersParentForm: a call that arrives although the notifier declined the form
// is still recorded.
void RecordingNotifier::treeItemWithParentWillEvent(ZKTreeItem* item, ZKTreeItem* parent,
                                                    ZKTreeItemEventType t) {
    record("will " + type(t) + " " + name(item) + " in " + name(parent));
}

void RecordingNotifier::treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem* parent,
                                                   ZKTreeItemEventType t) {
    record("did " + type(t) + " " + name(item) + " in " + name(parent));
}
