// Hostile news replies of the largest size the fetch takes (2 MiB): what reading one costs the
// fetch's own queue, and what merging it costs the main thread, where the timer and the windows run.
// The main thread's share ("merge" benchmarks: the merge into a list that holds the most one reply
// brings, and the cache content the news centre makes of it) should stay within a frame (16 ms)
// whatever the reply holds. A refused reply (too many ids) merges as none.

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "services/NewsDates.h"
#include "services/NewsReply.h"
#include "services/ZKNewsCenterData.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::json;

enum Reply { EmptyItems, UnknownIDs, FullItems, Kinds };
const char* const kNames[Kinds] = {"2 MiB of empty items", "the most ids, none known",
                                   "the most items, each at its limits"};

std::string filled(std::string body, const std::string& element, const std::string& end) {
    while (body.size() + element.size() + end.size() < NewsReply::kMaxBytes)
        body += element;
    return body + end;
}

// The date text `offset` seconds from now.
std::string at(double offset) {
    return NewsDates::format(double(std::time(nullptr)) + offset);
}

std::string body(Reply kind) {
    switch (kind) {
    case EmptyItems:
        return filled("{\"news\":[{}", ",{}", "]}");
    case UnknownIDs: {
        json ids = json::array();
        for (std::size_t index = 0; index < NewsReply::kMaxNewsIDs; ++index)
            ids.push_back("unknown-" + std::to_string(index) + std::string(2000, 'x'));
        return json{{"newsIDs", ids}}.dump();
    }
    case FullItems: {
        // Each item with its dates, buttons and exceptions at their limits; the message takes
        // what is left of the 2 MiB.
        json items = json::array();
        const std::size_t message = NewsReply::kMaxBytes / NewsReply::kMaxNews - 4000;
        for (std::size_t index = 0; index < NewsReply::kMaxNews; ++index) {
            json buttons = json::array();
            for (std::size_t button = 0; button < NewsReply::kMaxButtons; ++button)
                buttons.push_back({{"title", "Open"}, {"url", "https://example.org/" + std::to_string(button)}});
            items.push_back({{"newsId", "n" + std::to_string(index)},
                             {"title", "News " + std::to_string(index)},
                             {"message", std::string(message, 'm')},
                             {"date", at(-double(index) * 60)},
                             {"badgeDueDate", at(86400)},
                             {"pushDueDate", at(86400)},
                             {"Buttons", buttons},
                             {"Exceptions", std::vector<std::string>(NewsReply::kMaxExceptions, "com.other.app")}});
        }
        return json{{"ts", {{"NOW()", at(0)}}}, {"news", items}}.dump();
    }
    case Kinds:
        break;
    }
    return {};
}

// Asks for the cache content on every change, as the news centre does.
struct CachingDelegate : ZKNewsCenterDataDelegate {
    void newsCenterDataWasChanged(ZKNewsCenterData& data) override { benchmark::DoNotOptimize(data.toDictionary()); }
    void newsCenterDataDidUpdate(ZKNewsCenterData&) override {}
    void newsCenterDataShowPushNotificationWithNews(ZKNewsCenterData&, const ZKBaseNewsItem&) override {}
    void newsCenterDataBadgeDueWasChanged(ZKNewsCenterData&) override {}
};

struct World {
    std::string folder = Paths::temporary();
    UserDefaults standard{folder + "/standard.plist"};
    UserDefaults suite{folder + "/suite.plist"};
    CachingDelegate delegate;
    std::string bodies[Kinds];
    Value replies[Kinds]; // as the fetch hands them over; none when refused

    World() {
        for (int kind = 0; kind < Kinds; ++kind) {
            bodies[kind] = body(Reply(kind));
            replies[kind] = NewsReply::parse(bodies[kind]).reply.value_or(Value());
        }
    }
    // A news list that already holds the most one reply brings, all of them current.
    std::unique_ptr<ZKNewsCenterData> fullList() {
        auto data = std::make_unique<ZKNewsCenterData>(Value(), true, "com.bench.app", standard, &suite);
        data->setDelegate(&delegate);
        data->addNewsData(replies[FullItems]);
        return data;
    }
};

World& world() {
    static World shared;
    return shared;
}

void BM_ReadReplyOffTheMainThread(benchmark::State& state) {
    const std::string& reply = world().bodies[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(NewsReply::parse(reply));
}
BENCHMARK(BM_ReadReplyOffTheMainThread)->DenseRange(0, Kinds - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergeReplyOnTheMainThread(benchmark::State& state) {
    World& shared = world();
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        auto data = shared.fullList();
        state.ResumeTiming();
        data->addNewsData(shared.replies[state.range(0)]);
        state.PauseTiming();
        benchmark::DoNotOptimize(data->numberOfNews());
        data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeReplyOnTheMainThread)->DenseRange(0, Kinds - 1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
