// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace trailvane::bench {

// A measured operation and the cheapest thing that must happen for it anyway, printed side by side.
struct Comparison {
    std::string Title;   // what the row measures, for the table
    std::string Figure;  // benchmark name of the operation
    std::string Floor;   // benchmark name of its floor; empty for a figure reported alone
};

// Registers one benchmark, timed by the wall clock in microseconds.
benchmark::internal::Benchmark* Add(const std::string& name,
                                    std::function<void(benchmark::State&)> body);

// Adds a row to the closing table; both names must be registered with Add.
void Compare(std::string title, std::string figure, std::string floor);
const std::vector<Comparison>& Comparisons();

void RegisterDataFileBenchmarks();
void RegisterViewerBenchmarks();
void RegisterAnalysisBenchmarks();
void RegisterStartupBenchmarks();
void RegisterRadiantBenchmarks();
void RegisterProcessBenchmarks();

// Runs the memory probes and prints the peak memory with the largest chart beside its floor.
void PrintMemoryTable();

}  // namespace trailvane::bench
