/*
 * Builds the world of the sync tests: a root class with a version check, trees and archives to
 * seed copies with, text summaries to assert on, and devices wired to an InMemoryServer.
 * Constructing a Device connects engine, server side and delegate; start() must follow to attach
 * the live tree and load the working copy. Under a FakeScheduler both tie the engine's own queue
 * to virtual time.
 */
#include "tests/sync/SyncFixtures.h"

#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary.h"
#include "util/Reachability.h"

#include <filesystem>

namespace {
// Calling treeItemClass() during static initialization defines the class before a test runs; the
// reference itself is not needed.
[[maybe_unused]] const ZKTreeItemClass& registered = SyncRoot::treeItemClass();

class FixedReachability : public Reachability {
  public:
    // Reads the flag on each call, so a switch also reaches objects the factory handed out
    // earlier.
    bool isReachable() const override { return SwitchableReachability::reachable; }
};
} // namespace

const ZKTreeItemClass& SyncRoot::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<SyncRoot>("SyncRoot", ZKTreeItem::treeItemClass())
            .key("versionNumber", &SyncRoot::versionNumber, &SyncRoot::setVersionNumber)
            .defaultId("root")
            .alwaysGroup()
            .define();
    return c;
}

void SyncRoot::configureWithDictionary(const Value& dictionary,
                                       const ZKTreeItemConvertationToNSDictionaryOption& options) {
    const std::int64_t version = dictionary["versionNumber"].toInt64();
    // Versions 1 to 6 pass, 0 and 7 throw. The check precedes the base class call, so a refused
    // dictionary changes nothing in this item. A value that is no dictionary skips the check and
    // is left to the base class.
    if (dictionary.isDictionary() && (version < 1 || version > 6))
        throw ZKTreeItem_Exception_ConfigurationFailed("No version");
    ZKTreeItem::configureWithDictionary(dictionary, options);
}

ZKTreeItemPtr syncRoot(const std::vector<std::string>& recordIds, std::int64_t version) {
    auto root = ZKTreeItem::create<SyncRoot>();
    root->setVersionNumber(version);
    for (const std::string& id : recordIds) {
        auto item = record(id);
        item->setText(id);
        root->addChild(item);
    }
    return root;
}

Value::Data archive(const ZKTreeItem& item) {
    return ZKTreeItemDictionary::toNSData(item).data;
}

std::string contents(const ZKTreeItem& root) {
    std::string text;
    for (const ZKTreeItemPtr& child : root.childItems()) {
        if (!text.empty()) text += ',';
        text += child->ID();
        const auto* item = dynamic_cast<const RecordItem*>(child.get());
        // syncRoot() uses the id as the text, so untouched records print as bare ids and only a
        // changed text stands out.
        if (item && item->text() && *item->text() != child->ID()) text += '=' + *item->text();
    }
    return text;
}

std::string RecordingDelegate::take() {
    std::string text;
    for (const std::string& h : heard)
        text += (text.empty() ? "" : ",") + h;
    heard.clear();
    return text;
}

bool SwitchableReachability::reachable = true;

SwitchableReachability::SwitchableReachability() {
    // The flag is static: without this reset, a test that switched it off would leave the next one
    // offline.
    reachable = true;
    Reachability::setFactory([] { return std::make_unique<FixedReachability>(); });
}

SwitchableReachability::~SwitchableReachability() {
    Reachability::setFactory({});
}

Device::Device(InMemoryServer& server, const std::string& identifier)
    : defaults(folder.path() + "/defaults.plist") {
    auto side = std::make_unique<InMemoryServerSide>(server, defaults, identifier);
    // Taken before the move below hands ownership to the engine; the pointer is valid only as long
    // as the engine lives.
    serverSide = side.get();
    engine = std::make_unique<ZKTreeItemNetworkStorage>(folder.path(), defaults, std::move(side),
                                                        SyncRoot::treeItemClass());
    engine->setDelegate(&delegate);
    // The engine's files are written on its own queue; virtual time waits for them.
    if (auto* scheduler = dynamic_cast<FakeScheduler*>(&Scheduler::main()))
        writer = scheduler->waitForBackground([engine = engine.get()] { engine->waitForWrites(); });
}

Device::~Device() {
    if (!engine) return; // a test quit it
    // The engine is destroyed after this body, so detaching here keeps it from reporting to the
    // delegate while it shuts down.
    engine->setDelegate(nullptr);
    engine->setDataSource(nullptr);
}

bool Device::has(const std::string& file) const {
    return std::filesystem::exists(path(file));
}

void Device::start() {
    // Attached before loading, so that the engine has a live tree to ask for when the stored one
    // arrives.
    engine->setDataSource(&delegate);
    engine->loadFromSandbox();
    // Read on the engine's queue; the tree arrives through the main loop, here at once.
    if (auto* scheduler = dynamic_cast<FakeScheduler*>(&Scheduler::main())) scheduler->runPending();
}
