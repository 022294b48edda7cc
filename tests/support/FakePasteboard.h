#pragma once

#include "platform/foundation/Pasteboard.h"

// A clipboard whose text the test sets; counts how often it was read. Installs itself as the
// shared pasteboard for its lifetime.
class FakePasteboard : public Pasteboard {
  public:
    FakePasteboard() { Pasteboard::setShared(this); }
    ~FakePasteboard() override {
        if (Pasteboard::shared() == this) Pasteboard::setShared(nullptr);
    }

    std::optional<std::string> string() const override {
        ++readCount_;
        return text_;
    }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    int readCount() const { return readCount_; }

  private:
    std::optional<std::string> text_;
    mutable int readCount_ = 0;
};
