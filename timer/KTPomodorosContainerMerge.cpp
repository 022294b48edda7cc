#include "KTPomodorosBranches.h"
#include "KTPomodorosContainer.h"
#include "KTPomodorosMerge.h"

// The container's part in the three-way merge; the algorithms are in KTPomodorosMerge and
// KTPomodorosBranches.

bool KTPomodorosContainer::mergeWithTo(ZKTreeItem* version, ZKTreeItem* local, ZKTreeItemMergeOption option) {
    auto* versionContainer = dynamic_cast<KTPomodorosContainer*>(version);
    auto* localContainer = dynamic_cast<KTPomodorosContainer*>(local);
    if (!versionContainer || !localContainer) return ZKTreeItem::mergeWithTo(version, local, option);
    return KTPomodorosMerge::merge(*this, *versionContainer, *localContainer, option);
}

bool KTPomodorosContainer::hasUserActionAfterBaseVersion(const ZKTreeItem* base) const {
    const auto* baseContainer = dynamic_cast<const KTPomodorosContainer*>(base);
    if (!baseContainer) return ZKTreeItem::hasUserActionAfterBaseVersion(base);
    return KTPomodorosBranches(*this).hasUserActionAfterBaseVersion(*baseContainer);
}
