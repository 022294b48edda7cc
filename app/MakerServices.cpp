/*
 * Builds the maker services, joins them by callbacks and forwards the shell's calls to them. The
 * constructor gives the settings to the news centre and to ZKOmbrelyn, from which the list of
 * other applications reads them later. subscribe and offerSubscription meet in askForSubscription,
 * which first checks that the tracker has a server. The member order in the header matters: a
 * service that is handed a pointer to another member is declared below it.
 */
#include "app/MakerServices.h"

#include "app/model/LocalOnlyServerSide.h"
#include "platform/foundation/AlertPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "services/ZKAppStoreLinksManager.h"
#include "services/ZKOmbrelyn.h"
#include "services/ui/ZKAboutWindowController.h"
#include "sync/ZKUserTracker.h"

#include <cstring>

namespace {

// The build date's year ("Dec 15 2026" → "2026").
QString buildYear() {
    const char* date = __DATE__;
    // __DATE__ pads a day below 10 with a second space ("Dec  5 2026"), so the search runs from
    // the end, where the last space stands before the year in both forms.
    const char* year = std::strrchr(date, ' ');
    return QString::fromLatin1(year ? year + 1 : date);
}

// Only the settings are copied into the centre's dependencies. The suite, window and notifications
// go in as pointers and must outlive the centre.
ZKNewsCenter::Dependencies newsDependencies(ZKServicesSettings settings, UserDefaults& suite,
                                            ZKNewsWindowPort& window, ZKNewsNotificationPort& notifications) {
    ZKNewsCenter::Dependencies dependencies;
    dependencies.settings = std::move(settings);
    dependencies.bundleID = Bundle::main().bundleIdentifier();
    dependencies.standard = &UserDefaults::standard();
    dependencies.suite = &suite;
    dependencies.window = &window;
    dependencies.notifications = &notifications;
    return dependencies;
}

} // namespace

// The callbacks are for later: notifier_ gets one that uses newsCenter_, which is built after it,
// so it must not be called before the constructor is through. The settings are moved away only in
// the body, once newsCenter_ has its copy.
MakerServices::MakerServices(ZKServicesSettings settings, const QImage& appIcon, ZKUserTracker& tracker)
    : tracker_(tracker), random_(std::random_device{}()),
      rate_(ZKRate::Environment{&UserDefaults::standard(), Bundle::main().appName(), Bundle::main().versionString(),
                                [this] { return std::uint32_t(random_()); }, &ratePrompt_}),
      subscription_(ZKSubscription::Environment{&UserDefaults::standard(), &subscriptionWindow_,
                                                [this](const std::string& name, const std::string& email) {
                                                    tracker_.subscribeUserWithNameAndEmail(name, email);
                                                }}),
      suite_(Paths::suiteDefaultsFile(ZKNewsCenter::kSuiteName)),
      newsWindow_(ZKNewsWindowController::Options{appIcon, [this] { subscribe(); }}),
      notifier_([this](const std::string& identifier) { newsCenter_.tryOpenNewsCenterWithNotification(identifier); }),
      newsCenter_(newsDependencies(settings, suite_, newsWindow_, notifier_)) {
    ZKOmbrelyn::setSettings(std::move(settings));
    ZKNewsCenter::setInstance(&newsCenter_);
}

MakerServices::~MakerServices() {
    // An open news window leaves the centre as it closes, so it goes first.
    delete newsWindow_.window();
    // Other code no longer finds the centre while its saves finish. The wait comes before suite_
    // and the other members are destroyed.
    ZKNewsCenter::setInstance(nullptr);
    newsCenter_.waitForSaves();
}

ZKServicesSettings MakerServices::readSettings() {
    const auto path = Bundle::main().pathForResource("account.plist");
    return path ? ZKServicesSettings::read(*path) : ZKServicesSettings{};
}

void MakerServices::offerToRateAtPoint(int point) {
    // The target is unsigned, so a negative point would wrap to a huge one.
    rate_.offerToRateAtPoint(std::uint64_t(point));
}

void MakerServices::configureRatePrompt() {
    rate_.setAskForNewVersions(true);
    rate_.setDaysUntilPrompt(1);
    rate_.setRemindPeriod(18);
    rate_.setPointsCount(1);
    rate_.setAppName("Trellune");
    rate_.setForceAquaAppearance(false);
    rate_.setAppStoreID(ZKAppStoreLinksManager::currentAppAppStoreID().value_or(""));
}

void MakerServices::trackPublicInfo() {
    tracker_.trackPublicInfo();
}

void MakerServices::configureNewsCenter() {
    newsCenter_.setForceAquaAppearance(false);
    newsCenter_.setNumberTimesForStartLoadingNews(3);
    newsCenter_.configurate(true);
}

void MakerServices::checkNewsUpdates() {
    newsCenter_.checkNewsUpdates();
}

bool MakerServices::tryOpenNewsCenterWithNotification(const Value& userInfo) {
    // Without a text identifier the answer is false and the news centre is not asked. The callback
    // of notifier_ does not pass here; it calls the centre directly.
    const Value& identifier = userInfo["identifier"];
    return identifier.isText() && newsCenter_.tryOpenNewsCenterWithNotification(identifier.text());
}

QWidget* MakerServices::makeAboutWindow() {
    const Bundle& bundle = Bundle::main();
    ZKAboutWindowController::Options options;
    options.appName = QString::fromStdString(bundle.appName());
    options.version = QString::fromStdString(bundle.versionString());
    options.copyright = QStringLiteral("\u00A9 %1 Ombrelyn").arg(buildYear());
    options.rate = &rate_;
    options.newsCenter = &newsCenter_;
    // The window gets pointers into this object and must not use them once it is gone. The list
    // stays put, as apps() makes apps_ once and never replaces it.
    options.apps = &apps().list();
    options.bannersFolder = apps().bannersFolder();
    auto* window = new ZKAboutWindowController(std::move(options));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void MakerServices::subscribe() {
    askForSubscription(false);
}

void MakerServices::offerSubscription() {
    askForSubscription(true);
}

void MakerServices::askForSubscription(bool check) {
    // A sign-up that reaches no service would still be recorded as done. The user who asked is
    // told why nothing opens; the offer made unasked just does not come.
    if (tracker_.hasServer())
        subscription_.askWithCheck(check);
    else if (!check)
        showAlert(Bundle::main().localizedString(LocalOnlyServerSide::kNoServiceMessage));
}

const ZKAdvertisingAppsLoader& MakerServices::apps() {
    // Made on first use, when the constructor has already stored what ZKOmbrelyn::settings()
    // returns. The random picker's bounds are inclusive, hence count - 1: 5 entries give 0 to 4.
    // It needs a count of at least 1, since 0 - 1 wraps to the largest size_t.
    if (!apps_) {
        const Bundle& bundle = Bundle::main();
        apps_ = std::make_unique<ZKAdvertisingAppsLoader>(ZKAdvertisingAppsLoader::Environment{
            Paths::caches(), bundle.pathForResource("AdvertisingPackage.zip").value_or(""), ZKOmbrelyn::settings(),
            &UserDefaults::standard(), bundle.bundleIdentifier(),
            [this](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }});
    }
    return *apps_;
}
