/*
 * Runs the application from the command line to its exit, or passes the links to an instance that
 * already runs. InstanceChannel's lock decides between the two before the services are built. The
 * services are locals of main joined by references and callbacks; AppDelegate gets a factory for
 * the navigation controller, which also ties the controller to the model, the status item and the
 * menu. Locals are destroyed in reverse order, so a service is declared below what it borrows, and
 * the steps after exec() clear several pointers that run the other way.
 */
#include "app/InstanceChannel.h"
#include "app/MakerServices.h"
#include "app/model/KTAppModel.h"
#include "app/model/KTGroupShareAdapter.h"
#include "app/model/ModelFactories.h"
#include "app/ui/KTAppScreens.h"
#include "app/ui/KTSettingsWindowServices.h"
#include "app/ui/KTMenuCommands.h"
#include "app/ui/KTNavigationController.h"
#include "app/ui/QtStatusItem.h"
#include "app/ui/StatusItemMenuHost.h"
#include "app/ui/StatusItemView.h"
#include "blocker/BrowserBridge.h"
#include "blocker/ZKAppWebsiteBlocker.h"
#include "platform/desktop/AppearanceStyle.h"
#include "platform/desktop/DBusDesktopNotifier.h"
#include "platform/desktop/DBusWidgetCenter.h"
#include "platform/desktop/LibsecretStore.h"
#include "platform/desktop/MainWindow.h"
#include "platform/desktop/QtAlertPort.h"
#include "platform/desktop/QtApplicationPort.h"
#include "platform/desktop/QtAudioOutput.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/desktop/QtWorkspace.h"
#include "platform/desktop/SignalPipe.h"
#include "platform/desktop/X11RunningApplications.h"
#include "platform/desktop/XcbHotKeyBinder.h"
#include "platform/desktop/XdgAutostart.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRole.h"
#include "platform/foundation/RunningApplications.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/KTAudioPlayerAdapter.h"
#include "shell/KTWebsiteBlockerAdapter.h"
#include "shell/ShellUrl.h"
#include "sync/share/KTExtentionsSyncManager.h"
#include "sync/ZKAWSConfiguration.h"
#include "sync/ZKAWSStorage.h"
#include "sync/ZKUserTracker.h"
#include "tasks/StoredClasses.h"
#include "util/FreedHeapBound.h"

#include <QApplication>
#include <QSessionManager>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Answers --version and --help before anything connects to the window system, so that both work
// without a display; true when one was answered.
bool answeredInformation(int argc, char** argv) {
    // The first match wins: "--help --version" prints only the usage. Other arguments are left for
    // parseArguments.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("trellune-pro %s\n", TRELLUNE_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: trellune-pro [--autostart] [--version] [--help] [trellune-pro:///api?... | "
                        "widget-deeplink://...]\n");
            return true;
        }
    }
    return false;
}

// Names each file the application reads that its installation lacks.
void reportMissingResources(const std::string& soundsFolder) {
    const std::string resources = Bundle::main().resourcesPath();
    // The pairs hold references to the folder names, not copies, so both strings must outlive the
    // array.
    const std::pair<const std::string&, const char*> files[] = {
        {resources, "Info.plist"},
        {resources, "Settings.bundle/Root.inApp.plist"},
        {resources, "hotkeys.plist"},
        {resources, "strings/Localizable.strings"},
        {resources, "extension/manifest.json"},
        {resources, "extension/blocked.html"},
        {soundsFolder, "M4A.zip"},
        {soundsFolder, "clock-ticking-2.wav"},
        {soundsFolder, "clock-ticking-2-short.wav"},
        {soundsFolder, "kitchen_timer_bell_ring.wav"},
        {soundsFolder, "blocked.wav"},
    };
    for (const auto& [folder, name] : files) {
        // The error_code overload does not throw, so a file that cannot be examined is reported as
        // missing too. A report does not stop the start.
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder + "/" + name, error))
            std::fprintf(stderr, "trellune-pro: missing resource %s in %s\n", name, folder.c_str());
    }
}

AppDelegate::LaunchOptions parseArguments(int argc, char** argv) {
    AppDelegate::LaunchOptions options;
    // An unknown argument is reported and skipped: "--autostart foo" sets autostart and prints a
    // notice for foo. Links keep their order from the command line.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--autostart") == 0)
            options.autostart = true;
        else if (ShellUrl::isKnownLink(argv[i]))
            options.urls.emplace_back(argv[i]);
        else
            std::fprintf(stderr, "trellune-pro: ignoring the argument \"%s\"\n", argv[i]);
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    ProcessRole::set(ProcessRole::Kind::App);
    // Nothing here uses them, and their default would end the process without the quit's save.
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_IGN);
    if (answeredInformation(argc, argv)) return 0;
    boundFreedHeap();
    // Comes before the stored defaults and documents are first used further down.
    registerStoredClasses();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trellune-pro"));
    // Dialog and window titles show the product, not the executable.
    QApplication::setApplicationDisplayName(QStringLiteral("Trellune Pro"));
    // Ties the windows to the installed desktop entry, whose icon is this one.
    QGuiApplication::setDesktopFileName(QStringLiteral(TRELLUNE_APP_ID));
    QApplication::setWindowIcon(applicationIcon());
    // The application lives on in its status item, so closing the last window must not end exec().
    QApplication::setQuitOnLastWindowClosed(false);
    AppearanceStyle::install();
    // Parsed after QApplication is built, because its constructor takes Qt's own options out of
    // argc and argv; earlier, they would be reported here as ignored.
    const auto options = parseArguments(argc, argv);

    // Declared above the services because AppDelegate borrows it. The socket is open from listen()
    // on, but hand-overs are read only once an event loop runs. One that arrives during the start
    // waits until then, and is dropped if its sender's 4 seconds (5000 - 1000 ms) have passed.
    InstanceChannel channel;
    switch (channel.listen()) {
    case InstanceChannel::Listening::Listening:
        break;
    case InstanceChannel::Listening::AnotherInstance:
        // Without links this still sends one message, which the running instance takes as a
        // request to reopen, so a plain second start brings it up and ends with 0. Only the links
        // are passed on, not the autostart option.
        if (InstanceChannel::handOver(options.urls)) return 0;
        std::fprintf(stderr, "trellune-pro: the running instance did not answer at %s; nothing was handed over\n",
                     qPrintable(InstanceChannel::socketPath()));
        return 1;
    case InstanceChannel::Listening::Failed:
        std::fprintf(stderr, "trellune-pro: cannot start: %s\n", qPrintable(channel.problem()));
        return 1;
    }

    // Never destroyed: a worker thread still waiting on the network when main returns posts its
    // answer into it, and it drops that answer once closed, before the application is gone.
    static QtScheduler& scheduler = *new QtScheduler;
    Scheduler::setMain(&scheduler);
    // Its place sets the moment of closing: the destructor runs after those of the services
    // declared below, which may still use the scheduler, and before those of channel and
    // application.
    struct CloseAtReturn {
        QtScheduler& scheduler;
        ~CloseAtReturn() { scheduler.close(); }
    } closeAtReturn{scheduler};
    // From here each port is made as a local and then published as the shared one, ahead of the
    // model, screens and services that are built after it.
    QtAlertPort alerts;
    AlertPort::setShared(&alerts);
    QtUrlOpener urlOpener;
    UrlOpener::setShared(&urlOpener);
    QtReachabilityMonitor reachability;
    ReachabilityMonitor::setShared(&reachability);
    QtPasteboard pasteboard;
    Pasteboard::setShared(&pasteboard);
    DBusWidgetCenter widgetCenter;
    WidgetCenter::setShared(&widgetCenter);
    KTExtentionsSyncManager::load();
    KTGroupShareAdapter groupShare;

    // The controller's quit request needs the delegate, but the factory that sets it up is an
    // argument of the delegate's own constructor. The lambdas therefore capture this variable by
    // reference, and it is filled in right after the construction.
    AppDelegate* delegate = nullptr;
    KTAppModel model;
    KTApplicationContext::setShared(&model);
    KTAppScreens screens(model);
    DBusDesktopNotifier notifier;
    UserNotificationCenter notifications(notifier);
    QtStatusItem status(screens, UserDefaults::standard());
    setMainWindowSource([&status] { return status.attachmentWindow(); });
    // The window source refers to status. Declared after status, this guard is destroyed before it
    // and removes the source while status still exists.
    struct ForgetMainWindow {
        ~ForgetMainWindow() { setMainWindowSource(nullptr); }
    } forgetMainWindow;
    XdgAutostart autostart(QCoreApplication::applicationFilePath().toStdString());
    NullKeyValueStore keyValueStore;
    // The news centre, the about window and the newsletter sign-up, at the addresses the installation
    // names; the tracker reports to the account service once that is configured below.
    MakerServices neighbours(MakerServices::readSettings(), applicationIcon().pixmap(64).toImage(),
                             ZKUserTracker::instance());
    // These callbacks refer to neighbours, which is destroyed before screens and status, so
    // neither may call them once main's locals are being destroyed.
    screens.setAboutWindowFactory([&neighbours] { return neighbours.makeAboutWindow(); });
    status.setFirstOpening([&neighbours] { neighbours.offerSubscription(); });
    neighbours.setMainWindow([&status] { return status.attachmentWindow(); });
    QtAudioOutput audioOutput;
    const std::string soundsFolder = Bundle::mainSoundsFolder();
    reportMissingResources(soundsFolder);
    QtApplicationPort applicationPort(notifications, audioOutput, soundsFolder);
    KTAudioPlayer audioPlayer(audioOutput, scheduler,
                              {soundsFolder, KTAudioPlayer::soundsDirectoryPath(Paths::library())});
    KTAudioPlayerAdapter audioPort(audioPlayer);
    // AppDelegate receives only a reference to the binder, so this pointer must keep it alive
    // until main returns.
    const auto shortcuts = XcbHotKeyBinder::make(UserDefaults::standard());
    StatusItemMenuHost menuHost(status);
    // Empty until the controller factory runs. It is kept here rather than inside the factory so
    // that the sync shortcut can reach it and the shutdown can destroy it at a chosen moment.
    std::unique_ptr<KTMenuCommands> menu;

    // The browsers start our host beside this executable for our extension.
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // Each start passes the folder this executable runs from. Failures are printed and the start
    // goes on.
    for (const ZKError& error : NativeHost::installManifests(
             Paths::configHome(),
             (executableFolder + QStringLiteral("/trellune-blocker-host")).toStdString()))
        std::fprintf(stderr, "trellune-pro: %s\n", error.message.c_str());
    X11RunningApplications runningApplications;
    NativeHostBridge browserBridge(Paths::runtime());
    const QString extensionFolder =
        QString::fromStdString(Bundle::main().pathForResource("extension").value_or(std::string()));
    ZKAppWebsiteBlocker blocker({UserDefaults::standard(), scheduler, runningApplications, notifier,
                                 audioOutput, browserBridge, soundsFolder + "/blocked.wav",
                                 QCoreApplication::applicationFilePath().toStdString(),
                                 QUrl::fromLocalFile(extensionFolder).toString().toStdString()});
    ZKAppWebsiteBlocker::setShared(&blocker);
    KTWebsiteBlockerAdapter blockerPort(blocker);
    // The account service the installation names; without a readable configuration the data stays local.
    std::shared_ptr<ZKAWSStorage> account;
    // account stays null when the file is absent or gives no configuration, and the model
    // factories are then handed that null pointer. A read error is printed but does not stop the
    // start.
    if (const auto path = Bundle::main().pathForResource("account.plist")) {
        ZKAWSConfigurationReadResult read = readZKAWSConfiguration(*path);
        if (read.configuration)
            account = ZKAWSStorage::create(std::move(*read.configuration), std::make_shared<LibsecretStore>());
        else if (read.error)
            std::fprintf(stderr, "trellune-pro: %s\n", read.error->message.c_str());
    }
    // The factory captures main's locals by reference and runs when the delegate asks for the
    // controller, so whatever it names has to be declared above and stay alive as long as the
    // delegate.
    AppDelegate appDelegate(
        {status, channel, autostart, keyValueStore, applicationPort, groupShare, neighbours, *shortcuts},
        [&] {
            auto controller = std::make_shared<KTNavigationController>(
                screens, notifications,
                makeModelFactories(Paths::documents(), UserDefaults::standard(), account, &keyValueStore),
                KTRootController::Services{audioPort, blockerPort, groupShare, neighbours, applicationPort});
            controller->setNavigationDataSource(&status);
            controller->setNavigationDelegate(&status);
            model.setController(controller);
            controller->setQuitRequest([&delegate] { delegate->requestQuit(AppDelegate::QuitRequest::Ask); });
            // status gets a plain pointer that does not keep the controller alive, which is why it
            // is cleared after exec().
            status.setNavigationController(controller.get());
            menu = std::make_unique<KTMenuCommands>(*controller, menuHost);
            return controller;
        });
    // Must be set before a quit request can come from the controller, whose callback uses the
    // pointer without a check.
    delegate = &appDelegate;
    // The controller is looked up at each call instead of being captured, as it need not exist yet
    // when this object is built.
    KTSettingsWindowServices settingsServices(
        [&appDelegate]() -> KTRootController& { return appDelegate.navigationController(); }, audioPort);
    screens.setSettingsServices(&settingsServices);
    appDelegate.setSyncShortcut([&menu] {
        // The shortcut can be set before the factory has made the menu; until then it does
        // nothing.
        if (menu) menu->syncShortcut();
    });

    // SIGTERM, a closed terminal (SIGHUP) and the session's end must not wait for the user; Ctrl+C
    // asks like the tray's Quit. SIGQUIT keeps its core dump: nothing can be saved safely from it.
    SignalPipe signalPipe({SIGTERM, SIGHUP, SIGINT}, [&appDelegate](int number) {
        appDelegate.requestQuit(number == SIGINT ? AppDelegate::QuitRequest::Ask
                                                 : AppDelegate::QuitRequest::LeaveTimerRunning);
    });
    // The session manager is left unused: the handler neither cancels nor delays the session's
    // end, and only requests the quit that does not ask.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&appDelegate](QSessionManager&) {
                         appDelegate.requestQuit(AppDelegate::QuitRequest::LeaveTimerRunning);
                     });
    QObject::connect(
        &application, &QGuiApplication::applicationStateChanged, &application,
        [&appDelegate](Qt::ApplicationState state) {
            // Every state but active counts as resigning, so a change from inactive to hidden runs
            // the second branch again. The delegate is called before the notification is posted,
            // so that observers find it already up to date.
            if (state == Qt::ApplicationActive) {
                appDelegate.applicationWillBecomeActive();
                appDelegate.applicationDidBecomeActive();
                NotificationCenter::defaultCenter().post(AppDelegate::kDidBecomeActiveNotification);
            } else {
                appDelegate.applicationWillResignActive();
                NotificationCenter::defaultCenter().post(AppDelegate::kDidResignActiveNotification);
            }
        });

    appDelegate.applicationWillFinishLaunching();
    // The links of this start go to the delegate here; those of later starts come through channel.
    appDelegate.applicationDidFinishLaunching(options);
    const int result = QApplication::exec();
    // Runs after the event loop has ended but while the services still exist. finishWrites follows
    // it, so that writes begun during the termination are included.
    appDelegate.applicationWillTerminate();
    KTExtentionsSyncManager::finishWrites();
    // settingsServices is declared after screens and so destroyed before it; screens must not keep
    // the pointer.
    screens.setSettingsServices(nullptr);
    // The menu refers to the controller. Left to the end of main it would outlive appDelegate,
    // which is declared after it, so it goes now, while the controller can still be reached.
    menu.reset();
    status.setNavigationController(nullptr);
    // These shared pointers lead to locals of main. They are cleared while those objects all still
    // exist, so that code running during the destruction finds null instead of a destroyed port.
    // The scheduler is not among them, as it is never destroyed.
    AlertPort::setShared(nullptr);
    KTApplicationContext::setShared(nullptr);
    UrlOpener::setShared(nullptr);
    ReachabilityMonitor::setShared(nullptr);
    Pasteboard::setShared(nullptr);
    WidgetCenter::setShared(nullptr);
    return result;
}
