// The cloud blob of the design-scale tree: compressing its archive for an upload and decompressing
// a downloaded blob (the transfer itself is the object store's).
#include "bench/support/DesignScaleRoot.h"
#include "sync/CloudBlob.h"

#include <benchmark/benchmark.h>

namespace {

const Value::Data& designScaleArchive() {
    static const Value::Data archive = makeDesignScaleRoot()->toNSData().data;
    return archive;
}

void BM_EncodeDesignScaleBlob(benchmark::State& state) {
    const Value::Data& archive = designScaleArchive();
    std::size_t size = 0;
    for (auto _ : state)
        size = CloudBlob::encode(archive, 7).blob.size();
    state.counters["archive_MB"] = double(archive.size()) / 1e6;
    state.counters["blob_MB"] = double(size) / 1e6;
}
BENCHMARK(BM_EncodeDesignScaleBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeDesignScaleBlob(benchmark::State& state) {
    const Value::Data blob = CloudBlob::encode(designScaleArchive(), 7).blob;
    for (auto _ : state)
        benchmark::DoNotOptimize(CloudBlob::decode(blob).archive.size());
}
BENCHMARK(BM_DecodeDesignScaleBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
