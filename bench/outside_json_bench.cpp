// Reading outside JSON text: the depth-limited, linear reader against its
// floor, a plain parse into nlohmann's std::map-backed json (no key order,
// but no linear key search either), on the same text in the same run. The
// plain ordered parse is shown for the small sizes only: its cost grows with
// the square of the keys.

#include "utils/outside_json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One object of `keys` members, the shape of the backup that took minutes.
std::string wideObject(std::int64_t keys)
{
    std::string text = "{";
    for (std::int64_t i = 0; i < keys; ++i) {
        if (i)
            text += ',';
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// A typical backup's shape: many small records in a few lists.
std::string recordLists(std::int64_t records)
{
    std::string text = R"({"type": "pelmar_billing_backup", "data": {"bills": [)";
    for (std::int64_t i = 0; i < records; ++i) {
        if (i)
            text += ',';
        text += R"({"id": ")" + std::to_string(i) + R"(", "billNumber": )" + std::to_string(i)
                + R"(, "createdAt": "2025-03-01T10:00:00.000", "items": [{"productId": "p1", "productName": "Tea", "rate": 15.5, "quantity": 2}], "total": 31.0, "status": "paid"})";
    }
    return text + "]}}";
}

void OutsideReader(benchmark::State& state, std::string (*make)(std::int64_t))
{
    const std::string text = make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(outside_json::parse(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void PlainUnorderedFloor(benchmark::State& state, std::string (*make)(std::int64_t))
{
    const std::string text = make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void PlainOrdered(benchmark::State& state, std::string (*make)(std::int64_t))
{
    const std::string text = make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

} // namespace

BENCHMARK_CAPTURE(OutsideReader, wide, wideObject)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainUnorderedFloor, wide, wideObject)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainOrdered, wide, wideObject)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideReader, records, recordLists)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainUnorderedFloor, records, recordLists)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainOrdered, records, recordLists)->Arg(50'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
