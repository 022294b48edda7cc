#pragma once

#include "platform/foundation/ShellPorts.h"
#include "shell/KTShellServices.h"
#include "shell/KTSyncStorage.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Recording fakes of the shell's ports and neighbours. Each appends what it is asked to one
// journal shared by all of them ("status.install", "share.now", ...), so a test sees the order
// across fakes.
using ShellJournal = std::vector<std::string>;

class RecordingStatusPresenter : public StatusPresenter {
  public:
    explicit RecordingStatusPresenter(ShellJournal& journal) : journal_(journal) {}
    void install() override { journal_.push_back("status.install"); }
    void remove() override { journal_.push_back("status.remove"); }
    void showWindow() override {
        journal_.push_back("status.showWindow");
        windowShown = true;
    }
    void hideWindow() override {
        journal_.push_back("status.hideWindow");
        windowShown = false;
    }
    void endEditing() override { journal_.push_back("status.endEditing"); }
    bool appIsActive() override { return windowShown; }
    bool mainWindowHasKeyboard() override { return keyboardInWindow; }
    void setClickHandler(std::function<void()> handler) override { clickHandler_ = std::move(handler); }
    // A click on the item as the user makes it: the handler, then the window opens or closes.
    void click() {
        if (clickHandler_) clickHandler_();
        windowShown = !windowShown;
    }

    bool windowShown = false;
    bool keyboardInWindow = false; // the main window holds the keyboard, shown or not

  private:
    ShellJournal& journal_;
    std::function<void()> clickHandler_;
};

class FakeDeepLinkEntry : public DeepLinkEntry {
  public:
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void setReopenHandler(std::function<void()> handler) override { reopen_ = std::move(handler); }
    // Hands a URL in as if another process had sent it; false when no handler is set.
    bool deliver(const std::string& url);
    // A later start without links, as another process would send it; false when no handler is set.
    bool reopen();

  private:
    Handler handler_;
    std::function<void()> reopen_;
};

// Remembers the state; a change fails while `failing` is set.
class FakeAutostart : public Autostart {
  public:
    explicit FakeAutostart(ShellJournal& journal) : journal_(journal) {}
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value) override;

    bool enabled = false;
    bool failing = false;

  private:
    ShellJournal& journal_;
};

// Holds its values in `values`; `change` reports a change from outside to the observer.
class FakeKeyValueStore : public KeyValueStore {
  public:
    explicit FakeKeyValueStore(ShellJournal& journal) : journal_(journal) {}
    void observeExternalChanges(std::function<void(const Change&)> handler) override;
    std::optional<std::string> stringForKey(const std::string& key) const override;
    void setString(const std::string& key, const std::string& value) override { values[key] = value; }
    void synchronize() override {}
    bool isObserved() const { return static_cast<bool>(handler_); }
    void change(const Change& change) const;

    std::map<std::string, std::string> values;

  private:
    ShellJournal& journal_;
    std::function<void(const Change&)> handler_;
};

// Records bindings as "bind <key>" / "unbind <key>"; `press` runs a bound key's action.
class FakeShortcutBinder : public GlobalShortcutBinder {
  public:
    explicit FakeShortcutBinder(ShellJournal& journal) : journal_(journal) {}
    void bind(const std::string& defaultsKey, std::function<void()> action) override;
    void unbind(const std::string& defaultsKey) override;
    // False when the key is not bound.
    bool press(const std::string& defaultsKey);

  private:
    ShellJournal& journal_;
    std::map<std::string, std::function<void()>> bound_;
};

class FakeApplication : public ApplicationPort {
  public:
    explicit FakeApplication(ShellJournal& journal) : journal_(journal) {}
    void activate() override { ++activations; }
    void terminate() override {
        journal_.push_back("app.terminate");
        ++terminations;
    }
    void openExternalUrl(const std::string& url) override { openedUrls.push_back(url); }
    void removeScheduledNotifications() override { journal_.push_back("app.removeNotifications"); }
    void removeDeliveredNotifications() override { journal_.push_back("app.removeDelivered"); }
    void playSystemSound(const std::string& name, double volume) override {
        journal_.push_back("app.sound " + name + " " + std::to_string(volume).substr(0, 4));
    }

    int activations = 0;
    int terminations = 0;
    std::vector<std::string> openedUrls;

  private:
    ShellJournal& journal_;
};

class FakeWidgetReload : public KTWidgetReloadPort {
  public:
    explicit FakeWidgetReload(ShellJournal& journal) : journal_(journal) {}
    void reloadAllWidgets() override;
    std::optional<double> latestReloadInit() const override { return latest; }

    std::optional<double> latest;

  private:
    ShellJournal& journal_;
};

class FakeMakerServices : public KTMakerServicesPort {
  public:
    explicit FakeMakerServices(ShellJournal& journal) : journal_(journal) {}
    void offerToRateAtPoint(int) override {
        ++rateOffers;
        if (whileRatePromptIsUp) whileRatePromptIsUp();
    }
    void configureRatePrompt() override { journal_.push_back("rate.configure"); }
    void trackPublicInfo() override { journal_.push_back("tracker.publicInfo"); }
    void configureNewsCenter() override { journal_.push_back("news.configure"); }
    void checkNewsUpdates() override { journal_.push_back("news.check"); }
    bool tryOpenNewsCenterWithNotification(const Value&) override { return takesNotifications; }

    int rateOffers = 0;
    // Runs as the prompt would be up: an offer is modal.
    std::function<void()> whileRatePromptIsUp;
    bool takesNotifications = false;

  private:
    ShellJournal& journal_;
};

class FakeAudioPlayer : public KTAudioPlayerPort {
  public:
    bool isChronometrActive() const override { return ticking; }
    void play() override {
        ticking = true;
        ++plays;
    }
    void stop() override {
        ticking = false;
        ++stops;
    }
    void setChronometerVolume(double volume) override { chronometerVolume = volume; }
    void setSoundsVolume(double volume) override { soundsVolume = volume; }
    void setFrequency(double seconds) override { frequency = seconds; }
    void playSoundAtIndex(std::uint64_t index) override { sounds.push_back(index); }

    bool ticking = false;
    int plays = 0, stops = 0;
    double chronometerVolume = -1;
    double soundsVolume = -1;
    double frequency = -1;
    std::vector<std::uint64_t> sounds;
};

class FakeBlocker : public KTWebsiteBlockerPort {
  public:
    void setBlockingEnabled(bool enabled) override { calls.push_back(enabled); }
    std::vector<bool> calls;
};

class FakeGroupShare : public KTGroupSharePort {
  public:
    explicit FakeGroupShare(ShellJournal& journal) : journal_(journal) {}
    void syncLocalDataStorage(const std::shared_ptr<ZKTreeItem>&) override { journal_.push_back("share"); }
    void syncLocalDataStorageNow(const std::shared_ptr<ZKTreeItem>&) override {
        journal_.push_back("share.now");
    }
    void dataLoadedFromServer(const std::shared_ptr<ZKTreeItem>&) override {
        journal_.push_back("share.loadedFromServer");
    }

  private:
    ShellJournal& journal_;
};

// A sync storage that records the requests; the test ends syncs and reports updates by hand.
class FakeSyncStorage : public KTSyncStorage {
  public:
    explicit FakeSyncStorage(ShellJournal& journal) : journal_(journal) {}
    void setDelegate(KTSyncStorageDelegate* delegate) override { delegate_ = delegate; }
    void setDataSource(KTSyncStorageDataSource* dataSource) override;
    bool isLogin() const override { return loggedIn; }
    bool didLoadFromLocalStorage() const override { return loaded_; }
    void loadFromSandbox() override { journal_.push_back("storage.loadFromSandbox"); }
    void synchronize() override { journal_.push_back("storage.synchronize"); }
    void synchronizeNow() override { journal_.push_back("storage.synchronizeNow"); }
    void finishWrites(double transferSeconds) override { finishedWithTransferSeconds = transferSeconds; }

    KTSyncStorageDelegate* delegate() const { return delegate_; }
    KTSyncStorageDataSource* dataSource() const { return dataSource_; }
    void reportUpdate();
    void finishSync();
    void failSync();

    bool loggedIn = false;
    std::optional<double> finishedWithTransferSeconds;

  private:
    ShellJournal& journal_;
    KTSyncStorageDelegate* delegate_ = nullptr;
    KTSyncStorageDataSource* dataSource_ = nullptr;
    bool loaded_ = false;
};

// The shell's neighbours as fakes sharing one journal; a test fixture derives from it.
struct ShellNeighbourFakes {
    ShellJournal journal;
    FakeAudioPlayer audio;
    FakeBlocker blocker;
    FakeGroupShare share{journal};
    FakeMakerServices maker{journal};
    FakeApplication application{journal};
};
