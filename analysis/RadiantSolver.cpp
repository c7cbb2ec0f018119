// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RadiantSolver.h"

#include <erfa.h>
#include <erfam.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "base/Texts.h"

namespace trailvane {

namespace {

constexpr double Degree = ERFA_DD2R;
// Below this a trail's normal is taken as zero: its ends coincide.
constexpr double ZeroLength = 1e-12;
// The back-traced likelihood is first looked at on points this far apart over the sky.
constexpr double GridSpacing = 5.0 * Degree;
// A radiant stands out from its surroundings: the measure at a point is set against its mean on
// a ring this far away, so that the broad drift of all meteors away from the sky above the
// horizon is not taken for a radiant.
constexpr double RingInner = 15.0 * Degree;
constexpr double RingOuter = 25.0 * Degree;
// The share of radiant trails the convergence measure assumes: any fixed share gives a fair
// test, and a quarter keeps minor showers within reach.
constexpr double AssumedShare = 0.25;
constexpr int MaxFitIterations = 200;
// How far the trails' own scatter may narrow or widen what the plotting error setting allows.
constexpr double MinScale = 0.2;
constexpr double MaxScale = 3.0;

// A shower's members do not come from one point: their own radiants scatter by about a degree,
// and more for a radiant low in the sky. Taken with the plotting error, it keeps a few long
// trails from carrying the fit.
constexpr double MemberSpread = 1.0 * Degree;

constexpr double SpreadVariance() {
    return MemberSpread * MemberSpread;
}

// I0(k)·e^-k, the modified Bessel function scaled to stay finite for the large concentrations of
// long, well plotted trails: the polynomials of Abramowitz and Stegun (9.8.1, 9.8.2), good to a
// few parts in ten million, as this is worked out for every trail at every point of the sky.
double ScaledBesselI0(double kappa) {
    const double t = kappa / 3.75;
    if (t < 1.0) {
        const double u = t * t;
        return (1.0 +
                u * (3.5156229 +
                     u * (3.0899424 +
                          u * (1.2067492 + u * (0.2659732 + u * (0.0360768 + u * 0.0045813)))))) *
               std::exp(-kappa);
    }
    const double v = 1.0 / t;
    return (0.39894228 +
            v * (0.01328592 +
                 v * (0.00225319 +
                      v * (-0.00157565 +
                           v * (0.00916281 +
                                v * (-0.02057706 +
                                     v * (0.02635537 + v * (-0.01647633 + v * 0.00392377)))))))) /
           std::sqrt(kappa);
}

// A trail with what the likelihood needs of it worked out once.
struct Prepared {
    Eigen::Vector3d Start;
    Eigen::Vector3d Normal;    // unit normal of its great circle
    Eigen::Vector3d Backward;  // unit tangent at the start, pointing away from the end
    double SinLength = 0.0;
    double CosLength = 1.0;
    bool Usable = false;
};

Prepared Prepare(const SkyTrail& trail) {
    Prepared p;
    p.Start = trail.Start;
    const Eigen::Vector3d normal = trail.Start.cross(trail.End);
    const double sine = normal.norm();
    if (sine < ZeroLength) {
        return p;
    }
    p.Normal = normal / sine;
    p.Backward = trail.Start.cross(p.Normal);
    p.SinLength = sine;
    p.CosLength = trail.Start.dot(trail.End);
    p.Usable = true;
    return p;
}

// The variance across the trail's line (radians squared) of its backward extension at a point
// whose distance from the start has this sine and cosine.
double MissVariance(const Prepared& p, double sinDistance, double cosDistance, double endVariance) {
    // A sideways error at one end moves the line at the point by sin(distance to the other end)
    // over sin(length).
    const double fromStart = sinDistance * p.CosLength + cosDistance * p.SinLength;
    return endVariance * (fromStart * fromStart + sinDistance * sinDistance) /
           (p.SinLength * p.SinLength);
}

struct PointTerms {
    double Likelihood = 1.0;    // against a random direction
    double MissVariance = 0.0;  // radians squared; 0 when the point says nothing of the trail
};

PointTerms Terms(const Prepared& p, const Eigen::Vector3d& point, double endVariance,
                 double extraVariance) {
    const double cosDistance = p.Start.dot(point);
    if (!p.Usable) {
        return {};
    }
    const double sinDistance2 = 1.0 - cosDistance * cosDistance;
    if (sinDistance2 < 1e-18) {
        return {};
    }
    const double sinDistance = std::sqrt(sinDistance2);
    const double variance = MissVariance(p, sinDistance, cosDistance, endVariance) + extraVariance;
    const double kappa = sinDistance2 / variance;
    const double cosAngle = p.Backward.dot(point) / sinDistance;
    return {std::exp(kappa * (cosAngle - 1.0)) / ScaledBesselI0(kappa), variance};
}

std::vector<Prepared> PrepareAll(std::span<const SkyTrail> trails) {
    std::vector<Prepared> prepared;
    prepared.reserve(trails.size());
    for (const SkyTrail& trail : trails) {
        prepared.push_back(Prepare(trail));
    }
    return prepared;
}

// Points about GridSpacing apart over the whole sky (a Fibonacci lattice), each with the points
// of its ring: trails plotted the wrong way round converge on the far side.
struct SkyGrid {
    std::vector<Eigen::Vector3d> Points;
    std::vector<std::vector<std::size_t>> Rings;
};

const SkyGrid& Grid() {
    static const SkyGrid grid = [] {
        SkyGrid made;
        const int count = static_cast<int>(4.0 * std::numbers::pi / (GridSpacing * GridSpacing));
        const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < count; ++i) {
            const double z = 1.0 - (2.0 * i + 1.0) / count;
            const double r = std::sqrt(1.0 - z * z);
            made.Points.emplace_back(r * std::cos(golden * i), r * std::sin(golden * i), z);
        }
        made.Rings.resize(made.Points.size());
        for (std::size_t i = 0; i < made.Points.size(); ++i) {
            for (std::size_t j = 0; j < made.Points.size(); ++j) {
                const double cosine = made.Points[i].dot(made.Points[j]);
                if (cosine <= std::cos(RingInner) && cosine >= std::cos(RingOuter)) {
                    made.Rings[i].push_back(j);
                }
            }
        }
        return made;
    }();
    return grid;
}

struct GridPeak {
    Eigen::Vector3d Point;
    double Contrast = 0.0;
};

// The grid point where the trails converge best against their surroundings. The measure at a
// point is the log-likelihood of a mixture that takes AssumedShare of the trails from the point
// and the rest at random; the peak is where it rises most above its ring.
GridPeak Peak(std::span<const Prepared> trails, double endVariance) {
    const SkyGrid& grid = Grid();
    std::vector<double> measure(grid.Points.size(), 0.0);
    // A point far off a well plotted trail's line is a point it surely does not come from; its
    // share of the measure is then the background's alone, without the costly terms.
    const double offLine = std::log1p(-AssumedShare);
    for (const Prepared& trail : trails) {
        if (!trail.Usable) {
            continue;
        }
        for (std::size_t k = 0; k < grid.Points.size(); ++k) {
            const Eigen::Vector3d& point = grid.Points[k];
            const double cosDistance = trail.Start.dot(point);
            const double sinDistance2 = 1.0 - cosDistance * cosDistance;
            if (sinDistance2 < 1e-18) {
                continue;
            }
            const double sinDistance = std::sqrt(sinDistance2);
            const double variance =
                MissVariance(trail, sinDistance, cosDistance, endVariance) + SpreadVariance();
            const double kappa = sinDistance2 / variance;
            const double exponent = kappa * (trail.Backward.dot(point) / sinDistance - 1.0);
            if (exponent < -40.0) {
                measure[k] += offLine;
                continue;
            }
            const double likelihood = std::exp(exponent) / ScaledBesselI0(kappa);
            measure[k] += std::log1p(AssumedShare * (likelihood - 1.0));
        }
    }
    GridPeak best{grid.Points.front(), -1e300};
    for (std::size_t k = 0; k < grid.Points.size(); ++k) {
        double ring = 0.0;
        for (const std::size_t j : grid.Rings[k]) {
            ring += measure[j];
        }
        const double contrast =
            measure[k] - ring / static_cast<double>(std::max<std::size_t>(grid.Rings[k].size(), 1));
        if (contrast > best.Contrast) {
            best = {grid.Points[k], contrast};
        }
    }
    return best;
}

struct MixtureFit {
    Eigen::Vector3d Point;
    double Share = 0.5;
    std::vector<double> Membership;
    double Scatter = 1.0;  // the members' misses over the ones the variances allow, rms
};

// The mixture of a radiant and random trails fitted from a starting point by expectation and
// maximisation: each trail's probability of coming from the radiant, then the point the likely
// members' extensions pass closest to, each weighed by how well its extension is known there.
// `pick` lists the trails to use (a trail may come more than once).
MixtureFit FitMixture(std::span<const Prepared> trails, std::span<const std::size_t> pick,
                      const Eigen::Vector3d& start, double share, double endVariance, double scale,
                      int iterations) {
    MixtureFit fit{start, share, std::vector<double>(trails.size(), 0.0)};
    std::vector<double> membership(pick.size(), 0.0);
    const double factor = scale * scale;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        Eigen::Matrix3d sum = Eigen::Matrix3d::Zero();
        double total = 0.0;
        double chiSquare = 0.0;
        for (std::size_t k = 0; k < pick.size(); ++k) {
            const Prepared& trail = trails[pick[k]];
            const PointTerms terms =
                Terms(trail, fit.Point, endVariance * factor, SpreadVariance() * factor);
            const double odds = fit.Share * terms.Likelihood;
            membership[k] = odds / (odds + 1.0 - fit.Share);
            total += membership[k];
            if (terms.MissVariance > 0.0) {
                const double miss = trail.Normal.dot(fit.Point);
                chiSquare += membership[k] * miss * miss / (terms.MissVariance / factor);
                sum += membership[k] / terms.MissVariance * trail.Normal * trail.Normal.transpose();
            }
        }
        fit.Scatter = total > 0.0 ? std::sqrt(chiSquare / total) : 1.0;
        fit.Share = std::clamp(total / static_cast<double>(pick.size()), 1e-3, 1.0 - 1e-3);
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(sum);
        // Fewer than two trails with any pull cannot move the point.
        if (solver.eigenvalues()(1) <= 1e-12 * std::max(solver.eigenvalues()(2), 1e-300)) {
            break;
        }
        Eigen::Vector3d next = solver.eigenvectors().col(0);
        if (next.dot(fit.Point) < 0.0) {
            next = -next;
        }
        const double moved = (next - fit.Point).norm();
        fit.Point = next;
        if (moved < 1e-10) {
            break;
        }
    }
    for (std::size_t k = 0; k < pick.size(); ++k) {
        fit.Membership[pick[k]] = std::max(fit.Membership[pick[k]], membership[k]);
    }
    return fit;
}

// A trail turned about its middle by an angle: the same place and length, another direction.
SkyTrail Turned(const SkyTrail& trail, double angle) {
    const Eigen::Vector3d middle = (trail.Start + trail.End).normalized();
    const Eigen::AngleAxisd turn(angle, middle);
    return {turn * trail.Start, turn * trail.End};
}

// East and north at a point of the sky.
struct LocalAxes {
    Eigen::Vector3d East;
    Eigen::Vector3d North;
};

LocalAxes AxesAt(const Eigen::Vector3d& point) {
    Eigen::Vector3d east = Eigen::Vector3d::UnitZ().cross(point);
    if (east.norm() < 1e-12) {
        east = Eigen::Vector3d::UnitY();
    }
    east.normalize();
    return {east, point.cross(east)};
}

// The spread of the points about the centre as an ellipse, one standard deviation, degrees.
ErrorEllipse Spread(const std::vector<Eigen::Vector3d>& points, const Eigen::Vector3d& centre) {
    if (points.size() < 3) {
        return {};
    }
    const LocalAxes axes = AxesAt(centre);
    Eigen::Matrix2d covariance = Eigen::Matrix2d::Zero();
    Eigen::Vector2d mean = Eigen::Vector2d::Zero();
    std::vector<Eigen::Vector2d> offsets;
    offsets.reserve(points.size());
    for (const Eigen::Vector3d& point : points) {
        offsets.emplace_back(point.dot(axes.East), point.dot(axes.North));
        mean += offsets.back();
    }
    mean /= static_cast<double>(offsets.size());
    for (const Eigen::Vector2d& offset : offsets) {
        covariance += (offset - mean) * (offset - mean).transpose();
    }
    covariance /= static_cast<double>(offsets.size() - 1);
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> solver(covariance);
    const Eigen::Vector2d axis = solver.eigenvectors().col(1);
    // An axis has no sense of direction: keep the angle within 0..180.
    const double angle = std::fmod(std::atan2(axis.x(), axis.y()) / Degree + 360.0, 180.0);
    return {std::sqrt(std::max(solver.eigenvalues()(1), 0.0)) / Degree,
            std::sqrt(std::max(solver.eigenvalues()(0), 0.0)) / Degree, angle};
}

// The chance that a value of the Gumbel law fitted to the samples by their moments reaches the
// value; 1 with fewer than two samples or none that differ.
double GumbelTail(const std::vector<double>& samples, double value) {
    if (samples.size() < 2) {
        return 1.0;
    }
    double mean = 0.0;
    for (const double sample : samples) {
        mean += sample;
    }
    mean /= static_cast<double>(samples.size());
    double variance = 0.0;
    for (const double sample : samples) {
        variance += (sample - mean) * (sample - mean);
    }
    variance /= static_cast<double>(samples.size() - 1);
    if (!(variance > 0.0)) {
        return value > mean ? 0.0 : 1.0;
    }
    const double scale = std::sqrt(6.0 * variance) / std::numbers::pi;
    const double location = mean - std::numbers::egamma * scale;
    return -std::expm1(-std::exp(-(value - location) / scale));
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

double ExtensionError(double trailLength, double distance, double endError) {
    Prepared p;
    p.SinLength = std::sin(trailLength * Degree);
    p.CosLength = std::cos(trailLength * Degree);
    if (p.SinLength < ZeroLength) {
        return 180.0;
    }
    const double variance = MissVariance(p, std::sin(distance * Degree),
                                         std::cos(distance * Degree), endError * endError);
    return std::sqrt(variance);
}

double DirectionLikelihood(const SkyTrail& trail, const Eigen::Vector3d& point, double endError,
                           double extraSpread) {
    const double endVariance = endError * endError * Degree * Degree;
    const double extraVariance = extraSpread * extraSpread * Degree * Degree;
    return Terms(Prepare(trail), point, endVariance, extraVariance).Likelihood;
}

RadiantOutcome SolveRadiant(std::span<const SkyTrail> trails, const RadiantSettings& settings) {
    const std::vector<Prepared> prepared = PrepareAll(trails);
    std::vector<std::size_t> usable;
    Eigen::Matrix3d normals = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (prepared[i].Usable) {
            usable.push_back(i);
            normals += prepared[i].Normal * prepared[i].Normal.transpose();
        }
    }
    if (usable.size() < 2) {
        return {std::nullopt, texts::TooFewTrails(static_cast<int>(usable.size()))};
    }
    // With all trails on one great circle two eigenvalues are zero and any point of it fits.
    const Eigen::Vector3d spread =
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(normals).eigenvalues();
    if (spread(1) - spread(0) <= 1e-10 * spread(2)) {
        return {std::nullopt, std::string(texts::TrailsOnOneLine)};
    }

    const double endVariance = settings.EndError * settings.EndError * Degree * Degree;
    const GridPeak peak = Peak(prepared, endVariance);
    // The trails' real scatter sets the width the fit allows them, within limits: a night
    // plotted more carefully than the setting says keeps its chance passers-by out.
    MixtureFit fit =
        FitMixture(prepared, usable, peak.Point, 0.5, endVariance, 1.0, MaxFitIterations);
    double scale = 1.0;
    for (int pass = 0; pass < 3; ++pass) {
        scale = std::clamp(fit.Scatter * scale, MinScale, MaxScale);
        fit = FitMixture(prepared, usable, fit.Point, fit.Share, endVariance, scale,
                         MaxFitIterations);
    }

    RadiantSolution solution;
    solution.Direction = fit.Point;
    double ra = 0.0;
    double dec = 0.0;
    Eigen::Vector3d point = fit.Point;
    eraC2s(point.data(), &ra, &dec);
    solution.Sky = {eraAnp(ra) / Degree, dec / Degree};
    solution.Weights = fit.Membership;
    solution.Fraction = fit.Share;
    solution.Used = static_cast<int>(std::count_if(fit.Membership.begin(), fit.Membership.end(),
                                                   [](double w) { return w >= 0.5; }));

    std::mt19937_64 random(settings.Seed);
    // The error: the spread of the radiants of nights made by drawing the trails again at random.
    std::vector<Eigen::Vector3d> resampled;
    std::uniform_int_distribution<std::size_t> draw(0, usable.size() - 1);
    std::vector<std::size_t> pick(usable.size());
    for (int night = 0; night < settings.BootstrapNights; ++night) {
        for (std::size_t& index : pick) {
            index = usable[draw(random)];
        }
        resampled.push_back(
            FitMixture(prepared, pick, fit.Point, fit.Share, endVariance, scale, 30).Point);
    }
    solution.Error = Spread(resampled, fit.Point);

    // The significance: how often the same trails, each turned to a random direction about its
    // middle, converge at least as well somewhere on the grid.
    // The best convergence of a night is the largest of many measures over the sky, so over
    // random nights it follows the extreme-value (Gumbel) law: a few nights fix its two
    // parameters, and its tail gives chances far smaller than the nights could count.
    std::uniform_real_distribution<double> turn(0.0, 2.0 * std::numbers::pi);
    std::vector<SkyTrail> turned(trails.begin(), trails.end());
    std::vector<double> nullPeaks;
    for (int night = 0; night < settings.NullNights; ++night) {
        for (const std::size_t i : usable) {
            turned[i] = Turned(trails[i], turn(random));
        }
        nullPeaks.push_back(Peak(PrepareAll(turned), endVariance).Contrast);
    }
    solution.P = GumbelTail(nullPeaks, peak.Contrast);
    solution.Significant = solution.P <= SignificanceLevel;
    return {std::move(solution), {}};
}

}  // namespace trailvane
