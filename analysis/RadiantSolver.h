// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <span>
#include <vector>

#include "analysis/Calibration.h"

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

struct RadiantSolution {
    Eigen::Vector3d Direction;  // unit vector of the radiant
    SkyPoint Sky;
    ErrorEllipse Error;
    std::vector<double> Weights;  // final weight of each trail, 0..1, in input order
    int Used = 0;                 // trails whose final weight is at least one half
    int Iterations = 0;
};

// A trail's great circle normal, start × end; its length is the sine of the trail's length.
Eigen::Vector3d TrailNormal(const SkyTrail& trail);

// Angle in degrees between a point and a trail's great circle.
double MissAngle(const SkyTrail& trail, const Eigen::Vector3d& point);

// True when the point lies on the trail's great circle behind its start (within 180° back).
bool LiesBehindStart(const SkyTrail& trail, const Eigen::Vector3d& point);

// The point on the sky that the backward extensions of the trails pass closest to: the eigenvector
// of the smallest eigenvalue of the weighted sum of normal outer products, reweighted with Tukey's
// biweight until it settles (trails far off, such as sporadic ones, lose all pull), its sign chosen
// so that it lies behind the starts. Trails of zero length carry no weight. Throws RadiantError
// (Russian) for fewer than two trails of non-zero length, or trails that all lie on one great
// circle.
RadiantSolution SolveRadiant(std::span<const SkyTrail> trails);

}  // namespace trailvane
