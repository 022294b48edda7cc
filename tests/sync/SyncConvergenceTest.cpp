// Three devices on one server, a seeded random mix of edits and syncs (some edits while a sync is
// in flight); after two last rounds of syncs the devices agree, and no edit was lost.
#include "model/ZKTreeItemPlistFile.h"
#include "tests/sync/SyncFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <unistd.h>

namespace {

// Seeds 1..300 by default, in six parts that run side by side, so that CI judges the same runs;
// TRELLUNE_SEED=<n> runs that one and TRELLUNE_SEED=random a fresh one (in the first part).
constexpr int kParts = 6;
constexpr std::uint64_t kSeedsPerPart = 50;

std::vector<std::uint64_t> seeds(int part) {
    const char* chosen = std::getenv("TRELLUNE_SEED");
    if (chosen) {
        if (part != 0) return {};
        if (std::string(chosen) == "random") return {std::uint64_t(std::random_device()())};
        return {std::strtoull(chosen, nullptr, 10)};
    }
    std::vector<std::uint64_t> all;
    for (std::uint64_t i = 1; i <= kSeedsPerPart; ++i)
        all.push_back(part * kSeedsPerPart + i);
    return all;
}

struct Written {
    std::set<int> writers;             // devices that wrote the key after the item was made
    std::map<int, Value> lastByWriter; // each writer's last value
    Value initial;
};

// What the schedule did to each item: who made it, who deleted it, who wrote which key.
struct Journal {
    std::map<std::string, int> creator;
    std::map<std::string, std::set<int>> deleters;
    std::map<std::string, std::map<std::string, Written>> keys; // id -> key -> writes

    bool touchedByOthers(const std::string& id, const std::set<int>& devices) const {
        for (const auto& [key, written] : keys.at(id))
            for (int writer : written.writers)
                if (!devices.count(writer)) return true;
        return false;
    }
};

class Convergence {
  public:
    explicit Convergence(std::uint64_t seed) : random_(seed) {
        world_.server.accounts["a@b.cd"] = "password";
        for (int d = 0; d < 3; ++d)
            devices_.push_back(std::make_unique<Device>(world_.server));
        for (auto& device : devices_) {
            device->start();
            world_.scheduler.advance(1);
        }
        // Each logs in in turn; the first uploads, the others take the server's tree.
        for (int d = 0; d < 3; ++d) {
            if (d == 0)
                for (int i = 0; i < 3; ++i)
                    edit(0);
            devices_[d]->engine->loginWithEmail("a@b.cd", "password", [](bool, const auto&) {});
            settle(3);
        }
    }

    void run(int steps) {
        for (int step = 0; step < steps; ++step) {
            const int d = int(below(3));
            switch (below(4)) {
            case 0:
            case 1:
                edit(d);
                break;
            case 2:
                devices_[d]->engine->synchronizeNow();
                break;
            default:
                world_.scheduler.advance(0.01 * double(below(8)));
            }
            answerPrompts();
        }
        settle(2);
        for (int round = 0; round < 2; ++round)
            for (auto& device : devices_) {
                device->engine->synchronizeNow();
                settle(1);
            }
    }

    void check() {
        const ZKTreeItem& first = *devices_[0]->delegate.root;
        for (auto& device : devices_) {
            EXPECT_TRUE(device->delegate.root->isEqual(first))
                << contents(*device->delegate.root) << " vs " << contents(first);
            device->engine->waitForWrites();
            auto stored = ZKTreeItemPlistFile::itemWithFileName("SANDBOX_ITEM_v_6", device->folder.path());
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->isEqual(first)) << "working copy " << contents(*stored);
        }
        for (const auto& [id, creator] : journal_.creator) {
            ZKTreeItemPtr item = first.childWithId(id);
            const auto& deleters = journal_.deleters[id];
            if (deleters.empty()) {
                EXPECT_TRUE(item) << id << " made on device " << creator << " is lost";
            } else if (!journal_.touchedByOthers(id, deleters)) {
                EXPECT_FALSE(item) << id << " deleted and touched by no other device is back";
            }
            if (!item) continue;
            for (const auto& [key, written] : journal_.keys[id]) {
                const Value value = item->valueForKey(key);
                if (written.writers.empty()) {
                    EXPECT_TRUE(ZKTreeItem::valuesEqual(value, written.initial)) << id << "." << key;
                } else if (written.writers.size() == 1) {
                    EXPECT_TRUE(ZKTreeItem::valuesEqual(value, written.lastByWriter.begin()->second))
                        << id << "." << key << " written on device " << *written.writers.begin() << " only";
                } else {
                    bool isOneOfThem = false;
                    for (const auto& [writer, last] : written.lastByWriter)
                        isOneOfThem = isOneOfThem || ZKTreeItem::valuesEqual(value, last);
                    EXPECT_TRUE(isOneOfThem) << id << "." << key << " holds none of its written values";
                }
            }
        }
    }

  private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(random_() % n); }

    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.5) {
            world_.scheduler.advance(0.5);
            answerPrompts();
        }
    }

    // Devices log in with empty trees, so a prompt is a fault; answered to keep going.
    void answerPrompts() {
        while (world_.alerts.pendingCount() > 0) {
            ADD_FAILURE() << "unexpected alert: " << world_.alerts.shown().back().message;
            world_.alerts.answer(0);
        }
    }

    // The application relays every change of the live tree to its engine.
    void edit(int d) {
        devices_[d]->engine->itemDidChange();
        ZKTreeItem& root = *devices_[d]->delegate.root;
        const ZKTreeItemArray children = root.childItems();
        const std::size_t kind = children.empty() ? 0 : below(5);
        if (kind == 0) {
            const std::string id = "d" + std::to_string(d) + "-" + std::to_string(++made_);
            auto item = record(id);
            item->setText(id);
            item->setNumber(double(below(100)));
            root.addChild(item, below(children.size() + 1));
            journal_.creator[id] = d;
            journal_.keys[id]["text"].initial = id;
            journal_.keys[id]["number"].initial = item->number();
            return;
        }
        auto* item = static_cast<RecordItem*>(children[below(children.size())].get());
        const std::string id = item->ID();
        switch (kind) {
        case 1:
            journal_.deleters[id].insert(d);
            root.deleteChild(item);
            break;
        case 2:
            root.moveChildToIndex(id, below(children.size() + 1));
            break;
        case 3:
            item->setText(id + "/" + std::to_string(d) + "." + std::to_string(++made_));
            write(d, id, "text", Value(*item->text()));
            break;
        default:
            item->setNumber(double(below(1000)));
            write(d, id, "number", Value(item->number()));
        }
    }

    void write(int d, const std::string& id, const std::string& key, Value value) {
        Written& written = journal_.keys[id][key];
        written.writers.insert(d);
        written.lastByWriter[d] = std::move(value);
    }

    SyncWorld world_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::mt19937_64 random_;
    Journal journal_;
    int made_ = 0;
};

class SyncConvergence : public testing::TestWithParam<int> {};

TEST_P(SyncConvergence, ThreeDevicesAgreeAndKeepEveryEdit) {
    // Every sync writes and flushes files: on a memory file system the few hundred runs stay quick.
    std::error_code error;
    const bool inMemory = std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0;
    std::unique_ptr<ScopedEnvironment> folders;
    if (inMemory) folders = std::make_unique<ScopedEnvironment>("TMPDIR", "/dev/shm");
    for (std::uint64_t seed : seeds(GetParam())) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with TRELLUNE_SEED=" + std::to_string(seed) +
                     ")");
        Convergence convergence(seed);
        convergence.run(60);
        convergence.check();
        if (testing::Test::HasFailure()) {
            std::cout << "[ seed     ] failed with seed " << seed << "\n";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncConvergence, testing::Range(0, kParts));

} // namespace
