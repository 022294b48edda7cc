/*
 * Runs the package update against a scripted HTTPS server and checks its outcome, the installed
 * files, the requests made and the recorded check date. A check first asks for the version and
 * requests the package only when that number is higher than the installed one. Answers are
 * scripted before each check in the order they will be asked for: version, then package. The steps
 * of the test share one server, one caches folder and one defaults file, so their order matters.
 */
#include "services/ZKAdvertisingPackageUpdate.h"

#include "platform/foundation/UserDefaults.h"

#include "tests/peers/ScriptedHttpsPeer.h"
#include "tests/services/AdvertisingPackages.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/FakeWorkspace.h"

namespace {

using Outcome = ZKAdvertisingPackageUpdate::Outcome;

struct PackageServer : Packages {
    FakeScheduler scheduler;
    FakeReachabilityMonitor reachability;
    // Declared before the defaults and the peer's settings use its path. Being a separate folder,
    // it keeps its files out of files(), which lists the packages' work folder.
    TemporaryFolder own; // the defaults and the authority, apart from the packages
    UserDefaults defaults{own.path() + "/defaults.plist"};
    // Must precede the peer, which is built from it.
    TestCertificateAuthority authority;
    ScriptedHttpsPeer peer{authority};
    ZKServicesSettings settings;

    PackageServer() {
        authority.writePem(own.path() + "/authority.pem");
        settings.packageHost = peer.host();
        // Names the authority the peer was built from, so that the client can accept its
        // certificate.
        settings.caFile = own.path() + "/authority.pem";
    }
    Outcome check(std::uint64_t installed) {
        return ZKAdvertisingPackageUpdate::loadFromServer(settings, caches, installed, defaults).outcome;
    }
};

} // namespace

TEST(AdvertisingPackageUpdateTest, DownloadsOnlyAHigherVersionAndKeepsTheOldPackageOnAnyFailure) {
    PackageServer s;
    const std::vector<std::string> installed{"caches/AdvertisingPackage/AdvertisingAppsList.plist",
                                             "caches/AdvertisingPackage/Banners/App0/App0.png",
                                             "caches/AdvertisingPackage/Banners/App0/App0@2x.png"};
    // The first run installs the application's own package.
    ASSERT_TRUE(ZKAdvertisingPackage::install(s.archive("good"), s.caches).list);

    // The same version: nothing downloaded; the date is written the first time only.
    s.peer.script({200, "9\n"});
    // The line break after the number does not matter: "9\n" reads as 9, which is not higher than
    // 9.
    EXPECT_EQ(s.check(9), Outcome::UpToDate);
    const Value firstCheck = s.defaults.objectForKey("LAST_ADV_UPDATE");
    EXPECT_EQ(firstCheck, Value::date(s.scheduler.now()));
    s.scheduler.advance(60);
    s.peer.script({200, "no number"});
    // An answer that is no number counts as nothing newer, not as a failure.
    EXPECT_EQ(s.check(9), Outcome::UpToDate);
    EXPECT_EQ(s.defaults.objectForKey("LAST_ADV_UPDATE"), firstCheck);
    // Two checks made two requests, both for the version; the package was not asked for.
    EXPECT_EQ(s.peer.targets(), (std::vector<std::string>{"/ads/mac/version", "/ads/mac/version"}));

    // A higher version whose download fails, is too large or is hostile: the old package stays.
    const struct {
        const char* name;
        ScriptedHttpsPeer::Answer package;
    } failures[] = {{"404", {404, "Not found"}},
                    {"over the cap", {200, std::string(ZKAdvertisingPackageUpdate::kMaxPackageBytes + 1, 'x')}},
                    {"traversal", {200, readBytes(s.archive("traversal"))}},
                    {"foreign class", {200, readBytes(s.archive("foreign class"))}}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        // Each failing case needs both answers, since 10 is above the installed 9 and leads to the
        // download.
        s.peer.script({200, "10"});
        s.peer.script(f.package);
        EXPECT_EQ(s.check(9), Outcome::Failed);
        EXPECT_EQ(s.files(), installed);
    }
    // The clock stands 60 seconds past the first check, so the date was written anew although
    // these downloads failed.
    EXPECT_EQ(s.defaults.objectForKey("LAST_ADV_UPDATE"), Value::date(s.scheduler.now()));

    // A good higher version replaces it.
    s.peer.script({200, "10"});
    // This archive's own list says version 9; the server's answer of 10 is what decides that it is
    // downloaded.
    s.peer.script({200, readBytes(s.archive("good"))});
    ZKAdvertisingPackageUpdate::Result result =
        ZKAdvertisingPackageUpdate::loadFromServer(s.settings, s.caches, 9, s.defaults);
    EXPECT_EQ(result.outcome, Outcome::Installed);
    ASSERT_TRUE(result.list);
    EXPECT_EQ(result.list->apps.size(), 2u);
    EXPECT_EQ(s.files(), installed);

    // Offline or without a server nothing is asked.
    const std::size_t asked = s.peer.targets().size();
    s.reachability.reachable = false;
    // With 0 installed a server's 9 or 10 would count as higher, so Off comes from being
    // unreachable and not from the version.
    EXPECT_EQ(s.check(0), Outcome::Off);
    s.reachability.reachable = true;
    // A host setting that carries a path and a query is not taken as a host, even while the
    // network is reachable.
    s.settings.packageHost = "127.0.0.1/x?";
    EXPECT_EQ(s.check(0), Outcome::Off);
    EXPECT_EQ(s.peer.targets().size(), asked);
}
