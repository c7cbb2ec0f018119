// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/TrailChanges.h"

#include <algorithm>
#include <bit>

namespace trailvane {

// Sorts trails by the raw bits of their coordinates, then finds the differences in one merge walk
// over two lists sorted that way; 0.0 and -0.0 count as different, while a NaN still has a fixed
// place.
std::array<std::uint64_t, 6> TrailKey(const SkyTrail& trail) {
    return {std::bit_cast<std::uint64_t>(trail.Start.x()),
            std::bit_cast<std::uint64_t>(trail.Start.y()),
            std::bit_cast<std::uint64_t>(trail.Start.z()),
            std::bit_cast<std::uint64_t>(trail.End.x()),
            std::bit_cast<std::uint64_t>(trail.End.y()),
            std::bit_cast<std::uint64_t>(trail.End.z())};
}

void SortByKey(std::vector<SkyTrail>& trails) {
    std::sort(trails.begin(), trails.end(),
              [](const SkyTrail& a, const SkyTrail& b) { return TrailKey(a) < TrailKey(b); });
}

// Results are appended without clearing either output, and the pointers last only while the input
// vectors keep their elements in place.
void CompareTrails(const std::vector<SkyTrail>& before, const std::vector<SkyTrail>& after,
                   std::vector<const SkyTrail*>& removed, std::vector<const SkyTrail*>& added) {
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // Keys 1, 2, 2 against 2, 3 remove 1, pair one 2, remove the other and add 3.
        if (a == after.end() || (b != before.end() && TrailKey(*b) < TrailKey(*a))) {
            removed.push_back(&*b++);
        } else if (b == before.end() || TrailKey(*a) < TrailKey(*b)) {
            added.push_back(&*a++);
        } else {
            ++a;
            ++b;
        }
    }
}

}  // namespace trailvane
