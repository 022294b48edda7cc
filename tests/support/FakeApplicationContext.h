/*
 * Registers itself as the shared application context and hands out the settings and tags a test
 * assigns to its members, both null until then.
 */
#pragma once

#include "tasks/KTApplicationContext.h"

// The shared application context while it lives, answering what the test sets.
class FakeApplicationContext : public KTApplicationContext {
  public:
    FakeApplicationContext() { setShared(this); }
    ~FakeApplicationContext() override { setShared(nullptr); }
    // A copy would not be registered, yet its destructor would clear the shared context.
    FakeApplicationContext(const FakeApplicationContext&) = delete;
    FakeApplicationContext& operator=(const FakeApplicationContext&) = delete;

    std::shared_ptr<HVAppSettings> hvSettings() const override { return settings; }
    std::shared_ptr<HVTagsContainer> tagsContainer() const override { return tags; }

    std::shared_ptr<HVAppSettings> settings;
    std::shared_ptr<HVTagsContainer> tags;
};
