// Benchmarks timed in turn: a bar comparing two of them takes their medians over rounds in
// which each runs once, in the order given, so that the machine's load weighs on each alike.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace benchsupport {

struct InTurn {
    const char* name;
    void (*function)(benchmark::State&);
    int iterations = 1; // 0: as many as the benchmark library chooses
};

inline void RegisterInTurn(int rounds, std::initializer_list<InTurn> benchmarks,
                           benchmark::TimeUnit unit = benchmark::kMillisecond)
{
    for (int round = 0; round < rounds; ++round)
        for (const InTurn& b : benchmarks) {
            benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(b.name, b.function)->Unit(unit);
            if (b.iterations > 0)
                registered->Iterations(b.iterations);
        }
}

} // namespace benchsupport
