// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/SolverTerms.h"

#include <erfa.h>

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <optional>

namespace trailvane::solver {

namespace {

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

// The share of the plotting variance at the tangent point that an end at `point` has across a
// trail whose great circle has this normal. The gnomonic projection stretches the chart by 1/cos² r
// along the radius from the tangent point and by 1/cos r across it (r the distance), so an error
// of the same length on the chart is that much less sky; across the trail is along the normal.
double ChartFactor(const Eigen::Vector3d& tangent, const Eigen::Vector3d& point,
                   const Eigen::Vector3d& normal) {
    const double cosine = tangent.dot(point);
    if (cosine <= 0.0) {
        return 1.0;
    }
    const Eigen::Vector3d outward = cosine * point - tangent;
    const double sine = outward.norm();
    const double radial = sine > 1e-12 ? normal.dot(outward) / sine : 0.0;
    const double cosine2 = cosine * cosine;
    return cosine2 * (cosine2 * radial * radial + 1.0 - radial * radial);
}

// The longest step the fit takes at once: its linear model of the misses holds over a few degrees.
constexpr double MaxStep = 2.0 * Degree;

// A trail's miss at a point over the miss's standard deviation there (as Terms has it), and the
// gradient of that ratio over the sky.
struct Residual {
    double Value = 0.0;
    Eigen::Vector3d Gradient = Eigen::Vector3d::Zero();
};

// The deviation grows with the point's distance from the trail, so the ratio is in effect the
// angle by which the trail's direction misses the point, the quantity the plotting error spreads
// normally. Its gradient takes the deviation's change with the point into account: weighted least
// squares of the misses with the deviations held fixed would pull the point towards the trails,
// by the distance times the direction's variance, degrees on a hand plot.
std::optional<Residual> MissResidual(const Prepared& p, const Eigen::Vector3d& point,
                                     double endVariance, double extraVariance) {
    const double cosDistance = p.Start.dot(point);
    const double sinDistance2 = 1.0 - cosDistance * cosDistance;
    if (!p.Usable || sinDistance2 < 1e-18) {
        return std::nullopt;
    }
    const double sinDistance = std::sqrt(sinDistance2);
    const double variance = MissVariance(p, sinDistance, cosDistance, endVariance) + extraVariance;
    // MissVariance's change with the cosine of the distance, the sine following it.
    const double fromStart = sinDistance * p.CosLength + cosDistance * p.SinLength;
    const double fromStartChange = p.SinLength - cosDistance / sinDistance * p.CosLength;
    const double varianceChange =
        2.0 * endVariance *
        (p.StartFactor * fromStart * fromStartChange - p.EndFactor * cosDistance) /
        (p.SinLength * p.SinLength);
    const double miss = p.Normal.dot(point);
    const double deviation = std::sqrt(variance);
    return Residual{
        miss / deviation,
        p.Normal / deviation - miss * varianceChange / (2.0 * variance * deviation) * p.Start};
}

}  // namespace

// The polynomials of Abramowitz and Stegun (9.8.1, 9.8.2), good to a few parts in ten million, as
// this is worked out for every trail at every point of the sky.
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

Prepared Prepare(const SkyTrail& trail, const std::optional<Eigen::Vector3d>& tangent) {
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
    if (tangent) {
        p.StartFactor = ChartFactor(*tangent, trail.Start, p.Normal);
        p.EndFactor = ChartFactor(*tangent, trail.End, p.Normal);
    }
    return p;
}

std::vector<Prepared> PrepareAll(std::span<const SkyTrail> trails,
                                 const std::optional<Eigen::Vector3d>& tangent) {
    std::vector<Prepared> prepared;
    prepared.reserve(trails.size());
    for (const SkyTrail& trail : trails) {
        prepared.push_back(Prepare(trail, tangent));
    }
    return prepared;
}

double MissVariance(const Prepared& p, double sinDistance, double cosDistance, double endVariance) {
    // A sideways error at one end moves the line at the point by sin(distance to the other end)
    // over sin(length).
    const double fromStart = sinDistance * p.CosLength + cosDistance * p.SinLength;
    return endVariance *
           (p.StartFactor * fromStart * fromStart + p.EndFactor * sinDistance * sinDistance) /
           (p.SinLength * p.SinLength);
}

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
        made.Neighbours.resize(made.Points.size());
        const double near = std::cos(1.6 * GridSpacing);
        for (std::size_t i = 0; i < made.Points.size(); ++i) {
            for (std::size_t j = 0; j < made.Points.size(); ++j) {
                const double cosine = made.Points[i].dot(made.Points[j]);
                if (cosine <= std::cos(RingInner) && cosine >= std::cos(RingOuter)) {
                    made.Rings[i].push_back(j);
                }
                if (j != i && cosine >= near) {
                    made.Neighbours[i].push_back(j);
                }
            }
        }
        return made;
    }();
    return grid;
}

PointArrays ToArrays(std::span<const Eigen::Vector3d> points) {
    const auto size = static_cast<Eigen::Index>(points.size());
    PointArrays arrays{Eigen::ArrayXf(size), Eigen::ArrayXf(size), Eigen::ArrayXf(size)};
    for (Eigen::Index k = 0; k < size; ++k) {
        const Eigen::Vector3d& point = points[static_cast<std::size_t>(k)];
        arrays.X(k) = static_cast<float>(point.x());
        arrays.Y(k) = static_cast<float>(point.y());
        arrays.Z(k) = static_cast<float>(point.z());
    }
    return arrays;
}

GainKernel::GainKernel(PointArrays points)
    : m_points(std::move(points)),
      m_cosDistance(m_points.Size()),
      m_sinDistance2(m_points.Size()),
      m_sinDistance(m_points.Size()),
      m_backward(m_points.Size()),
      m_margin(m_points.Size()),
      m_gains(m_points.Size()),
      m_keptCos(m_points.Size() + KeptSlack),
      m_keptSin2(m_points.Size() + KeptSlack),
      m_keptSin(m_points.Size() + KeptSlack),
      m_keptBackward(m_points.Size() + KeptSlack),
      m_keptKappa(m_points.Size() + KeptSlack),
      m_keptExponent(m_points.Size() + KeptSlack),
      m_inner(m_points.Size() + KeptSlack),
      m_ratio(m_points.Size() + KeptSlack),
      m_keptGains(m_points.Size() + KeptSlack) {
    m_kept.reserve(static_cast<std::size_t>(m_points.Size()));
}

const Eigen::ArrayXf& GainKernel::Gains(const Prepared& p, double endVariance, double reachCosine) {
    const auto f = [](double value) { return static_cast<float>(value); };
    const Eigen::ArrayXf& px = m_points.X;
    const Eigen::ArrayXf& py = m_points.Y;
    const Eigen::ArrayXf& pz = m_points.Z;
    m_cosDistance = f(p.Start.x()) * px + f(p.Start.y()) * py + f(p.Start.z()) * pz;
    m_sinDistance2 = (1.0F - m_cosDistance.square()).max(1e-12F);
    m_sinDistance = m_sinDistance2.sqrt();
    m_backward = f(p.Backward.x()) * px + f(p.Backward.y()) * py + f(p.Backward.z()) * pz;
    // The exponent below is kappa (b / s - 1) = s (b - s) / variance, b the point along the
    // backward tangent and s the sine of its distance: without a division it tells where the
    // gain is 0 for certain.
    const float perSinLength2 = f(endVariance / (p.SinLength * p.SinLength));
    m_margin =
        -NegligibleExponent *
            (perSinLength2 *
                 ((m_sinDistance * f(p.CosLength) + m_cosDistance * f(p.SinLength)).square() +
                  m_sinDistance2) +
             f(SpreadVariance)) -
        m_sinDistance * (m_sinDistance - m_backward);
    KeepWhereGainCounts(f(reachCosine));
    m_gains.setZero();
    const Eigen::Index kept = static_cast<Eigen::Index>(m_kept.size());
    if (kept == 0) {
        return m_gains;
    }
    // Whole packets of the arrays' vector width: every kept point is worked out alike.
    constexpr Eigen::Index Packet = 16;
    const Eigen::Index padded = (kept + Packet - 1) / Packet * Packet;
    for (Eigen::Index j = 0; j < padded; ++j) {
        const Eigen::Index k = j < kept ? m_kept[static_cast<std::size_t>(j)] : m_kept.front();
        m_keptCos(j) = m_cosDistance(k);
        m_keptSin2(j) = m_sinDistance2(k);
        m_keptSin(j) = m_sinDistance(k);
        m_keptBackward(j) = m_backward(k);
    }
    const auto cosDistance = m_keptCos.head(padded);
    const auto sinDistance2 = m_keptSin2.head(padded);
    const auto sinDistance = m_keptSin.head(padded);
    // MissVariance, point by point.
    m_keptKappa.head(padded) =
        sinDistance2 /
        (f(endVariance) *
             ((sinDistance * f(p.CosLength) + cosDistance * f(p.SinLength)).square() +
              sinDistance2) /
             f(p.SinLength * p.SinLength) +
         f(SpreadVariance));
    m_keptExponent.head(padded) =
        m_keptKappa.head(padded) * (m_keptBackward.head(padded) / sinDistance - 1.0F);
    const auto kappa = m_keptKappa.head(padded);
    // The likelihood is exp(exponent) over ScaledBesselI0, whose two polynomials each hold on
    // one side of 3.75: below it, I0 with the scaling's exp(-kappa) taken into the one exp left;
    // above it, over the square root. Steps made of min and max keep the arrays' work a few
    // points at a time, which a choice of branches would break.
    const auto step = [](const auto& above) { return (above * 1e30F).min(1.0F).max(0.0F); };
    // Each polynomial's variable is held within its own range where the other holds, so that the
    // one unused stays finite and its share, 0, stays 0.
    const auto t = kappa / 3.75F;
    const auto u = t.min(1.0F).square();
    const auto v = 3.75F / kappa.max(3.75F);
    m_inner.head(padded) = step(1.0F - t);
    const auto inner = m_inner.head(padded);
    m_ratio.head(padded) =
        inner /
            (1.0F +
             u * (3.5156229F +
                  u * (3.0899424F +
                       u * (1.2067492F + u * (0.2659732F + u * (0.0360768F + u * 0.0045813F)))))) +
        (1.0F - inner) * kappa.max(3.75F).sqrt() /
            (0.39894228F +
             v * (0.01328592F +
                  v * (0.00225319F +
                       v * (-0.00157565F +
                            v * (0.00916281F + v * (-0.02057706F +
                                                    v * (0.02635537F + v * (-0.01647633F +
                                                                            v * 0.00392377F))))))));
    const float odds = f(AssumedShare / (1.0 - AssumedShare));
    m_keptGains.head(padded) =
        (1.0F + odds * (m_keptExponent.head(padded) + inner * kappa).exp() * m_ratio.head(padded))
            .log();
    for (Eigen::Index j = 0; j < kept; ++j) {
        m_gains(m_kept[static_cast<std::size_t>(j)]) = m_keptGains(j);
    }
    return m_gains;
}

void GainKernel::KeepWhereGainCounts(float reachCosine) {
    m_kept.clear();
    for (Eigen::Index k = 0; k < m_points.Size(); ++k) {
        if (m_margin(k) > 0.0F && m_cosDistance(k) > reachCosine) {
            m_kept.push_back(k);
        }
    }
}

void AddMeasure(std::vector<double>& measure, std::span<const Prepared> trails,
                std::span<const std::size_t> indices, std::span<const double> factors,
                double endVariance) {
    static const PointArrays points = ToArrays(Grid().Points);
    GainKernel kernel(points);
    Eigen::Map<Eigen::ArrayXd> sums(measure.data(), static_cast<Eigen::Index>(measure.size()));
    for (std::size_t n = 0; n < indices.size(); ++n) {
        const Prepared& trail = trails[indices[n]];
        const double factor = factors[n];
        if (!trail.Usable || factor == 0.0) {
            continue;
        }
        sums += factor * kernel.Gains(trail, endVariance, -1.0).cast<double>();
    }
}

std::vector<double> Contrasts(const std::vector<double>& measure) {
    const SkyGrid& grid = Grid();
    std::vector<double> contrast(measure.size(), 0.0);
    for (std::size_t k = 0; k < grid.Points.size(); ++k) {
        double ring = 0.0;
        for (const std::size_t j : grid.Rings[k]) {
            ring += measure[j];
        }
        contrast[k] =
            measure[k] - ring / static_cast<double>(std::max<std::size_t>(grid.Rings[k].size(), 1));
    }
    return contrast;
}

MixtureFit FitMixture(std::span<const Prepared> trails, std::span<const std::size_t> pick,
                      std::span<const double> weights, const Eigen::Vector3d& start, double share,
                      double endVariance, double scale, int iterations, double tolerance) {
    MixtureFit fit{start, share, std::vector<double>(trails.size(), 0.0)};
    std::vector<double> membership(pick.size(), 0.0);
    const auto weightOf = [&](std::size_t k) { return weights.empty() ? 1.0 : weights[pick[k]]; };
    for (std::size_t k = 0; k < pick.size(); ++k) {
        fit.Weight += weightOf(k);
    }
    const double factor = scale * scale;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // The maximisation is one Gauss-Newton step on the members' residuals (MissResidual),
        // in the sky's plane at the point.
        const LocalAxes axes = AxesAt(fit.Point);
        Eigen::Matrix2d normal = Eigen::Matrix2d::Zero();
        Eigen::Vector2d gradient = Eigen::Vector2d::Zero();
        double total = 0.0;
        double chiSquare = 0.0;
        for (std::size_t k = 0; k < pick.size(); ++k) {
            const Prepared& trail = trails[pick[k]];
            const double weight = weightOf(k);
            const PointTerms terms =
                Terms(trail, fit.Point, endVariance * factor, SpreadVariance * factor);
            const double odds = fit.Share * terms.Likelihood;
            membership[k] = odds / (odds + 1.0 - fit.Share);
            const double pull = weight * membership[k];
            total += pull;
            const std::optional<Residual> residual =
                MissResidual(trail, fit.Point, endVariance * factor, SpreadVariance * factor);
            if (residual) {
                chiSquare += pull * residual->Value * residual->Value * factor;
                const Eigen::Vector2d slope(residual->Gradient.dot(axes.East),
                                            residual->Gradient.dot(axes.North));
                normal += pull * slope * slope.transpose();
                gradient += pull * residual->Value * slope;
            }
        }
        fit.Scatter = total > 0.0 ? std::sqrt(chiSquare / total) : 1.0;
        fit.Share = fit.Weight > 0.0 ? std::clamp(total / fit.Weight, 1e-3, 1.0 - 1e-3) : 1e-3;
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> solver(normal);
        // Fewer than two trails with any pull cannot move the point.
        if (solver.eigenvalues()(0) <= 1e-12 * std::max(solver.eigenvalues()(1), 1e-300)) {
            break;
        }
        Eigen::Vector2d step = -normal.ldlt().solve(gradient);
        if (step.norm() > MaxStep) {
            step *= MaxStep / step.norm();
        }
        const Eigen::Vector3d next =
            (fit.Point + step.x() * axes.East + step.y() * axes.North).normalized();
        const double moved = (next - fit.Point).norm();
        fit.Point = next;
        if (moved < tolerance) {
            break;
        }
    }
    for (std::size_t k = 0; k < pick.size(); ++k) {
        fit.Membership[pick[k]] = std::max(fit.Membership[pick[k]], weightOf(k) * membership[k]);
    }
    return fit;
}

SkyTrail Turned(const SkyTrail& trail, double angle) {
    const Eigen::Vector3d middle = (trail.Start + trail.End).normalized();
    const Eigen::AngleAxisd turn(angle, middle);
    return {turn * trail.Start, turn * trail.End};
}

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

SkyPoint SkyOf(const Eigen::Vector3d& direction) {
    double c[3] = {direction.x(), direction.y(), direction.z()};
    double ra = 0.0;
    double dec = 0.0;
    eraC2s(c, &ra, &dec);
    return {eraAnp(ra) / Degree, dec / Degree};
}

}  // namespace trailvane::solver
