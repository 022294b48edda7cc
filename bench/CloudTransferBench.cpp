// The design-scale tree going up and coming down through the cloud server side: compression, the
// object store's PUT and HEAD, its GET and decompression. The peers are the tests' ones on
// 127.0.0.1: moto's object store and the fake account service (so build with the tests too).
#include "bench/support/DesignScaleRoot.h"
#include "sync/CloudBlob.h"
#include "sync/ZKAWSServerSide.h"
#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/TestPython.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/sync/account/AccountFixture.h"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

constexpr const char* kBucket = "trellune-bench";
constexpr const char* kEmail = "bench@example.com";
constexpr const char* kPassword = "bench password";

// One logged-in device against the peers, made once for the program.
class CloudPeer {
  public:
    CloudPeer() : defaults_(home_.path() + "/defaults.plist") {
        std::string port;
        if (!moto_.readLine(port) || port.empty()) throw std::runtime_error("moto's server did not start");
        authority_.writePem(home_.path() + "/authority.pem");
        service_.addAccount(kEmail, MD5Digest(kPassword));
        ZKAWSConfiguration settings = accountSettings(service_, home_.path() + "/authority.pem");
        settings.bucket = kBucket;
        settings.cloud.s3Endpoint = settings.cloud.identityEndpoint = "http://127.0.0.1:" + port;
        serverSide_ = std::make_unique<ZKAWSServerSide>(
            defaults_, ZKAWSStorage::create(settings, std::make_shared<InMemorySecretStore>()), keyValues_);
        bool done = false;
        serverSide_->loginWithEmail(kEmail, kPassword, [&](bool ok, const auto&) {
            if (!ok) throw std::runtime_error("no login");
            done = true;
        });
        if (!loop_.runUntil([&] { return done; })) throw std::runtime_error("no login answer");
    }
    ~CloudPeer() { moto_.closeInput(); }

    void upload(const Value::Data& archive, std::uint64_t version) {
        bool done = false;
        serverSide_->saveData(
            archive, version, [&] { done = true; }, [](const ZKError& e) { throw std::runtime_error(e.message); });
        if (!loop_.runUntil([&] { return done; }, std::chrono::seconds(300))) throw std::runtime_error("no upload");
    }
    std::size_t download() {
        std::optional<std::size_t> size;
        serverSide_->allDataLoadData([&](const std::optional<Value::Data>& data, std::uint64_t) { size = data->size(); },
                                     [] { throw std::runtime_error("nothing to load"); },
                                     [](const ZKError& e) { throw std::runtime_error(e.message); });
        if (!loop_.runUntil([&] { return size.has_value(); }, std::chrono::seconds(300)))
            throw std::runtime_error("no download");
        return *size;
    }

  private:
    TemporaryHome home_;
    MainLoop loop_;
    ChildProcess moto_{{pythonWithModule("moto"), cloudTestFile("moto_peer.py"), kBucket}};
    TestCertificateAuthority authority_;
    FakeAccountService service_{authority_};
    UserDefaults defaults_;
    NullKeyValueStore keyValues_;
    std::unique_ptr<ZKAWSServerSide> serverSide_;
};

struct Fixture {
    Value::Data archive = makeDesignScaleRoot()->toNSData().data;
    CloudPeer peer;
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void BM_UploadDesignScaleTree(benchmark::State& state) {
    Fixture& f = fixture();
    std::uint64_t version = 0;
    for (auto _ : state)
        f.peer.upload(f.archive, version++);
    state.counters["archive_MB"] = double(f.archive.size()) / 1e6;
    state.counters["blob_MB"] = double(CloudBlob::encode(f.archive, 0).blob.size()) / 1e6;
}
BENCHMARK(BM_UploadDesignScaleTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DownloadDesignScaleTree(benchmark::State& state) {
    Fixture& f = fixture();
    f.peer.upload(f.archive, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.peer.download());
}
BENCHMARK(BM_DownloadDesignScaleTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
