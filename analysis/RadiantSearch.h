// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <vector>

#include "analysis/RadiantSolver.h"

namespace trailvane {

// The radiants of a night's trails, strongest first, or why none can be computed.
struct RadiantSearch {
    // Every radiant that stands out (Significant), strongest first, then the strongest peak of the
    // rest, which does not, when one remains. Each radiant's Weights are each trail's probability
    // of coming from it, the stronger radiants' shares taken out first.
    std::vector<RadiantSolution> Radiants;
    std::string Problem;  // why there is none (Russian); empty when the trails can hold one
};

// Finds every radiant that stands out, at most settings.MaxRadiants: the peaks of the trails'
// back-traced measure over the sky (as SolveRadiant's start), strongest first. Each peak is
// fitted by the mixture on the trails not yet taken, its error measured by resampling, and its
// contrast set against the extreme-value law of the best contrast of random-direction nights, the
// same nights for every peak, so that a peak anywhere on the sky must beat the best of a random
// night. A radiant taken gives back its members' share before the next peak is looked for; a fit
// that ends within 10° of a radiant taken is that radiant again and is passed over. The search
// stops at the first peak that does not stand out, which is listed last. Seeded: the same trails
// give the same answer. No radiant, with the reason, for fewer than two trails of non-zero length
// or trails that all lie on one great circle.
RadiantSearch FindRadiants(std::span<const SkyTrail> trails, const RadiantSettings& settings = {});

}  // namespace trailvane
