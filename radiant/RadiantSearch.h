// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "radiant/RadiantSolver.h"

namespace trailvane {

// What a search measured the whole sky with before it took any radiant: its usable trails, in
// the order of their bits, and their measure over the grid, each trail counted whole; so that the
// search of nearly the same trails (a slider step) adds and takes away only the trails that
// changed. Opaque outside RadiantSearch.cpp.
struct SkyMeasure;

// The radiants of a night's trails, strongest first, or why none can be computed.
struct RadiantSearch {
    // Every radiant that stands out (Significant), strongest first, then the strongest peak of the
    // rest, which does not, when one remains. Each radiant's Weights are each trail's probability
    // of coming from it, the stronger radiants' shares taken out first.
    std::vector<RadiantSolution> Radiants;
    std::string Problem;  // why there is none (Russian); empty when the trails can hold one
    // The best contrasts of the random nights each of Radiants was set against, a list a
    // radiant, for a first answer of nearly the same trails (RadiantSettings::KnownNullPeaks).
    std::vector<std::vector<double>> NullPeaks;
    // The whole sky's measure it started from; null when the trails cannot hold a radiant.
    std::shared_ptr<const SkyMeasure> Measure;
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
// or trails that all lie on one great circle. Given the measure of an earlier search with the
// same plotting error (`previous`), the whole sky's measure is made from it by the trails that
// came and went, the same to rounding; without one, afresh.
RadiantSearch FindRadiants(std::span<const SkyTrail> trails, const RadiantSettings& settings = {},
                           const SkyMeasure* previous = nullptr);

// How far about the place a radiant is expected at its convergence is looked for: the listed
// showers' own spread and a hand plot's error of a few degrees.
inline constexpr double ExpectedReach = 4.5;  // degrees

// A radiant expected at a known place (a listed shower active on the night), tested there alone.
struct ExpectedTest {
    // The chance that the same trails turned to random directions converge near the place as
    // well as these do, paid for the places tried: each place has the share of the level its rate
    // has of all the places' rates (Šidák: 1 - (1 - p)^(rates / rate), 1 - (1 - p)^places when
    // the rates are equal).
    double P = 1.0;
    // The mixture fitted from the place, with its error, when P is at most SignificanceLevel.
    std::optional<RadiantSolution> Radiant;
};

// Tests each place where it lies: the convergence is the best contrast (as FindRadiants measures
// it, each trail counted with its weight in `weights`, by trail, one with less than a fiftieth
// left not at all) within ExpectedReach of the place against the ring 15-25° about it; it is set
// against the extreme-value law of the same measure on settings.NullNights nights of the trails
// turned to random directions. `rates` (by place) is how many meteors each place is expected
// to give, a place of rate 0 never claimed: a place expected to give more is given more of the
// level, so that a major shower among minor ones is not paid for as if it were one of them, while
// the chance that any place is claimed on random trails stays the level. The radiant of a place
// that stands out is fitted from it on the same weights. Seeded; one answer a place, none for fewer
// than two trails measured.
std::vector<ExpectedTest> TestExpectedRadiants(std::span<const SkyTrail> trails,
                                               std::span<const double> weights,
                                               std::span<const Eigen::Vector3d> places,
                                               std::span<const double> rates,
                                               const RadiantSettings& settings = {});

}  // namespace trailvane
