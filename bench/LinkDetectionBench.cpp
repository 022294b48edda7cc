// Links found in a note, and marked in the details window's text field, for hostile notes of
// 100,000 and 1,000,000 characters (a synced note or a mirrored calendar event can hold any text):
// the time must grow with the length, not with its square. The ratio of the two sizes is printed
// for each shape. Offscreen Qt.

#include "bench/support/RatioReporter.h"
#include "screens/HVDatailTextView.h"
#include "screens/HVLinkDetector.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kSmall = 100'000;
constexpr int kLarge = 1'000'000;

// `unit` repeated to about `length` characters, after `head`.
QString note(const QString& head, const QString& unit, qsizetype length) {
    return head + unit.repeated(std::max<qsizetype>(1, (length - head.size()) / unit.size()));
}

const struct Shape {
    const char* name;
    QString head, unit;
} kShapes[] = {
    {"link then closing brackets", QStringLiteral("See http://a.example/x"), QStringLiteral(")")},
    {"link then closing brackets and stops", QStringLiteral("See http://a.example/x"), QStringLiteral(".)]")},
    {"link then opening brackets", QStringLiteral("See http://a.example/x"), QStringLiteral("(")},
    {"www. repeated", QString(), QStringLiteral("www.")},
    {"schemes repeated", QString(), QStringLiteral("http://")},
    {"address characters", QString(), QStringLiteral("a")},
    {"words", QString(), QStringLiteral("www x.")},
    {"web links", QString(), QStringLiteral("http://a.example/(x) ")},
    {"mail links", QString(), QStringLiteral("mailto:a@b.example?subject=s&body=b ")},
};

void findLinks(benchmark::State& state, const Shape& shape) {
    const QString text = note(shape.head, shape.unit, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(HVLinkDetector::links(text).size());
}

void markLinks(benchmark::State& state, const Shape& shape) {
    HVDatailTextView field;
    field.setDetectsLinks(true);
    const QString text = note(shape.head, shape.unit, state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        field.setPlainText(text);
        state.ResumeTiming();
        field.updateLinks();
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const Shape& shape : kShapes) {
        benchmark::RegisterBenchmark((std::string("find: ") + shape.name).c_str(), findLinks, shape)
            ->Arg(kSmall)
            ->Arg(kLarge)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("mark: ") + shape.name).c_str(), markLinks, shape)
            ->Arg(kSmall)
            ->Arg(kLarge)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(
        kSmall, kLarge, RatioReporter::Time::Cpu, [](const std::string& name, double ratio) {
            std::printf("%s: 1,000,000 characters take %.1fx the CPU time of 100,000\n", name.c_str(), ratio);
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
