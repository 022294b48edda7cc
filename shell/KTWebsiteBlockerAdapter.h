/*
 * Passes the shell's on and off requests straight to the blocker, which is held by reference and
 * must outlive the adapter.
 */
#pragma once

#include "blocker/ZKAppWebsiteBlocker.h"
#include "shell/KTShellServices.h"

// The blocker as the shell sees it.
class KTWebsiteBlockerAdapter : public KTWebsiteBlockerPort {
  public:
    explicit KTWebsiteBlockerAdapter(ZKAppWebsiteBlocker& blocker) : blocker_(blocker) {}
    void setBlockingEnabled(bool enabled) override { blocker_.setBlockingEnabled(enabled); }

  private:
    ZKAppWebsiteBlocker& blocker_;
};
