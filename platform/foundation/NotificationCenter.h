#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A named message with an optional sender and a user-info dictionary.
struct Notification {
    std::string name;
    const void* sender = nullptr;
    Value userInfo;
};

// Delivers posted notifications synchronously, on the posting thread, to the observers registered
// for that name (and for that sender, or for any sender). Registration is thread-safe. An observer
// removed while a notification is being delivered is not called afterwards; one added meanwhile
// sees only later notifications.
class NotificationCenter {
  public:
    using Block = std::function<void(const Notification&)>;
    using Token = std::uint64_t; // 0 is never handed out

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // A null sender observes the name from every sender.
    Token addObserver(std::string name, const void* sender, Block block);
    // Unknown or already removed tokens are ignored.
    void removeObserver(Token token);
    void post(std::string name, const void* sender = nullptr, Value userInfo = {});

  private:
    struct Observer;
    std::mutex mutex_;
    Token lastToken_ = 0;
    std::vector<std::shared_ptr<Observer>> observers_;
};
