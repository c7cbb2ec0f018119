// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RadiantSolver.h"

#include <erfa.h>
#include <erfam.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>

#include "analysis/AnalysisErrors.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

constexpr double Degree = ERFA_DD2R;
// Below this a trail's normal is taken as zero: its ends coincide.
constexpr double ZeroLength = 1e-12;
// The robust scale never goes below this, so a handful of trails that meet exactly still converge.
constexpr double ScaleFloor = 0.05 * Degree;
constexpr int MaxIterations = 100;

struct Eigen3 {
    Eigen::Vector3d Values;
    Eigen::Matrix3d Vectors;
};

Eigen3 Solve(const Eigen::Matrix3d& sum) {
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(sum);
    return {solver.eigenvalues(), solver.eigenvectors()};
}

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Tukey's biweight with the usual tuning constant.
double RobustWeight(double residual, double scale) {
    const double r = residual / scale;
    constexpr double c = 4.685;
    if (r >= c) {
        return 0.0;
    }
    const double t = 1.0 - (r / c) * (r / c);
    return t * t;
}

}  // namespace

Eigen::Vector3d TrailNormal(const SkyTrail& trail) {
    return trail.Start.cross(trail.End);
}

double MissAngle(const SkyTrail& trail, const Eigen::Vector3d& point) {
    const Eigen::Vector3d normal = TrailNormal(trail);
    const double length = normal.norm();
    if (length < ZeroLength) {
        return 90.0;
    }
    return std::asin(std::min(1.0, std::abs(normal.dot(point)) / length)) / Degree;
}

bool LiesBehindStart(const SkyTrail& trail, const Eigen::Vector3d& point) {
    // The tangent at the start pointing along the flight.
    const Eigen::Vector3d forward = TrailNormal(trail).cross(trail.Start);
    return forward.dot(point) < 0.0;
}

RadiantSolution SolveRadiant(std::span<const SkyTrail> trails) {
    std::vector<Eigen::Vector3d> normals;
    std::vector<double> lengths;
    normals.reserve(trails.size());
    lengths.reserve(trails.size());
    int usable = 0;
    for (const SkyTrail& trail : trails) {
        normals.push_back(TrailNormal(trail));
        lengths.push_back(normals.back().norm());
        usable += lengths.back() >= ZeroLength ? 1 : 0;
    }
    if (usable < 2) {
        throw RadiantError(texts::TooFewTrails(usable));
    }

    RadiantSolution solution;
    solution.Weights.assign(trails.size(), 1.0);
    std::vector<double> residuals(trails.size(), 0.0);
    Eigen::Vector3d radiant = Eigen::Vector3d::Zero();
    Eigen3 eigen;
    for (int iteration = 0; iteration < MaxIterations; ++iteration) {
        Eigen::Matrix3d sum = Eigen::Matrix3d::Zero();
        for (std::size_t i = 0; i < normals.size(); ++i) {
            sum += solution.Weights[i] * normals[i] * normals[i].transpose();
        }
        eigen = Solve(sum);
        // With all trails on one great circle two eigenvalues are zero and any point of it fits.
        if (eigen.Values(1) - eigen.Values(0) <= 1e-10 * eigen.Values(2)) {
            throw RadiantError(std::string(texts::TrailsOnOneLine));
        }
        const Eigen::Vector3d next = eigen.Vectors.col(0);
        const bool settled = iteration > 0 && std::abs(next.dot(radiant)) > 1.0 - 1e-14;
        radiant = next;
        solution.Iterations = iteration + 1;

        std::vector<double> active;
        for (std::size_t i = 0; i < normals.size(); ++i) {
            if (lengths[i] >= ZeroLength) {
                residuals[i] =
                    std::asin(std::min(1.0, std::abs(normals[i].dot(radiant)) / lengths[i]));
                active.push_back(residuals[i]);
            }
        }
        const double scale = std::max(1.4826 * Median(active), ScaleFloor);
        std::vector<double> weights(normals.size(), 0.0);
        for (std::size_t i = 0; i < normals.size(); ++i) {
            weights[i] = lengths[i] >= ZeroLength ? RobustWeight(residuals[i], scale) : 0.0;
        }
        // Fewer than two trails left with any pull cannot hold a radiant: keep the last weights.
        if (std::count_if(weights.begin(), weights.end(), [](double w) { return w > 0.0; }) < 2) {
            break;
        }
        solution.Weights = std::move(weights);
        if (settled) {
            break;
        }
    }

    // The sign that puts the radiant behind the starts, by the weighted vote of the trails.
    double vote = 0.0;
    for (std::size_t i = 0; i < trails.size(); ++i) {
        if (lengths[i] >= ZeroLength) {
            const Eigen::Vector3d forward = normals[i].cross(trails[i].Start).normalized();
            vote -= solution.Weights[i] * lengths[i] * forward.dot(radiant);
        }
    }
    if (vote < 0.0) {
        radiant = -radiant;
    }
    solution.Direction = radiant;
    double ra = 0.0;
    double dec = 0.0;
    eraC2s(radiant.data(), &ra, &dec);
    solution.Sky = {eraAnp(ra) / Degree, dec / Degree};

    // Covariance on the tangent plane at the radiant: the residual variance over the curvature of
    // the weighted sum along each of the other two eigenvectors.
    double weightSum = 0.0;
    for (std::size_t i = 0; i < trails.size(); ++i) {
        weightSum += solution.Weights[i];
        solution.Used += solution.Weights[i] >= 0.5 ? 1 : 0;
    }
    Eigen::Matrix3d sum = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < normals.size(); ++i) {
        sum += solution.Weights[i] * normals[i] * normals[i].transpose();
    }
    eigen = Solve(sum);
    const double variance = weightSum > 2.0 ? eigen.Values(0) / (weightSum - 2.0) : 0.0;
    const double major = std::sqrt(variance / (eigen.Values(1) - eigen.Values(0)));
    const double minor = std::sqrt(variance / std::max(eigen.Values(2) - eigen.Values(0), 1e-300));
    solution.Error.Major = major / Degree;
    solution.Error.Minor = minor / Degree;
    // Position angle of the major axis: its direction against the local north and east.
    const Eigen::Vector3d axis = eigen.Vectors.col(1);
    const Eigen::Vector3d east = Eigen::Vector3d(-std::sin(ra), std::cos(ra), 0.0);
    const Eigen::Vector3d north = radiant.cross(east);
    double angle = std::atan2(axis.dot(east), axis.dot(north)) / Degree;
    // An axis has no sense of direction: keep the angle within 0..180.
    angle = std::fmod(angle + 360.0, 180.0);
    solution.Error.Angle = angle;
    return solution;
}

}  // namespace trailvane
