// SPDX-License-Identifier: GPL-3.0-or-later
// Work split over the machine's cores without the logic knowing how: the logic hands a runner a
// count and a body, and the runner calls the body once for every index. The window and the
// command line supply one over Qt's thread pool (parallel/); without one, work runs in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace trailvane {

class ParallelRunner {
public:
    virtual ~ParallelRunner() = default;
    // Calls body(i) once for every i in [0, count), in any order and possibly several at once on
    // other threads; returns when every call has returned. A body that throws stops the calls not
    // yet begun, and the first exception is thrown here once the calls under way have returned.
    virtual void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) const = 0;
};

// ForEach on the runner, or each index in turn on this thread without one.
inline void ForEachIndex(const ParallelRunner* runner, std::size_t count,
                         const std::function<void(std::size_t)>& body) {
    if (runner == nullptr || count < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            body(i);
        }
        return;
    }
    runner->ForEach(count, body);
}

// A seed of its own for the item `index` of the stream `stream` of a seeded computation
// (SplitMix64's mixing), so that each random night or resample draws the same numbers whichever
// thread runs it and in whatever order.
inline std::uint64_t ItemSeed(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL + stream * 0xBF58476D1CE4E5B9ULL + index;
    for (int round = 0; round < 2; ++round) {
        z += 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        z ^= z >> 31U;
    }
    return z;
}

}  // namespace trailvane
