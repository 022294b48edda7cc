#pragma once

#include "tests/model/merge/MergeItems.h"
#include "tests/support/SeededRandom.h"

#include <string>
#include <vector>

// Random trees of MergeItems and random edits of them: values (texts, numbers, none) changed,
// items added, deleted, moved to other groups and reordered, held items changed.
class RandomTrees {
  public:
    explicit RandomTrees(SeededRandom& random) : random_(random) {}

    ZKTreeItemPtr tree() {
        auto root = item("root");
        root->setIsGroup(true);
        const std::size_t size = 1 + random_.below(30);
        for (std::size_t i = 0; i < size; ++i)
            randomGroup(*root)->addChild(item("b" + std::to_string(i)));
        return root;
    }

    void edit(ZKTreeItem& root, const std::string& side) {
        const std::size_t edits = random_.below(6);
        for (std::size_t i = 0; i < edits; ++i) {
            const ZKTreeItemArray all = root.allElementsArrayWithRoot(false);
            if (all.empty()) {
                root.addChild(item(side + std::to_string(next_++)));
                continue;
            }
            const ZKTreeItemPtr target = all[random_.below(all.size())];
            switch (random_.below(6)) {
            case 0:
                static_cast<MergeItem&>(*target).setValue(randomValue(target->ID()));
                break;
            case 1:
                target->deleteFromParent();
                break;
            case 2:
                randomGroup(root)->addChild(item(side + std::to_string(next_++)), random_.below(4));
                break;
            case 3:
                move(root, target);
                break;
            case 4:
                target->parent()->moveChildToIndex(target->ID(),
                                                   random_.below(target->parent()->totalChildsCount() + 1));
                break;
            case 5: {
                auto& owner = static_cast<MergeItem&>(*target);
                if (owner.held() && random_.chance(30))
                    owner.setHeld(nullptr);
                else if (owner.held())
                    owner.held()->setValue(randomValue(owner.held()->ID()));
                else
                    owner.setHeld(mergeItem(target->ID() + ".held", randomValue(target->ID() + ".held")));
                break;
            }
            }
        }
    }

    // Copies of a few items (children and held items) put elsewhere under their own ids, some
    // edited, as a copy from another device may hold them: as another group's child or as an item's
    // held item. Unchecked, as a read tree is.
    void repeatIds(ZKTreeItem& root) {
        root.beginLoading();
        const std::size_t repeats = 1 + random_.below(3);
        for (std::size_t i = 0; i < repeats; ++i) {
            std::vector<std::shared_ptr<MergeItem>> all;
            for (const auto& item : root.allElementsArrayWithRoot(false))
                for (auto at = std::static_pointer_cast<MergeItem>(item); at; at = at->held())
                    all.push_back(at);
            if (all.empty()) break;
            auto copy = std::static_pointer_cast<MergeItem>(all[random_.below(all.size())]->copy());
            if (random_.chance(50)) copy->setValue(randomValue(copy->ID()));
            if (copy->isGroup() && random_.chance(50)) copy->addChild(item("s" + std::to_string(next_++)));
            if (random_.chance(50))
                randomGroup(root)->addChild(copy, random_.below(4));
            else
                all[random_.below(all.size())]->setHeld(copy);
        }
        root.endLoading();
    }

  private:
    std::shared_ptr<MergeItem> item(const std::string& id) {
        auto made = mergeItem(id, randomValue(id));
        if (random_.chance(40)) made->setIsGroup(true);
        return made;
    }
    // Texts or numbers by the item's id: a key whose kind changes is not merged, by design.
    Value randomValue(const std::string& id) {
        if (random_.chance(20)) return Value();
        if (std::hash<std::string>()(id) % 2) return Value(double(random_.below(3)));
        return Value("t" + std::to_string(random_.below(3)));
    }
    ZKTreeItem* randomGroup(ZKTreeItem& root) {
        std::vector<ZKTreeItem*> groups;
        for (const auto& item : root.allElementsArrayWithRoot(true))
            if (item->isGroup()) groups.push_back(item.get());
        return groups[random_.below(groups.size())];
    }
    void move(ZKTreeItem& root, const ZKTreeItemPtr& target) {
        ZKTreeItem* group = randomGroup(root);
        if (group == target.get() || target->isParentForItem(group) || group == target->parent()) return;
        target->deleteFromParent();
        group->addChild(target);
    }

    SeededRandom& random_;
    int next_ = 0;
};
