#pragma once

#include "model/ZKTreeItemArray.h"
#include "model/ZKTreeItemEventsNotifier.h"

class ZKFilteredContainer;

// Told how a filtered container's items changed; the defaults do nothing. A change that both
// removed and added items comes as will/did update; one that only removed (ChildDeleted) or only
// added (ChildAdded) items comes as will/did action with those items. A change of order alone is
// not reported.
class ZKFilteredContainerDelegate {
  public:
    virtual ~ZKFilteredContainerDelegate() = default;

    virtual void filteredContainerWillUpdate(ZKFilteredContainer&) {}
    virtual void filteredContainerDidUpdate(ZKFilteredContainer&) {}
    virtual void filteredContainerWillActionWithTypeForItemsArray(ZKFilteredContainer&, ZKTreeItemEventType,
                                                                  const ZKTreeItemArray&) {}
    virtual void filteredContainerDidActionWithTypeForItemsArray(ZKFilteredContainer&, ZKTreeItemEventType,
                                                                 const ZKTreeItemArray&) {}
};
