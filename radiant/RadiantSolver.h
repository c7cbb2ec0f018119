// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "sky/Calibration.h"

namespace trailvane {

// A plotted trail on the sky: unit vectors (J2000) of its start and its end.
struct SkyTrail {
    Eigen::Vector3d Start;
    Eigen::Vector3d End;
};

// The error ellipse of a radiant, one standard deviation, in degrees on the sky.
struct ErrorEllipse {
    double Major = 0.0;
    double Minor = 0.0;
    double Angle = 0.0;  // position angle of the major axis, degrees from north through east
};

// How a night's trails are read.
struct RadiantSettings {
    // The standard error of each plotted end across the trail, degrees: what a plotted trail's
    // direction is worth. A careful hand plot on a printed chart is good to about a degree.
    double EndError = 1.0;
    // The tangent point of the gnomonic chart the trails were plotted on, if known: EndError is
    // then the error there, and elsewhere that of an end off by the same length on the chart.
    std::optional<Eigen::Vector3d> ChartTangent;
    // Random-direction nights drawn to judge how far the trails really converge; the chance is
    // read from the extreme-value law fitted to them.
    int NullNights = 39;
    // Resampled nights that measure the radiant's error.
    int BootstrapNights = 200;
    unsigned Seed = 20251214;
    // Radiants a search for several reports at most (FindRadiants); SolveRadiant looks for one.
    int MaxRadiants = 6;
    // Where the random nights and resampled nights run: several at once on the runner, in turn
    // without one. Each has a seed of its own, so the answer is the same either way.
    const ParallelRunner* Runner = nullptr;
    // For a first answer: each radiant's chance read from these best contrasts of random nights
    // (RadiantSearch::NullPeaks of the last search of nearly the same trails), the n-th list for
    // the n-th radiant, instead of drawing nights; a radiant beyond the lists gets P = 1.
    const std::vector<std::vector<double>>* KnownNullPeaks = nullptr;
};

inline constexpr double SignificanceLevel = 0.01;

// The point the trails' backward extensions pass closest to, with what it rests on.
struct RadiantSolution {
    Eigen::Vector3d Direction;  // unit vector of the radiant
    SkyPoint Sky;
    ErrorEllipse Error;
    // Each trail's probability of coming from the radiant rather than at random, in input order;
    // zero for a trail of no length.
    std::vector<double> Weights;
    int Used = 0;           // support: trails whose probability is at least one half
    double Fraction = 0.0;  // the share of the trails the radiant accounts for
    // The chance that trails of the same places and lengths, pointing at random, converge as well
    // as these do, and whether that chance is at most SignificanceLevel.
    double P = 1.0;
    bool Significant = false;
};

// A radiant, or the reason (Russian) why none can be computed.
struct RadiantOutcome {
    std::optional<RadiantSolution> Radiant;
    std::string Problem;  // empty with a radiant
};

// A trail's great circle normal, start × end; its length is the sine of the trail's length.
Eigen::Vector3d TrailNormal(const SkyTrail& trail);

// Angle in degrees between a point and a trail's great circle.
double MissAngle(const SkyTrail& trail, const Eigen::Vector3d& point);

// True when the point lies on the trail's great circle behind its start (within 180° back).
bool LiesBehindStart(const SkyTrail& trail, const Eigen::Vector3d& point);

// Degrees across the trail's line, at a point `distance` degrees behind its start, that its
// backward extension may stray by when each end is plotted with the given error (degrees).
double ExtensionError(double trailLength, double distance, double endError);

// How much likelier the trail's direction is if it comes from the point than if it points at
// random: the trail's direction at its start against the direction to the point, with the spread
// the plotting error allows there (a von Mises law). 1 for a trail of no length and for a point
// at its start or opposite, where the direction says nothing; near 0 for a point ahead.
double DirectionLikelihood(const SkyTrail& trail, const Eigen::Vector3d& point, double endError,
                           double extraSpread = 0.0);

// Finds the radiant: the peak of the trails' back-traced likelihood over the sky, then a mixture
// fit (radiant plus random trails) from there; its error from resampling the trails, its
// significance from nights of the same trails turned to random directions, through the
// extreme-value law their best convergences follow. Both are seeded, so
// the same trails give the same answer. No radiant, with the reason, for fewer than two trails of
// non-zero length or trails that all lie on one great circle.
RadiantOutcome SolveRadiant(std::span<const SkyTrail> trails, const RadiantSettings& settings = {});

}  // namespace trailvane
