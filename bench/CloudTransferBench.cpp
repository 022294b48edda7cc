// The design-scale tree going up and coming down through the cloud server side: compression, the
// object store's PUT and HEAD, its GET and decompression. The peers are the tests' ones on
// 127.0.0.1: moto's object store and the fake account service (so build with the tests too).
#include "bench/support/DesignScaleRoot.h"
#include "bench/support/LoopbackAccount.h"
#include "sync/CloudBlob.h"
#include "sync/ZKAWSServerSide.h"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// One logged-in device against the peers, made once for the program.
class CloudPeer {
  public:
    CloudPeer() : defaults_(account_.home() + "/defaults.plist") { account_.logIn(serverSide_); }

    void upload(const Value::Data& archive, std::uint64_t version) {
        bool done = false;
        serverSide_.saveData(
            archive, version, [&] { done = true; },
            [](const ZKError& e) { throw std::runtime_error(e.message); });
        if (!account_.loop().runUntil([&] { return done; }, std::chrono::seconds(300)))
            throw std::runtime_error("no upload");
    }
    std::size_t download() {
        std::optional<std::size_t> size;
        serverSide_.allDataLoadData(
            [&](const std::optional<Value::Data>& data, std::uint64_t) { size = data->size(); },
            [] { throw std::runtime_error("nothing to load"); },
            [](const ZKError& e) { throw std::runtime_error(e.message); });
        if (!account_.loop().runUntil([&] { return size.has_value(); }, std::chrono::seconds(300)))
            throw std::runtime_error("no download");
        return *size;
    }

  private:
    LoopbackAccount account_;
    UserDefaults defaults_;
    NullKeyValueStore keyValues_;
    ZKAWSServerSide serverSide_{defaults_, account_.storage(), keyValues_};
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
