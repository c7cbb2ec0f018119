// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the radiant solver, the search for several radiants and the radiant map share: a
// trail's direction likelihood worked out once per trail, the whole-sky grid and its convergence
// measure, the mixture fit, the bootstrap ellipse and the extreme-value tail. Internal to
// analysis/.
#pragma once

#include <Eigen/Core>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "radiant/RadiantSolver.h"

namespace trailvane::solver {

inline constexpr double Degree = std::numbers::pi / 180.0;
// Below this a trail's normal is taken as zero: its ends coincide.
inline constexpr double ZeroLength = 1e-12;
// The back-traced likelihood is first looked at on points this far apart over the sky.
inline constexpr double GridSpacing = 5.0 * Degree;
// A radiant stands out from its surroundings: the measure at a point is set against its mean on
// a ring this far away, so that the broad drift of all meteors away from the sky above the
// horizon is not taken for a radiant.
inline constexpr double RingInner = 15.0 * Degree;
inline constexpr double RingOuter = 25.0 * Degree;
// The share of radiant trails the convergence measure assumes: any fixed share gives a fair
// test, and a quarter keeps minor showers within reach.
inline constexpr double AssumedShare = 0.25;
// A shower's members do not come from one point: their own radiants scatter by about a degree,
// and more for a radiant low in the sky. Taken with the plotting error, it keeps a few long
// trails from carrying the fit.
inline constexpr double MemberSpread = 1.0 * Degree;
inline constexpr double SpreadVariance = MemberSpread * MemberSpread;

// I0(k)·e^-k, the modified Bessel function scaled to stay finite for large concentrations.
double ScaledBesselI0(double kappa);

// A trail with what the likelihood needs of it worked out once.
struct Prepared {
    Eigen::Vector3d Start;
    Eigen::Vector3d Normal;    // unit normal of its great circle
    Eigen::Vector3d Backward;  // unit tangent at the start, pointing away from the end
    double SinLength = 0.0;
    double CosLength = 1.0;
    // The plotting variance across the trail at its start and at its end, as shares of the
    // variance the settings give; the fit's (MissVariance), not the measure's (GainKernel).
    double StartFactor = 1.0;
    double EndFactor = 1.0;
    bool Usable = false;
};

// The trail prepared; not Usable when its ends coincide. Plotted on a gnomonic chart about
// `tangent`, each end's error is the same length on the chart everywhere, so it covers less sky
// where the projection stretches away from the tangent point (the factors); without a tangent both
// factors are 1.
Prepared Prepare(const SkyTrail& trail, const std::optional<Eigen::Vector3d>& tangent = {});
std::vector<Prepared> PrepareAll(std::span<const SkyTrail> trails,
                                 const std::optional<Eigen::Vector3d>& tangent = {});

// The variance across the trail's line (radians squared) of its backward extension at a point
// whose distance from the start has this sine and cosine, each end's plotting variance endVariance
// times its factor.
double MissVariance(const Prepared& p, double sinDistance, double cosDistance, double endVariance);

struct PointTerms {
    double Likelihood = 1.0;    // against a random direction
    double MissVariance = 0.0;  // radians squared; 0 when the point says nothing of the trail
};

// The trail's direction likelihood at a point and the variance it rests on.
PointTerms Terms(const Prepared& p, const Eigen::Vector3d& point, double endVariance,
                 double extraVariance);

// Points about GridSpacing apart over the whole sky (a Fibonacci lattice), each with the points
// of its ring and its nearest neighbours: trails plotted the wrong way round converge on the far
// side.
struct SkyGrid {
    std::vector<Eigen::Vector3d> Points;
    std::vector<std::vector<std::size_t>> Rings;
    std::vector<std::vector<std::size_t>> Neighbours;  // within 1.6 grid spacings
};

const SkyGrid& Grid();

// Points of the sky in single precision, coordinate by coordinate, so that a trail's terms at
// all of them are worked out a few points at a time.
struct PointArrays {
    Eigen::ArrayXf X;
    Eigen::ArrayXf Y;
    Eigen::ArrayXf Z;

    Eigen::Index Size() const { return X.size(); }
};

PointArrays ToArrays(std::span<const Eigen::Vector3d> points);

// A trail's gain at many points at once: how much the log-likelihood of its direction rises when
// AssumedShare of trails come from the point and the rest at random, against all at random,
// log(1 + AssumedShare / (1 - AssumedShare) · Likelihood), with the plotting variance
// endVariance and the members' spread. At least 0, and 0 where the point lies farther from the
// trail's start than the angle whose cosine is reachCosine (-1 for the whole sky). The arrays it
// works in are kept between trails.
class GainKernel {
public:
    explicit GainKernel(PointArrays points);

    const PointArrays& Points() const { return m_points; }
    // The gains of a usable trail, one per point, valid until the next call.
    const Eigen::ArrayXf& Gains(const Prepared& trail, double endVariance, double reachCosine);

private:
    // Below this exponent the likelihood is so small that 1 + odds times it is 1 in single
    // precision, even with the largest factor the rest of the likelihood can give (e^3.75 for
    // the small concentrations' I0, 145 for the square root over the large ones' polynomial):
    // the gain there is exactly 0 and is not worked out.
    static constexpr float NegligibleExponent = -30.0F;
    // Room for the kept points to fill whole packets.
    static constexpr Eigen::Index KeptSlack = 16;

    // Lists the points whose gain is not 0 for certain (m_margin above 0), nearer the start
    // than the reach.
    void KeepWhereGainCounts(float reachCosine);

    PointArrays m_points;
    // At every point: the cosine and sine of its distance from the start, its share along the
    // backward tangent, and how far its exponent stays above NegligibleExponent, in units of
    // the variance.
    Eigen::ArrayXf m_cosDistance;
    Eigen::ArrayXf m_sinDistance2;
    Eigen::ArrayXf m_sinDistance;
    Eigen::ArrayXf m_backward;
    Eigen::ArrayXf m_margin;
    Eigen::ArrayXf m_gains;
    // The points kept, and what the gain needs of them gathered one after the other; the gains
    // worked out there are then scattered back into m_gains.
    std::vector<Eigen::Index> m_kept;
    Eigen::ArrayXf m_keptCos;
    Eigen::ArrayXf m_keptSin2;
    Eigen::ArrayXf m_keptSin;
    Eigen::ArrayXf m_keptBackward;
    Eigen::ArrayXf m_keptKappa;
    Eigen::ArrayXf m_keptExponent;
    Eigen::ArrayXf m_inner;
    Eigen::ArrayXf m_ratio;  // the likelihood over exp of its exponent, as far as it is taken
    Eigen::ArrayXf m_keptGains;
};

// Adds to each grid point's measure, for the listed trails, factor times the trail's gain there
// (GainKernel): the log-likelihood of the mixture less that of random directions alone, which
// changes every point's measure by the same amount per trail and so leaves the contrasts as they
// would be with the mixture's own.
void AddMeasure(std::vector<double>& measure, std::span<const Prepared> trails,
                std::span<const std::size_t> indices, std::span<const double> factors,
                double endVariance);

// Each grid point's measure less its mean on the ring: how far it rises above its surroundings.
std::vector<double> Contrasts(const std::vector<double>& measure);

struct MixtureFit {
    Eigen::Vector3d Point;
    double Share = 0.5;
    std::vector<double> Membership;  // by trail: its weight times its probability of the radiant
    double Scatter = 1.0;            // the members' misses over the ones the variances allow, rms
    double Weight = 0.0;             // the listed trails' weights summed
};

// The mixture of a radiant and random trails fitted from a starting point by expectation and
// maximisation. `pick` lists the trails to use (a trail may come more than once); `weights` (by
// trail, all 1 when empty) is how much of each trail is still free of radiants found before. It
// stops after `iterations`, or once the point moves less than `tolerance` radians.
MixtureFit FitMixture(std::span<const Prepared> trails, std::span<const std::size_t> pick,
                      std::span<const double> weights, const Eigen::Vector3d& start, double share,
                      double endVariance, double scale, int iterations, double tolerance = 1e-10);

// A trail turned about its middle by an angle: the same place and length, another direction.
SkyTrail Turned(const SkyTrail& trail, double angle);

// The spread of the points about the centre as an ellipse, one standard deviation, degrees.
ErrorEllipse Spread(const std::vector<Eigen::Vector3d>& points, const Eigen::Vector3d& centre);

// The chance that a value of the Gumbel law fitted to the samples by their moments reaches the
// value; 1 with fewer than two samples or none that differ.
double GumbelTail(const std::vector<double>& samples, double value);

// A unit vector as right ascension 0..360 and declination, degrees.
SkyPoint SkyOf(const Eigen::Vector3d& direction);

}  // namespace trailvane::solver
