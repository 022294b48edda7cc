/*
 * Both methods narrow the tree items they are given to containers, hand the work to the merge
 * helpers when that succeeds, and otherwise fall back to the ZKTreeItem behaviour.
 */
#include "timer/KTPomodorosBranches.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/KTPomodorosMerge.h"

#include <array>

// The container's part in the three-way merge; the algorithms are in KTPomodorosMerge and
// KTPomodorosBranches.

bool KTPomodorosContainer::mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) {
    auto* versionContainer = dynamic_cast<KTPomodorosContainer*>(version);
    auto* localContainer = dynamic_cast<KTPomodorosContainer*>(local);
    // A null argument fails its cast too, so it also takes this path, before any container has
    // been marked as merging.
    if (!versionContainer || !localContainer) return ZKTreeItem::mergeWithTo(version, local, option);
    const std::array<KTPomodorosContainer*, 3> merged{this, versionContainer, localContainer};
    for (KTPomodorosContainer* container : merged)
        container->isMerging_ = true;
    // The result is held so that the mark comes off all three containers before returning.
    const bool result = KTPomodorosMerge::merge(*this, *versionContainer, *localContainer, option);
    for (KTPomodorosContainer* container : merged)
        container->isMerging_ = false;
    return result;
}

bool KTPomodorosContainer::hasUserActionAfterBaseVersion(const ZKTreeItem* base) const {
    const auto* baseContainer = dynamic_cast<const KTPomodorosContainer*>(base);
    // Reached for a null base as well as for one of another type.
    if (!baseContainer) return ZKTreeItem::hasUserActionAfterBaseVersion(base);
    return KTPomodorosBranches(*this).hasUserActionAfterBaseVersion(*baseContainer);
}
