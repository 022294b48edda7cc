// A device killed at any file write of a sync, then started again, loses nobody's data. Device B runs
// in processes of its own (SyncDeviceProcess.cpp) on one folder; device A runs here.
#include "platform/foundation/PropertyList.h"
#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/S3ServerEnvironment.h"
#include "tests/sync/cloud/CloudDevice.h"

namespace {

struct Scenario {
    const char* name;
    // B's steps before the run that is killed, that run's steps, and A's edit between the two.
    std::vector<std::string> before;
    std::vector<std::string> killed;
    std::string editOnA;
    // The tasks every device holds at the end; B adds "b-after" once started again.
    std::string expected;
};

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> table = {
        // The first sync of a new device takes the account's tree.
        {"first take", {}, {"LOGIN", "sync"}, "", "Other,a1,b-after"},
        {"take", {"LOGIN", "sync"}, {"sync"}, "a2", "Other,a1,a2,b-after"},
        {"merge", {"LOGIN", "sync", "add:b1", "save"}, {"sync"}, "a2", "Other,a1,a2,b-after,b1"},
    };
    return table;
}

// Device B of a test runs in its own processes; device A runs here.
class DeviceProcessTest : public CloudSyncTest {
  protected:
    void SetUp() override {
        CloudSyncTest::SetUp();
        const ZKAWSConfiguration settings = configuration(service);
        accountPlist = folder.path() + "/account.plist";
        Value::Dictionary values;
        values["AccountHost"] = settings.accountHost;
        values["AccountToken"] = settings.accountToken;
        values["ChangePasswordToken"] = settings.changePasswordToken;
        values["DeleteAccountToken"] = settings.deleteAccountToken;
        values["ProductID"] = settings.productID;
        values["IdentityPoolId"] = settings.identityPoolId;
        values["ProviderName"] = settings.providerName;
        values["Bucket"] = settings.bucket;
        values["CAFile"] = settings.caFile;
        ASSERT_FALSE(PropertyList::writeBinaryFile(accountPlist, Value(std::move(values))));
    }

    // Runs device B on `deviceFolder` through `steps` ("LOGIN" logs in to the test's account), with
    // the extra environment; its output, and in `exited` whether it ended by itself.
    std::string runB(const std::string& deviceFolder, std::vector<std::string> steps,
                     const std::vector<std::string>& environment = {}, bool* exited = nullptr) {
        std::vector<std::string> command{"env"};
        command.insert(command.end(), environment.begin(), environment.end());
        command.insert(command.end(), {SYNC_DEVICE_PROCESS, deviceFolder, accountPlist, proxy->url(),
                                       S3ServerEnvironment::url()});
        for (std::string& step : steps)
            command.push_back(step == "LOGIN" ? "login:" + email + ":" + kPassword : step);
        ChildProcess device(command);
        std::string output = device.readAll();
        const int status = device.wait();
        if (exited)
            *exited = status == 0;
        else
            EXPECT_EQ(status, 0) << output;
        return output;
    }

    // A fresh account with A's synced tree "a1" and an empty folder for B.
    std::unique_ptr<CloudDevice> freshAccount(int round) {
        email = std::to_string(round) + "." + baseEmail;
        service.addAccount(email, MD5Digest(kPassword));
        auto a = makeDevice();
        a->addTask("a1");
        EXPECT_EQ(codeOf(a->login(email, kPassword)), -1);
        EXPECT_EQ(a->sync(), "finish");
        bFolder = folder.path() + "/b" + std::to_string(round);
        return a;
    }

    std::string accountPlist;
    std::string baseEmail;
    std::string bFolder;
};

// Each scenario's kill points are dealt over a few tests so they run side by side: shard s takes
// every kShards-th write from s + 1, after round 0 has counted them.
constexpr int kShards = 4;

class CrashTest : public DeviceProcessTest,
                  public ::testing::WithParamInterface<std::tuple<Scenario, int>> {};

std::string tasksLine(const std::string& output) {
    const std::size_t at = output.rfind("tasks ");
    return at == std::string::npos ? "(none)" : output.substr(at + 6, output.find('\n', at) - at - 6);
}

int writesOf(const std::string& output) {
    const std::size_t at = output.rfind("writes ");
    return at == std::string::npos ? 0 : std::stoi(output.substr(at + 7));
}

} // namespace

// A device killed during its first sync once came back to a "not modified" answer, took its empty
// tree for the account's and uploaded it to every device; one killed during a take or a merge kept
// the older working copy under the newer merge base and numbers, and its next edit undid the other
// device's. Every write of the sync is a kill point; round 0 counts them.
TEST_P(CrashTest, KilledAtAnyWriteOfASyncLosesNothing) {
    const auto& [scenario, shard] = GetParam();
    baseEmail = email;
    int killPoints = 1;
    for (int kill = 0; kill <= killPoints; kill += kill == 0 ? shard + 1 : kShards) {
        SCOPED_TRACE("killed after write " + std::to_string(kill));
        auto a = freshAccount(kill);
        if (!scenario.before.empty()) runB(bFolder, scenario.before);
        if (!scenario.editOnA.empty()) {
            a->addTask(scenario.editOnA);
            ASSERT_EQ(a->sync(), "finish");
        }
        bool exited = false;
        const std::string killed =
            runB(bFolder, scenario.killed, {"TRELLUNE_KILL_AT_WRITE=" + std::to_string(kill)}, &exited);
        if (kill == 0) {
            ASSERT_TRUE(exited) << killed;
            killPoints = writesOf(killed);
            ASSERT_GT(killPoints, 0) << killed;
        } else {
            ASSERT_FALSE(exited) << killed;
        }
        const std::string restarted = runB(bFolder, {"answer:0", "sync", "add:b-after", "sync", "tasks"});
        EXPECT_EQ(restarted.find("sync fail"), std::string::npos) << restarted;
        ASSERT_EQ(a->sync(), "finish");
        EXPECT_EQ(a->tasks(), scenario.expected);
        EXPECT_EQ(tasksLine(restarted), scenario.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Syncs, CrashTest,
                         ::testing::Combine(::testing::ValuesIn(scenarios()), ::testing::Range(0, kShards)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name + "_" + std::to_string(std::get<1>(info.param));
                         });

// Ending the app while it asked which data to keep once uploaded this device's tree over the
// account at the next start, without asking again.
TEST_F(DeviceProcessTest, AppEndedWhileAskingWhichDataToKeepAsksAgain) {
    auto a = makeDevice();
    a->addTask("a1");
    ASSERT_EQ(codeOf(a->login(email, kPassword)), -1);
    ASSERT_EQ(a->sync(), "finish");
    bFolder = folder.path() + "/b";
    runB(bFolder, {"add:b1", "save"});
    bool exited = true;
    const std::string killed = runB(bFolder, {"LOGIN", "sync"}, {"TRELLUNE_KILL_AT_QUESTION=1"}, &exited);
    ASSERT_FALSE(exited) << killed;
    EXPECT_NE(killed.find("asked"), std::string::npos) << killed;
    const std::string restarted = runB(bFolder, {"answer:0", "sync", "tasks"});
    EXPECT_NE(restarted.find("asked"), std::string::npos) << restarted;
    EXPECT_EQ(tasksLine(restarted), "Other,a1");
    ASSERT_EQ(a->sync(), "finish");
    EXPECT_EQ(a->tasks(), "Other,a1");
}
