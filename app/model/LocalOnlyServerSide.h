#pragma once

#include "sync/ZKAbstractServerSide.h"

// The server side until the cloud account exists: never logged in, so the sync engine keeps the
// data in its local working copy only. The cloud server side replaces this class.
class LocalOnlyServerSide final : public ZKAbstractServerSide {
  public:
    using ZKAbstractServerSide::ZKAbstractServerSide;
};
