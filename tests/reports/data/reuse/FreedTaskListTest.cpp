#include "reports/data/KTReportData.h"
#include "settings/KTAppSettings.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/tasks/CountedTask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// This program's allocator can hand one freed block straight back out for the next request of its
// size, as a busy allocator may: the block holding a chosen object is kept when it is freed.
namespace {

const void* recycledObject = nullptr;
void* keptBlock = nullptr;
std::size_t keptSize = 0;

void* allocate(std::size_t size) {
    if (keptBlock && size == keptSize) return std::exchange(keptBlock, nullptr);
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void release(void* block, std::size_t size) {
    const auto* begin = static_cast<const char*>(block);
    const auto* object = static_cast<const char*>(recycledObject);
    if (object && size && begin <= object && object < begin + size) {
        recycledObject = nullptr;
        keptBlock = block;
        keptSize = size;
        return;
    }
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t size) noexcept { release(block, size); }
void operator delete[](void* block, std::size_t size) noexcept { release(block, size); }

namespace {

class FreedTaskListTest : public ::testing::Test, public KTTasksListCallBack {
  protected:
    KTAppSettings* tasksList_appSettings(const KTTasksList&) override { return settings.get(); }

    std::shared_ptr<KTTasksList> listWithTask(const std::string& title) {
        auto list = ZKTreeItem::create<KTTasksList>();
        list->setCallBack(this);
        list->tasksContainer()->addChild(countedTask(title), list->tasksContainer()->totalChildsCount() - 1);
        return list;
    }
    std::vector<std::string> shownTitles() {
        std::vector<std::string> titles;
        for (const auto& task : report.allTaskArray()) titles.push_back(task->title());
        return titles;
    }

    TemporaryFolder home;
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
    std::shared_ptr<KTAppSettings> settings = ZKTreeItem::create<KTAppSettings>();
    KTReportData report;
};

// The report kept its filtered task list keyed by the task container's address: a list loaded
// after the old one was freed could get its container at that address with the same change
// count, and the report answered the freed list's tasks.
TEST_F(FreedTaskListTest, ANewListWhereAFreedOneWasIsMatchedAfresh) {
    auto first = listWithTask("Old");
    report.setList(first.get());
    ASSERT_EQ(shownTitles(), (std::vector<std::string>{"Old", "Other"}));
    const KTTasksContainer* freedAt = first->tasksContainer().get();
    const auto freedCount = first->tasksContainer()->changeCount();
    report.setList(nullptr);
    first->setCallBack(nullptr);
    // Its container's block goes to the next container made, unless something still holds it.
    recycledObject = freedAt;
    first.reset();
    const bool blockFreed = keptBlock != nullptr;

    auto second = listWithTask("New");
    recycledObject = nullptr;
    if (blockFreed) {
        ASSERT_EQ(second->tasksContainer().get(), freedAt);
    }
    ASSERT_EQ(second->tasksContainer()->changeCount(), freedCount);
    report.setList(second.get());
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"New", "Other"}));
    second->setCallBack(nullptr);
}

} // namespace
