// SPDX-License-Identifier: GPL-3.0-or-later
// What changed between two sets of trails, for the measures that are kept from one slider step to
// the next (the radiant map's cells, the search's whole sky): only the trails that came or went
// are worked out again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "radiant/RadiantSolver.h"

namespace trailvane {

// A trail as the bits of its ends' coordinates: an order in which equal trails come together,
// whatever their values.
std::array<std::uint64_t, 6> TrailKey(const SkyTrail& trail);

// Orders the trails by TrailKey.
void SortByKey(std::vector<SkyTrail>& trails);

// The trails of `before` missing from `after` and those of `after` new to it, both lists sorted
// by TrailKey; a trail listed twice counts twice. The pointers point into the lists.
void CompareTrails(const std::vector<SkyTrail>& before, const std::vector<SkyTrail>& after,
                   std::vector<const SkyTrail*>& removed, std::vector<const SkyTrail*>& added);

}  // namespace trailvane
