/*
 * Implements the fakes' side of the shell's ports: calls from the shell are mostly written to the
 * shared journal, and handlers it registers are kept. A test then plays the outside world by
 * calling deliver, reopen, change, press or the sync reports, which run the kept handler or
 * delegate synchronously, or do nothing when none is set.
 */
#include "tests/support/shell/ShellFakes.h"

#include "util/ZKDate.h"

bool FakeDeepLinkEntry::deliver(const std::string& url) {
    if (!handler_) return false;
    handler_(url);
    return true;
}

bool FakeDeepLinkEntry::reopen() {
    if (!reopen_) return false;
    reopen_();
    return true;
}

bool FakeAutostart::setEnabled(bool value) {
    // Journalled before the failure check, so a failed switch-on reads "autostart.set on failed"
    // while the state stays unchanged.
    journal_.push_back(std::string("autostart.set ") + (value ? "on" : "off") + (failing ? " failed" : ""));
    if (failing) return false;
    enabled = value;
    return true;
}

void FakeKeyValueStore::observeExternalChanges(std::function<void(const Change&)> handler) {
    // An empty handler means observing ends. It has to be tested before the move below empties it.
    journal_.push_back(handler ? "kvstore.observe" : "kvstore.stop");
    handler_ = std::move(handler);
}

std::optional<std::string> FakeKeyValueStore::stringForKey(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void FakeKeyValueStore::change(const Change& change) const {
    if (handler_) handler_(change);
}

void FakeShortcutBinder::bind(const std::string& defaultsKey, std::function<void()> action) {
    journal_.push_back("bind " + defaultsKey);
    bound_[defaultsKey] = std::move(action);
}

void FakeShortcutBinder::unbind(const std::string& defaultsKey) {
    journal_.push_back("unbind " + defaultsKey);
    bound_.erase(defaultsKey);
}

bool FakeShortcutBinder::press(const std::string& defaultsKey) {
    auto it = bound_.find(defaultsKey);
    if (it == bound_.end()) return false;
    it->second();
    return true;
}

void FakeWidgetReload::reloadAllWidgets() {
    journal_.push_back("widgets.reload");
    latest = ZKDate::date();
}

void FakeSyncStorage::setDataSource(KTSyncStorageDataSource* dataSource) {
    dataSource_ = dataSource;
    // Only attaching a source is journalled; clearing it with null leaves no entry.
    if (dataSource) journal_.push_back("storage.setDataSource");
}

void FakeSyncStorage::reportUpdate() {
    // Set before the delegate is told, so a delegate that asks didLoadFromLocalStorage during the
    // call already gets true.
    loaded_ = true;
    if (delegate_) delegate_->treeItemNetworkStorageDidUpdate();
}

void FakeSyncStorage::finishSync() {
    if (delegate_) delegate_->treeItemFinishSync();
}

void FakeSyncStorage::failSync() {
    if (delegate_) delegate_->treeItemFailedSync();
}
