// What a driver command costs against the size of the saved table it reads, which should grow in
// proportion to it (the fitted complexity is reported as O(N)):
//  - BM_StateOfATable: `state`, printing the four saved tables, `money`'s field holding an object
//    of N keys (12,500 to 100,000, the last near the largest table `set` takes).
//  - BM_TablesWrittenReference: the least a `state` can cost, the four tables written out as
//    text. On a shared machine its growth from 12,500 keys to 100,000 is itself far from eight
//    times, as the tables outgrow the caches; `state` is to be read against it.
//  - BM_SetATable: `set money` with that object, parsed, bounded and stored.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_game.hpp"

namespace {

// `{"aaaa":0,"baaa":0,...}`: n distinct keys of four characters, about 9 bytes a key.
std::string objectOfKeys(int n) {
    static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string text = "{";
    for (int i = 0; i < n; ++i) {
        if (i) text += ',';
        text += '"';
        for (int k = 0, rest = i; k < 4; ++k, rest /= 36) text += kSymbols[rest % 36];
        text += "\":0";
    }
    return text + "}";
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {12500, 25000, 50000, 100000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_StateOfATable(benchmark::State& state) {
    bench_support::Game game(640, 960, std::string(GALDREN_SOURCE_DIR) + "/levels");
    const int keys = static_cast<int>(state.range(0));
    game.run("set money " + objectOfKeys(keys));
    if ((*game.session->startup().globals().money)["money"].size() != static_cast<size_t>(keys))
        state.SkipWithError("the table was not set");
    for (auto _ : state) game.driver->run("state");
    state.SetComplexityN(keys);
}
BENCHMARK(BM_StateOfATable)->Apply(sizes);

void BM_TablesWrittenReference(benchmark::State& state) {
    bench_support::Game game(640, 960, std::string(GALDREN_SOURCE_DIR) + "/levels");
    const int keys = static_cast<int>(state.range(0));
    game.run("set money " + objectOfKeys(keys));
    const auto& g = game.session->startup().globals();
    for (auto _ : state) {
        for (const auto& table : {g.money, g.hint, g.lvlc, g.over1})
            benchmark::DoNotOptimize(table->dump());
    }
    state.SetComplexityN(keys);
}
BENCHMARK(BM_TablesWrittenReference)->Apply(sizes);

void BM_SetATable(benchmark::State& state) {
    bench_support::Game game(640, 960, std::string(GALDREN_SOURCE_DIR) + "/levels");
    const int keys = static_cast<int>(state.range(0));
    const std::string line = "set money " + objectOfKeys(keys);
    for (auto _ : state) game.driver->run(line);
    if ((*game.session->startup().globals().money)["money"].size() != static_cast<size_t>(keys))
        state.SkipWithError("the table was not set");
    state.SetComplexityN(keys);
}
BENCHMARK(BM_SetATable)->Apply(sizes);

}  // namespace
