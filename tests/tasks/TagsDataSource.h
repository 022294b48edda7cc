/*
 * Gives tests tasks with working tags without building a whole task container. One object plays
 * both roles: tasks ask it to turn tag titles into ids and back, which it passes on to its tags
 * container, and that container asks it which tags the listed tasks link to.
 */
#pragma once

#include "tasks/HVLinkForTag.h"
#include "tasks/HVTagsContainer.h"
#include "tasks/HVTagsContainerDataSource.h"
#include "tasks/KTTask.h"
#include "timer/KTPomodoro.h"

#include <memory>
#include <vector>

// Answers the questions of tasks and of the tags container as the task container does: from a
// tags container, the tasks it made and the records the test lists. It must outlive them.
class TagsDataSource : public KTTaskDataSource, public HVTagsContainerDataSource {
  public:
    TagsDataSource() { tags->setDataSource(this); }
    // A copy would share the same container and tasks, but their data source would still be the
    // original object.
    TagsDataSource(const TagsDataSource&) = delete;
    TagsDataSource& operator=(const TagsDataSource&) = delete;

    std::shared_ptr<HVTagsContainer> tags = ZKTreeItem::create<HVTagsContainer>();
    std::vector<std::shared_ptr<KTTask>> tasks;
    std::vector<std::shared_ptr<KTPomodoro>> records;

    std::shared_ptr<KTTask> task(const std::string& title = {}) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle(title);
        task->setNeedsReloading(false);
        // Set before the task is handed out, so that tags added later, as in taskWithTags, can be
        // resolved here.
        task->setDataSource(this);
        tasks.push_back(task);
        return task;
    }
    std::shared_ptr<KTTask> taskWithTags(const std::vector<std::string>& titles) {
        auto made = task("Tagged");
        made->addTagsArray(titles);
        return made;
    }

    // The same records are returned whichever task asks.
    std::vector<std::shared_ptr<KTPomodoro>> taskPomodorosArray(const KTTask&) override { return records; }
    std::optional<std::string> taskIDOfTagWithTitle(const KTTask&, const std::string& title) override {
        return tags->idOfTagWithTitle(title);
    }
    std::optional<std::string> taskTitleOfTagWithID(const KTTask&, const std::string& id) override {
        return tags->titleOfTagWithID(id);
    }
    void taskAddTagWithTitle(KTTask&, const std::string& title) override { tags->addTag(title); }
    void taskDidAddLinkForTagWithID(KTTask&, const std::string& id) override {
        tags->updateLastUseDateForTagWithID(id);
    }
    // Collected afresh on each call. Children that are not links and links without a tag id are
    // skipped, and a tag linked by several tasks appears once.
    std::unordered_set<std::string> tagsContainerIDsOfLinkedTags(const HVTagsContainer&) override {
        std::unordered_set<std::string> ids;
        for (const auto& task : tasks)
            for (const auto& child : task->fastEnumerator())
                if (auto* link = dynamic_cast<HVLinkForTag*>(child.get()); link && link->tagID())
                    ids.insert(*link->tagID());
        return ids;
    }
};
