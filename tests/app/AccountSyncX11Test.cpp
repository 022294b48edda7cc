// A user signs up, logs out and logs in again on the settings window, with real keys and clicks on
// a private X server, against the account service, the identity service and the object store on
// 127.0.0.1; the real sync engine keeps its files in the test's TRELLUNE_HOME.
#include "app/ui/KTAccountScreens.h"
#include "app/ui/KTSettingsViewController.h"
#include "app/ui/KTSettingsWindowController.h"
#include "controls/ZKSyncControl.h"
#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "platform/desktop/QtScheduler.h"
#include "settings/KTAppSettings.h"
#include "sync/KTTreeItemNetworkStorage.h"
#include "sync/ZKAWSUserInfo.h"
#include "sync/screens/GULoginViewController.h"
#include "sync/screens/GURegisterViewController.h"
#include "tasks/KTLocalDataTreeItem.h"
#include "tests/controls/x11/XServer.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/support/FakeAlertPort.h"
#include "tests/support/InMemorySecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XInput.h"
#include "tests/sync/account/AccountFixture.h"
#include "tests/util/FakeReachability.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

const std::string kEmail = "ann@maker.example";
const std::string kPassword = "Tr3llune-pw-9x";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files under `folder` whose bytes contain any of `secrets`.
std::vector<std::string> filesHolding(const std::string& folder, const std::vector<std::string>& secrets) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = fileText(entry.path());
        for (const std::string& secret : secrets)
            if (bytes.find(secret) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Everything the process writes to its standard error while it lives, kept in a file.
class StandardErrorCapture {
  public:
    explicit StandardErrorCapture(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorCapture() { restore(); }
    // Ends the capture (what was written is passed on) and answers it.
    std::string finish() {
        restore();
        const std::string text = fileText(path_);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return text;
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

void type(const std::string& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QString::fromStdString(text)});
}

void press(const char* key) {
    xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
}

// Handles events until `done` holds; false after a deadline generous for a loaded machine.
bool eventually(const std::function<bool()>& done, int milliseconds = 60000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class AccountSyncOnX11 : public ::testing::Test,
                         public KTSettingsScreenServices,
                         public KTBaseViewControllerDataSource,
                         public KTSettingsTimerPort,
                         public KTSoundPreviewPort,
                         public KTSettingsSessionPort,
                         public ZKTreeItemNetworkStorageDelegate,
                         public ZKTreeItemNetworkStorageDataSourse {
  protected:
    AccountSyncOnX11() {
        Scheduler::setMain(&scheduler);
        authority.writePem(authorityFile);
    }
    ~AccountSyncOnX11() override {
        window.reset();
        if (engine) {
            engine->setDelegate(nullptr);
            engine->setDataSource(nullptr);
        }
        drainTransferQueue();
        engine.reset();
        client.reset();
        drainTransferQueue();
        Scheduler::setMain(nullptr);
    }
    void SetUp() override {
        if (!haveXServer()) GTEST_SKIP() << "Xvfb is missing";
        ASSERT_EQ(S3ServerEnvironment::failure(), "");
        ZKAWSConfiguration settings = accountSettings(service, authorityFile);
        settings.cloud.s3Endpoint = S3ServerEnvironment::url();
        settings.cloud.identityEndpoint = S3ServerEnvironment::url();
        client = ZKAWSStorage::create(settings, secrets);
        engine =
            std::make_unique<KTTreeItemNetworkStorage>(home(), UserDefaults::standard(), client, keyValues);
        engine->setDelegate(this);
        engine->setDataSource(this);
        control.resize(20, 20);
        rest = control.grab().toImage();
    }

    static std::string home() { return std::getenv("TRELLUNE_HOME"); }
    static void drainTransferQueue() {
        for (int round = 0; round < 2; ++round) {
            std::promise<void> drained;
            AWSS3CPPTransferUtility::syncQueue().async([&drained] { drained.set_value(); });
            drained.get_future().wait();
        }
    }

    // The settings window's services: the account is the engine.
    ZKAppWebsiteBlocker* blocker() override { return nullptr; }
    KTSettingsTimerPort* timer() override { return this; }
    KTSettingsSessionPort* userSession() override { return this; }
    KTSoundPreviewPort& sounds() override { return *this; }
    ZKNetworkUserSessionProtocol* accountSession() override { return engine.get(); }
    ZKAccountLinks accountLinks() const override {
        return {"help@maker.example", "https://maker.example/terms-of-use.html",
                "https://maker.example/privacy-policy.html"};
    }
    KTTasksListModel* tasksList() const override { return nullptr; }
    KTAppSettings* appSettings() const override { return appSettingsObject.get(); }
    std::function<void()> skipOfCurrentInterval() override { return nullptr; }
    void playSoundAtIndex(std::uint64_t) override {}
    std::string audioFileNameAtIndex(std::uint64_t) const override { return {}; }
    bool isLogin() const override { return engine->isLogin(); }
    std::string loginEmail() const override { return engine->loginEmail(); }
    void logOut() override { engine->logOut(); }

    // The engine's reports switch the sync button as the task list does.
    ZKTreeItemPtr itemForUpdate(ZKTreeItemNetworkStorage&) override { return root; }
    void treeItemNetworkStorageDidUpdate(ZKTreeItemNetworkStorage&) override {}
    void treeItemStartSync(ZKTreeItemNetworkStorage&) override {
        syncs.push_back("start");
        control.setSynking(true);
    }
    void treeItemFinishSync(ZKTreeItemNetworkStorage&) override {
        syncs.push_back("finish");
        control.setSynking(false);
    }
    void treeItemFailedSync(ZKTreeItemNetworkStorage&) override {
        syncs.push_back("fail");
        control.setSynking(false);
    }

    // A click on the widget's middle, once the settings window's screens have stopped sliding: the
    // slide runs on the event loop, which the test only turns while it waits.
    void clickOn(QWidget* widget) {
        ASSERT_TRUE(eventually([&] {
            const QAbstractAnimation* slide = window->navigationController().transition();
            return !slide || slide->state() != QAbstractAnimation::Running;
        }));
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }

    // The account screen on top of the settings window's stack, if it is one of that class.
    template <class Screen> Screen* top() const {
        auto* shown = dynamic_cast<KTAccountScreen*>(window->navigationController().currentController());
        return shown ? dynamic_cast<Screen*>(&shown->screen()) : nullptr;
    }
    QPushButton* accountRowButton() const {
        for (auto* button : window->window()->findChildren<QPushButton*>(QStringLiteral("loginButton")))
            if (button->isVisible()) return button;
        return nullptr;
    }
    bool atSettingsRoot() const {
        return window->navigationController().currentController() == &window->setingsController();
    }
    // The end of the first sync started after `mark` reports: "finish", "fail", or "" for none.
    std::string endOfSyncAfter(std::size_t mark) const {
        const auto start = std::find(syncs.begin() + std::ptrdiff_t(mark), syncs.end(), "start");
        return start == syncs.end() || start + 1 == syncs.end() ? std::string() : *(start + 1);
    }
    // A sync starts: the button turns (a grab mid-turn differs from one at rest), the sync ends
    // well and the button comes to rest upright.
    void expectASyncTurningTheButton(std::size_t mark) {
        ASSERT_TRUE(eventually([&] { return control.isAnimating(); })) << "no sync started";
        ASSERT_TRUE(eventually([&] {
            const double angle = control.syncControlCellView()->rotation();
            return !control.isAnimating() || (angle > 0.5 && angle < 5.5);
        }));
        if (control.isAnimating()) {
            EXPECT_NE(control.grab().toImage(), rest) << "the button turns";
        }
        ASSERT_TRUE(eventually([&] { return !endOfSyncAfter(mark).empty() && !control.isAnimating(); }));
        EXPECT_EQ(endOfSyncAfter(mark), "finish");
        EXPECT_EQ(control.grab().toImage(), rest) << "the button rests upright";
    }

    TemporaryFolder outside; // not under the home: the authority and the captured output
    QtScheduler scheduler;
    FakeAlertPort alerts;
    FakeReachability reachability; // the peers are on this machine, whatever its routes
    TestCertificateAuthority authority;
    std::string authorityFile = outside.path() + "/authority.pem";
    FakeAccountService service{authority};
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    NullKeyValueStore keyValues;
    std::shared_ptr<ZKAWSStorage> client;
    std::shared_ptr<KTLocalDataTreeItem> root = ZKTreeItem::create<KTLocalDataTreeItem>();
    std::shared_ptr<KTAppSettings> appSettingsObject = ZKTreeItem::create<KTAppSettings>();
    std::unique_ptr<KTTreeItemNetworkStorage> engine;
    ZKSyncControl control;
    QImage rest;
    std::vector<std::string> syncs; // "start", "finish", "fail"
    std::unique_ptr<KTSettingsWindowController> window;
};

TEST_F(AccountSyncOnX11, SignUpLogOutAndLogInWithReturnTurnTheSyncButtonAndLeaveThePasswordNowhere) {
    StandardErrorCapture standardError(outside.path() + "/stderr.txt");
    LogCapture log;
    window = std::make_unique<KTSettingsWindowController>(*this, *this);
    window->window()->show();
    window->doLaunchAction(0);
    window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));

    // Sign up: the name field has the focus; Tab walks the fields.
    auto* signUp = top<GURegisterViewController>();
    ASSERT_NE(signUp, nullptr);
    ASSERT_TRUE(eventually([&] { return signUp->field(GUField::Name)->hasFocus(); }));
    type("Ann");
    press("Tab");
    type(kEmail);
    press("Tab");
    type(kPassword);
    press("Tab");
    type(kPassword);
    ASSERT_TRUE(
        eventually([&] { return signUp->field(GUField::Confirm)->text().size() == int(kPassword.size()); }));
    EXPECT_EQ(signUp->field(GUField::Email)->text().toStdString(), kEmail);
    clickOn(signUp->termsOfUseCheckBox());
    ASSERT_TRUE(eventually([&] { return signUp->termsOfUseCheckBox()->isChecked(); }));
    const std::size_t beforeSignUp = syncs.size();
    clickOn(signUp->signUpButton());
    ASSERT_TRUE(eventually([&] { return engine->isLogin() && atSettingsRoot(); }))
        << (alerts.shown().empty() ? "" : alerts.shown().back().message);
    EXPECT_EQ(engine->loginEmail(), kEmail);
    expectASyncTurningTheButton(beforeSignUp);

    // Log out from the account row.
    QPushButton* row = nullptr;
    ASSERT_TRUE(eventually([&] { return (row = accountRowButton()) && row->text().startsWith("Logout"); }));
    clickOn(row);
    ASSERT_TRUE(eventually([&] { return !engine->isLogin(); }));

    // Log in again: the row opens the login screen; Tab, then Return in the password field.
    ASSERT_TRUE(eventually([&] { return (row = accountRowButton()) && row->text() == "Login"; }));
    clickOn(row);
    GULoginViewController* login = nullptr;
    ASSERT_TRUE(eventually([&] { return (login = top<GULoginViewController>()) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return login->field(GUField::Email)->hasFocus(); }));
    type(kEmail);
    press("Tab");
    type(kPassword);
    // A copy or a selection of the typed password reaches neither the clipboard nor the selection.
    press("ctrl+a");
    press("ctrl+c");
    press("ctrl+Insert");
    ASSERT_TRUE(
        eventually([&] { return login->field(GUField::Password)->text().size() == int(kPassword.size()); }));
    const std::size_t beforeLogin = syncs.size();
    const std::size_t requestsBeforeLogin = service.lines().size();
    press("Return");
    ASSERT_TRUE(eventually([&] { return engine->isLogin() && atSettingsRoot(); }))
        << (alerts.shown().empty() ? "" : alerts.shown().back().message);
    expectASyncTurningTheButton(beforeLogin);
    EXPECT_TRUE(alerts.shown().empty());

    // The account service saw the sign-up and then the login, with the password's hash only.
    const std::string hash = MD5Digest(kPassword);
    std::set<std::string> paths, pathsOfTheLogin;
    const auto lines = service.lines();
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto& line = lines[index];
        const std::string name = std::filesystem::path(line.path).filename().string();
        (index < requestsBeforeLogin ? paths : pathsOfTheLogin).insert(name);
        EXPECT_EQ(line.text().find(kPassword), std::string::npos) << line.text();
        if (!line.field("hash").empty()) {
            EXPECT_EQ(line.field("hash"), hash) << line.text();
        }
    }
    EXPECT_TRUE(paths.count("rgr.php")) << "no sign-up";
    EXPECT_TRUE(pathsOfTheLogin.count("identity.php")) << "no login";

    // Nowhere in the home, the log, the output, the clipboard or the selection.
    window.reset();
    drainTransferQueue();
    const std::vector<std::string> secrets{kPassword, hash, upper(hash)};
    EXPECT_EQ(filesHolding(home(), secrets), std::vector<std::string>{});
    const std::string output = standardError.finish();
    for (const std::string& secret : secrets) {
        EXPECT_EQ(output.find(secret), std::string::npos);
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    QClipboard* clipboard = QApplication::clipboard();
    EXPECT_FALSE(clipboard->text().contains(QString::fromStdString(kPassword)));
    EXPECT_FALSE(clipboard->text(QClipboard::Selection).contains(QString::fromStdString(kPassword)));
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_NE(edit->text().toStdString(), kPassword);
        }
}

} // namespace
