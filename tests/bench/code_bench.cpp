// What one code costs, beside the floor of copying a finished code of the
// same length: the generator is within a small factor of doing nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "pronto/code_assembly.h"
#include "pronto/code_reading.h"
#include "telegram/composition.h"

namespace {

using namespace lumitel;

void ComposeAndBuild(benchmark::State& state) {
    for (auto _ : state) {
        ComposedTelegram composed = ComposeTelegram("1/2/3", "20,5", 0x5001, 0);
        std::string code =
            BuildProntoCode(composed.telegram, ProntoVariant::Standard, false, DefaultHeader);
        benchmark::DoNotOptimize(composed.summary.data());
        benchmark::DoNotOptimize(code.data());
    }
}
BENCHMARK(ComposeAndBuild);

void BuildOnly(benchmark::State& state) {
    Telegram telegram = ComposeTelegram("1/2/3", "20,5", 0x5001, 0).telegram;
    for (auto _ : state) {
        std::string code = BuildProntoCode(telegram, ProntoVariant::Standard, false, DefaultHeader);
        benchmark::DoNotOptimize(code.data());
    }
}
BENCHMARK(BuildOnly);

void CopyFinishedCode(benchmark::State& state) {
    Telegram telegram = ComposeTelegram("1/2/3", "20,5", 0x5001, 0).telegram;
    const std::string finished =
        BuildProntoCode(telegram, ProntoVariant::Standard, false, DefaultHeader);
    for (auto _ : state) {
        std::string copy = finished;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(CopyFinishedCode);

void BurstsForValueAll(benchmark::State& state) {
    for (auto _ : state) {
        int pairs = 0;
        for (int index = 0; index <= TrailerIndex; ++index) {
            pairs += BurstsForValue(index, ProntoVariant::Ng).pairs;
        }
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BurstsForValueAll);

// Reading a code back: strict word checking, demodulation, the check
// against what the generator makes.
void DecodeCode(benchmark::State& state) {
    Telegram telegram = ComposeTelegram("1/2/3", "20,5", 0x5001, 0).telegram;
    const std::string code = BuildProntoCode(telegram, ProntoVariant::Ng, false, DefaultHeader);
    for (auto _ : state) {
        TelegramReading reading = DecodeTelegramCode(code);
        benchmark::DoNotOptimize(reading.telegram);
    }
}
BENCHMARK(DecodeCode);

}  // namespace

BENCHMARK_MAIN();
