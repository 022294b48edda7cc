#pragma once

#include <optional>
#include <string>

class ZKNewsCenter;

enum class NewsAppearance { Light, Dark };

// The "News & Offers" window, as the news centre opens it. The window tells the centre when it has
// loaded and when it closes (setIsNewsCenterVisible).
class ZKNewsWindowPort {
  public:
    virtual ~ZKNewsWindowPort() = default;
    // Makes a new window, centred on the screen of the active window, with that appearance (none:
    // the system's), shows it and makes it key.
    virtual void openNewsWindow(ZKNewsCenter& center, std::optional<NewsAppearance> appearance) = 0;
};

// Delivers the one system notification of a reply. The text is data: a port whose desktop reads
// markup escapes it. Activating the notification comes back through
// ZKNewsCenter::tryOpenNewsCenterWithNotification with its identifier.
class ZKNewsNotificationPort {
  public:
    virtual ~ZKNewsNotificationPort() = default;
    virtual void deliverNotification(const std::string& identifier, const std::string& title,
                                     const std::string& informativeText) = 0;
};

// Listeners of the news centre, held without ownership: each removes itself before it goes.
class ZKNewsCenterDelegate {
  public:
    virtual ~ZKNewsCenterDelegate() = default;
    // A forced check started while the window is visible.
    virtual void newsCenterDidBeginLoading(ZKNewsCenter&) {}
    // The news list merged a reply or changed.
    virtual void newsCenterDidLoadData(ZKNewsCenter&) {}
    // A check failed (no reply came or it was refused): whatever waits for it may stop waiting.
    virtual void newsCenterDidFailLoading(ZKNewsCenter&) {}
    // The badge state was set (also to the value it had).
    virtual void newsCenterDidChangeNeedShowBadgeState(ZKNewsCenter&, bool) {}
    // The window is about to open from that source ("Badge", "Push", "About").
    virtual void willOpenNewsWindowFrom(const std::string&) {}
    // The appearance for the news window; asked only when respondsToNewsCenterAppeerance().
    virtual bool respondsToNewsCenterAppeerance() const { return false; }
    virtual std::optional<NewsAppearance> newsCenterAppeerance(ZKNewsCenter&) { return std::nullopt; }
};
