// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/RadiantSolver.h"

#include <algorithm>
#include <cmath>

#include "radiant/RadiantSearch.h"
#include "radiant/SolverTerms.h"

namespace trailvane {

using solver::Degree;

// The normal is left unscaled: MissAngle divides by its length, while LiesBehindStart needs only a
// sign.
Eigen::Vector3d TrailNormal(const SkyTrail& trail) {
    return trail.Start.cross(trail.End);
}

double MissAngle(const SkyTrail& trail, const Eigen::Vector3d& point) {
    const Eigen::Vector3d normal = TrailNormal(trail);
    const double length = normal.norm();
    if (length < solver::ZeroLength) {
        return 90.0;
    }
    // Rounding can lift the ratio just above 1, where asin gives NaN, hence the cap.
    return std::asin(std::min(1.0, std::abs(normal.dot(point)) / length)) / Degree;
}

bool LiesBehindStart(const SkyTrail& trail, const Eigen::Vector3d& point) {
    // The tangent at the start pointing along the flight.
    const Eigen::Vector3d forward = TrailNormal(trail).cross(trail.Start);
    // This tests a half of the sky, so points off the great circle pass too.
    return forward.dot(point) < 0.0;
}

double ExtensionError(double trailLength, double distance, double endError) {
    solver::Prepared p;
    p.SinLength = std::sin(trailLength * Degree);
    p.CosLength = std::cos(trailLength * Degree);
    // MissVariance divides by this sine squared, and it vanishes near 180° as well as near 0°.
    if (p.SinLength < solver::ZeroLength) {
        return 180.0;
    }
    // The variance stays in square degrees. With chart factors of 1, a 10° trail, distance 10° and
    // error 1° give (0.342² + 0.174²) / 0.174² = 4.9, so about 2.2°.
    const double variance = solver::MissVariance(p, std::sin(distance * Degree),
                                                 std::cos(distance * Degree), endError * endError);
    return std::sqrt(variance);
}

double DirectionLikelihood(const SkyTrail& trail, const Eigen::Vector3d& point, double endError,
                           double extraSpread) {
    // Terms compares variances with squared sines, so they must be in radians.
    const double endVariance = endError * endError * Degree * Degree;
    const double extraVariance = extraSpread * extraSpread * Degree * Degree;
    return solver::Terms(solver::Prepare(trail), point, endVariance, extraVariance).Likelihood;
}

RadiantOutcome SolveRadiant(std::span<const SkyTrail> trails, const RadiantSettings& settings) {
    RadiantSettings strongest = settings;
    strongest.MaxRadiants = 1;
    RadiantSearch search = FindRadiants(trails, strongest);
    if (search.Radiants.empty()) {
        return {std::nullopt, std::move(search.Problem)};
    }
    // The front radiant may be one that does not stand out; callers must check Significant.
    return {std::move(search.Radiants.front()), {}};
}

}  // namespace trailvane
