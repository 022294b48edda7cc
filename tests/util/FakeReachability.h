/*
 * Lets tests steer Reachability without touching the real network.
 */
#pragma once

#include "util/Reachability.h"

#include <memory>

// Installs a reachability factory for its lifetime: a monitor with a settable status, or none.
class FakeReachability {
  public:
    enum class State { NoMonitor, Reachable, Unreachable };

    // The factory holds its own reference to the shared state, so it sees later setState() calls.
    explicit FakeReachability(State state = State::Reachable) : state_(std::make_shared<State>(state)) {
        Reachability::setFactory([state = state_]() -> std::unique_ptr<Reachability> {
            if (*state == State::NoMonitor) return nullptr;
            // A monitor copies the answer when it is made; setState() changes only monitors made
            // afterwards.
            return std::make_unique<Monitor>(*state == State::Reachable);
        });
    }
    // Removes the factory instead of restoring an earlier one, so lifetimes must not overlap.
    ~FakeReachability() { Reachability::setFactory(nullptr); }
    FakeReachability(const FakeReachability&) = delete;
    FakeReachability& operator=(const FakeReachability&) = delete;

    void setState(State state) { *state_ = state; }

  private:
    class Monitor : public Reachability {
      public:
        explicit Monitor(bool reachable) : reachable_(reachable) {}
        bool isReachable() const override { return reachable_; }

      private:
        bool reachable_;
    };
    std::shared_ptr<State> state_;
};
