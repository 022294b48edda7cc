/*
 * Keeps observers in a list and calls the matching ones in the order they registered. Posting
 * copies shared pointers under the mutex and runs the blocks after releasing it, so an observer
 * erased meanwhile stays alive until the delivery ends.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

struct NotificationCenter::Observer {
    Token token;
    std::string name;
    const void* sender;
    Block block;
    // Read during delivery without the mutex, hence atomic.
    std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* sender, Block block) {
    std::lock_guard lock(mutex_);
    // Incremented before use, so the first token is 1.
    auto observer = std::make_shared<Observer>(++lastToken_, std::move(name), sender, std::move(block));
    observers_.push_back(observer);
    return observer->token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    auto found =
        std::find_if(observers_.begin(), observers_.end(), [&](auto& o) { return o->token == token; });
    if (found == observers_.end()) return;
    (*found)->removed = true;
    observers_.erase(found);
}

void NotificationCenter::post(std::string name, const void* sender, Value userInfo) {
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(mutex_);
        for (auto& o : observers_)
            if (o->name == name && (!o->sender || o->sender == sender)) matching.push_back(o);
    }
    // The name is moved only now, because the matching above still compares against it.
    const Notification notification{std::move(name), sender, std::move(userInfo)};
    // Blocks run unlocked: they may post, add or remove observers themselves.
    for (auto& o : matching)
        if (!o->removed) o->block(notification);
}
