#pragma once

#include <functional>
#include <optional>
#include <string>

class UserDefaults;
class ZKSubscription;

// The sign-up window: the form, or the already-subscribed note. It runs application-modally and
// returns once closed; its buttons call subscribeNameEmail (after validateEmail) and
// cancelSubscription, which closes it through closeSubscriptionWindow.
class ZKSubscriptionWindowPort {
  public:
    virtual ~ZKSubscriptionWindowPort() = default;
    virtual void runSubscriptionWindow(ZKSubscription& subscription, bool alreadySubscribed) = 0;
    virtual void closeSubscriptionWindow() = 0;
};

// The newsletter sign-up. Standard defaults "WAS" (offered once) and "SS" (signed up). The sign-up
// itself goes to the usage tracker's queue through `signUp`. Main thread.
class ZKSubscription {
  public:
    struct Environment {
        UserDefaults* defaults = nullptr; // required
        ZKSubscriptionWindowPort* window = nullptr;
        // Queues the sign-up report with the usage tracker.
        std::function<void(const std::string& name, const std::string& email)> signUp;
    };

    explicit ZKSubscription(Environment environment);

    // With the check only the first offer shows; without it the user is told when offline. True
    // when a window was shown (after it closed). An ask while the window is up answers false and
    // writes nothing.
    bool askWithCheck(bool check);
    bool needToOfferSubscription() const;
    bool alreadySubscribed() const;

    // Whole text [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,6}.
    static bool validateEmail(const std::string& email);
    // Nothing when either is none (an empty text is not none): else hands both to the tracker,
    // closes the window and records the sign-up.
    void subscribeNameEmail(const std::optional<std::string>& name, const std::optional<std::string>& email);
    void cancelSubscription();

    // The user's full name from the system's account data (the first field of GECOS); empty when
    // there is none.
    static std::string systemFullName();

  private:
    Environment environment_;
    UserDefaults& defaults_;
    bool asking_ = false;
};
