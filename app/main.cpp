#include "AppDelegate.h"
#include "BrowserBridge.h"
#include "Bundle.h"
#include "DBusDesktopNotifier.h"
#include "InstanceChannel.h"
#include "InterimModel.h"
#include "KTAppModel.h"
#include "KTAppScreens.h"
#include "KTAudioPlayerAdapter.h"
#include "KTNavigationController.h"
#include "KTWebsiteBlockerAdapter.h"
#include "ModelFactories.h"
#include "Paths.h"
#include "QtAlertPort.h"
#include "QtApplicationPort.h"
#include "QtAudioOutput.h"
#include "QtPasteboard.h"
#include "QtScheduler.h"
#include "QtStatusItem.h"
#include "QtWorkspace.h"
#include "RunningApplications.h"
#include "ShellUrl.h"
#include "SignalPipe.h"
#include "UserDefaults.h"
#include "XdgAutostart.h"
#include "ZKAppWebsiteBlocker.h"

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
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trellune-pro"));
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
    QtApplicationPort applicationPort(notifications);
    InterimNeighbours neighbours;
    QtAudioOutput audioOutput;
    // An installed tree carries the generated sounds among its resources; a build tree beside them.
    const bool bundledSounds = Bundle::main().pathForResource("M4A.zip").has_value();
    const std::string soundsFolder = bundledSounds ? Bundle::main().resourcesPath() : TRELLUNE_SOUNDS_DIR;
    KTAudioPlayer audioPlayer(audioOutput, scheduler,
                              {soundsFolder, KTAudioPlayer::soundsDirectoryPath(Paths::library())});
    KTAudioPlayerAdapter audioPort(audioPlayer);

    // The browsers start our host beside this executable for our extension.
    const QString executableFolder = QCoreApplication::applicationDirPath();
    for (const ZKError& error : NativeHost::installManifests(
             Paths::configHome(),
             (executableFolder + QStringLiteral("/trellune-blocker-host")).toStdString()))
        std::fprintf(stderr, "trellune-pro: %s\n", error.message.c_str());
    NullRunningApplications runningApplications(
        Bundle::main().localizedString("Hiding applications is not available on this desktop"));
    NativeHostBridge browserBridge(Paths::runtime());
    const QString extensionFolder =
        QString::fromStdString(Bundle::main().pathForResource("extension").value_or(std::string()));
    ZKAppWebsiteBlocker blocker({UserDefaults::standard(), scheduler, runningApplications, notifier,
                                 audioOutput, browserBridge, soundsFolder + "/blocked.wav",
                                 QCoreApplication::applicationFilePath().toStdString(),
                                 QUrl::fromLocalFile(extensionFolder).toString().toStdString()});
    ZKAppWebsiteBlocker::setShared(&blocker);
    KTWebsiteBlockerAdapter blockerPort(blocker);
    AppDelegate appDelegate(
        {status, channel, autostart, keyValueStore, applicationPort, neighbours, neighbours}, [&] {
            auto controller = std::make_shared<KTNavigationController>(
                screens, notifications, makeModelFactories(Paths::documents(), UserDefaults::standard()),
                KTRootController::Services{audioPort, blockerPort, neighbours, neighbours, applicationPort});
            controller->setNavigationDataSource(&status);
            controller->setNavigationDelegate(&status);
            model.setController(controller);
            controller->setQuitRequest([&delegate] { delegate->requestQuit(AppDelegate::QuitRequest::Ask); });
            status.setNavigationController(controller.get());
            return controller;
        });
    delegate = &appDelegate;

    // SIGTERM and the session's end must not wait for the user; Ctrl+C asks like the tray's Quit.
    SignalPipe signalPipe({SIGTERM, SIGINT}, [&appDelegate](int number) {
        appDelegate.requestQuit(number == SIGTERM ? AppDelegate::QuitRequest::LeaveTimerRunning
                                                  : AppDelegate::QuitRequest::Ask);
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
    status.setNavigationController(nullptr);
    AlertPort::setShared(nullptr);
    KTApplicationContext::setShared(nullptr);
    UrlOpener::setShared(nullptr);
    ReachabilityMonitor::setShared(nullptr);
    Pasteboard::setShared(nullptr);
    return result;
}
