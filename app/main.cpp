#include "app/InstanceChannel.h"
#include "app/InterimModel.h"
#include "app/model/KTAppModel.h"
#include "app/model/ModelFactories.h"
#include "app/ui/KTAppScreens.h"
#include "app/ui/KTSettingsWindowServices.h"
#include "app/ui/KTMenuCommands.h"
#include "app/ui/KTNavigationController.h"
#include "app/ui/QtStatusItem.h"
#include "app/ui/StatusItemMenuHost.h"
#include "blocker/BrowserBridge.h"
#include "blocker/ZKAppWebsiteBlocker.h"
#include "platform/desktop/DBusDesktopNotifier.h"
#include "platform/desktop/LibsecretStore.h"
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
#include "platform/foundation/RunningApplications.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/KTAudioPlayerAdapter.h"
#include "shell/KTWebsiteBlockerAdapter.h"
#include "shell/ShellUrl.h"
#include "sync/ZKAWSConfiguration.h"
#include "sync/ZKAWSStorage.h"
#include "tasks/StoredClasses.h"

#include <QApplication>
#include <QSessionManager>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

AppDelegate::LaunchOptions parseArguments(int argc, char** argv) {
    AppDelegate::LaunchOptions options;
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
    // Nothing here uses them, and their default would end the process without the quit's save.
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_IGN);
    registerStoredClasses();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trellune-pro"));
    // Dialog and window titles show the product, not the executable.
    QApplication::setApplicationDisplayName(QStringLiteral("Trellune Pro"));
    QApplication::setQuitOnLastWindowClosed(false);
    const auto options = parseArguments(argc, argv);

    InstanceChannel channel;
    if (!channel.listen()) {
        if (InstanceChannel::handOver(options.urls)) return 0;
        const QString path = InstanceChannel::socketPath();
        std::fprintf(stderr, "trellune-pro: cannot open %s\n",
                     path.isEmpty() ? "a private runtime folder ($XDG_RUNTIME_DIR)" : qPrintable(path));
        return 1;
    }

    QtScheduler scheduler;
    Scheduler::setMain(&scheduler);
    QtAlertPort alerts;
    AlertPort::setShared(&alerts);
    QtUrlOpener urlOpener;
    UrlOpener::setShared(&urlOpener);
    QtReachabilityMonitor reachability;
    ReachabilityMonitor::setShared(&reachability);
    QtPasteboard pasteboard;
    Pasteboard::setShared(&pasteboard);

    AppDelegate* delegate = nullptr;
    KTAppModel model;
    KTApplicationContext::setShared(&model);
    KTAppScreens screens(model);
    DBusDesktopNotifier notifier;
    UserNotificationCenter notifications(notifier);
    QtStatusItem status(screens, UserDefaults::standard());
    XdgAutostart autostart(QCoreApplication::applicationFilePath().toStdString());
    NullKeyValueStore keyValueStore;
    InterimNeighbours neighbours;
    QtAudioOutput audioOutput;
    // An installed tree carries the generated sounds among its resources; a build tree beside them.
    const bool bundledSounds = Bundle::main().pathForResource("M4A.zip").has_value();
    const std::string soundsFolder = bundledSounds ? Bundle::main().resourcesPath() : TRELLUNE_SOUNDS_DIR;
    QtApplicationPort applicationPort(notifications, audioOutput, soundsFolder);
    KTAudioPlayer audioPlayer(audioOutput, scheduler,
                              {soundsFolder, KTAudioPlayer::soundsDirectoryPath(Paths::library())});
    KTAudioPlayerAdapter audioPort(audioPlayer);
    const auto shortcuts = XcbHotKeyBinder::make(UserDefaults::standard());
    StatusItemMenuHost menuHost(status);
    std::unique_ptr<KTMenuCommands> menu;

    // The browsers start our host beside this executable for our extension.
    const QString executableFolder = QCoreApplication::applicationDirPath();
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
    if (const auto path = Bundle::main().pathForResource("account.plist")) {
        ZKAWSConfigurationReadResult read = readZKAWSConfiguration(*path);
        if (read.configuration)
            account = ZKAWSStorage::create(std::move(*read.configuration), std::make_shared<LibsecretStore>());
        else if (read.error)
            std::fprintf(stderr, "trellune-pro: %s\n", read.error->message.c_str());
    }
    AppDelegate appDelegate(
        {status, channel, autostart, keyValueStore, applicationPort, neighbours, neighbours, *shortcuts},
        [&] {
            auto controller = std::make_shared<KTNavigationController>(
                screens, notifications, makeModelFactories(Paths::documents(), UserDefaults::standard(), account, &keyValueStore),
                KTRootController::Services{audioPort, blockerPort, neighbours, neighbours, applicationPort});
            controller->setNavigationDataSource(&status);
            controller->setNavigationDelegate(&status);
            model.setController(controller);
            controller->setQuitRequest([&delegate] { delegate->requestQuit(AppDelegate::QuitRequest::Ask); });
            status.setNavigationController(controller.get());
            menu = std::make_unique<KTMenuCommands>(*controller, menuHost);
            return controller;
        });
    delegate = &appDelegate;
    KTSettingsWindowServices settingsServices(
        [&appDelegate]() -> KTRootController& { return appDelegate.navigationController(); }, audioPort);
    screens.setSettingsServices(&settingsServices);
    appDelegate.setSyncShortcut([&menu] {
        if (menu) menu->syncShortcut();
    });

    // SIGTERM, a closed terminal (SIGHUP) and the session's end must not wait for the user; Ctrl+C
    // asks like the tray's Quit. SIGQUIT keeps its core dump: nothing can be saved safely from it.
    SignalPipe signalPipe({SIGTERM, SIGHUP, SIGINT}, [&appDelegate](int number) {
        appDelegate.requestQuit(number == SIGINT ? AppDelegate::QuitRequest::Ask
                                                 : AppDelegate::QuitRequest::LeaveTimerRunning);
    });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&appDelegate](QSessionManager&) {
                         appDelegate.requestQuit(AppDelegate::QuitRequest::LeaveTimerRunning);
                     });
    QObject::connect(
        &application, &QGuiApplication::applicationStateChanged, &application,
        [&appDelegate](Qt::ApplicationState state) {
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
    appDelegate.applicationDidFinishLaunching(options);
    const int result = QApplication::exec();
    appDelegate.applicationWillTerminate();
    screens.setSettingsServices(nullptr);
    menu.reset();
    status.setNavigationController(nullptr);
    AlertPort::setShared(nullptr);
    KTApplicationContext::setShared(nullptr);
    UrlOpener::setShared(nullptr);
    ReachabilityMonitor::setShared(nullptr);
    Pasteboard::setShared(nullptr);
    return result;
}
