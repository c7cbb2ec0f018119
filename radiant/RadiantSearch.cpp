// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/RadiantSearch.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "base/Parallel.h"
#include "base/Texts.h"
#include "radiant/SolverTerms.h"
#include "radiant/TrailChanges.h"

namespace trailvane {

struct SkyMeasure {
    double EndVariance = 0.0;
    std::vector<SkyTrail> Trails;  // the usable trails, ordered by TrailKey
    std::vector<double> Sums;      // over the grid
};

namespace {

using namespace solver;

// A fit that ends this close to a radiant already taken is that radiant found again, and the
// grid's peaks this close to one are what is left of it.
constexpr double SameRadiant = 10.0 * Degree;
constexpr int MaxFitIterations = 200;
// How far the trails' own scatter may narrow or widen what the plotting error setting allows.
constexpr double MinScale = 0.2;
constexpr double MaxScale = 3.0;
// The seeded streams of random numbers, one a kind of draw; each night or resample of a stream
// has its own seed (ItemSeed), so the answer does not depend on which thread draws it.
constexpr std::uint64_t NullStream = 1;
constexpr std::uint64_t ResampleStream = 2;
constexpr std::uint64_t ExpectedNullStream = 3;
// The random nights are drawn in batches, a quarter of them, then half, then all, each only when
// the nights before leave the verdict open: a chance this far below the level, or above it, would
// need a law fitted far worse than a quarter of the nights allow to cross it. The schedule is
// fixed, so the same trails give the same answer.
constexpr double ClearlyBelow = SignificanceLevel / 1000.0;
constexpr double ClearlyAbove = SignificanceLevel * 20.0;

// How many random nights each batch ends at.
std::array<int, 3> Batches(int nights) {
    return {(nights + 3) / 4, (nights + 1) / 2, nights};
}

// Whether a chance read from the nights drawn so far decides the verdict already.
bool Decided(double p) {
    return p <= ClearlyBelow || p >= ClearlyAbove;
}

// The trails are measured in chunks of this many, each chunk on a core of its own.
constexpr std::size_t MeasureChunk = 32;

// AddMeasure on the runner's cores: each chunk of the trails is summed apart and the chunks' sums
// are added in their order, so the measure is the same whatever the number of cores.
void AddMeasureOnCores(std::vector<double>& measure, std::span<const Prepared> trails,
                       std::span<const std::size_t> indices, std::span<const double> factors,
                       double endVariance, const ParallelRunner* runner) {
    const std::size_t chunks = (indices.size() + MeasureChunk - 1) / MeasureChunk;
    std::vector<std::vector<double>> parts(chunks, std::vector<double>(measure.size(), 0.0));
    ForEachIndex(runner, chunks, [&](std::size_t chunk) {
        const std::size_t from = chunk * MeasureChunk;
        const std::size_t count = std::min(MeasureChunk, indices.size() - from);
        AddMeasure(parts[chunk], trails, indices.subspan(from, count), factors.subspan(from, count),
                   endVariance);
    });
    for (const std::vector<double>& part : parts) {
        for (std::size_t k = 0; k < measure.size(); ++k) {
            measure[k] += part[k];
        }
    }
}

// A whole answer's fits stop once the point moves less than this (radians).
constexpr double FitTolerance = 1e-10;
// A resampled night's fit, and a first answer's, stops once its point moves less than this
// (radians, a fifth of an arcsecond): far below any error it measures.
constexpr double ResampleTolerance = 1e-6;
// The width the plotting error setting states counts as this many members' scatter: a few members
// alone would narrow the width onto the closest of them, pass after pass, and state an error that
// the night does not bear out.
constexpr double StatedWidthWeight = 1.0;

struct ScaledFit {
    MixtureFit Fit;
    double Scale = 1.0;
};

// The mixture fitted from a grid peak, its width then scaled to the trails' real scatter, within
// limits: a night plotted more carefully than the setting says keeps its chance passers-by out.
// Each pass multiplies the last scale by the scatter, itself measured against the stated width, so
// a tight shower narrows pass after pass; the width of the scatter alone measured worse on the real
// nights' single dates and as recorded (issue 29), so the passes stay so.
ScaledFit FitScaled(std::span<const Prepared> prepared, std::span<const std::size_t> usable,
                    std::span<const double> weights, const Eigen::Vector3d& start,
                    double endVariance, double tolerance) {
    MixtureFit fit = FitMixture(prepared, usable, weights, start, 0.5, endVariance, 1.0,
                                MaxFitIterations, tolerance);
    double scale = 1.0;
    for (int pass = 0; pass < 3; ++pass) {
        const double members = fit.Share * fit.Weight;
        const double scatter2 = fit.Scatter * fit.Scatter * scale * scale;
        scale = std::clamp(
            std::sqrt((scatter2 * members + StatedWidthWeight) / (members + StatedWidthWeight)),
            MinScale, MaxScale);
        fit = FitMixture(prepared, usable, weights, fit.Point, fit.Share, endVariance, scale,
                         MaxFitIterations, tolerance);
    }
    return {std::move(fit), scale};
}

// The radiant a fit gives, without its error and significance.
RadiantSolution SolutionOf(const MixtureFit& fit, std::size_t usable) {
    RadiantSolution solution;
    solution.Direction = fit.Point;
    solution.Sky = SkyOf(fit.Point);
    solution.Weights = fit.Membership;
    solution.Fraction = fit.Share * fit.Weight / static_cast<double>(usable);
    solution.Used = static_cast<int>(std::count_if(fit.Membership.begin(), fit.Membership.end(),
                                                   [](double w) { return w >= 0.5; }));
    return solution;
}

// The error of a fit: the spread of the radiants of nights made by drawing the trails again at
// random, each night with its own seed from `stream`, several at once on the settings' runner.
ErrorEllipse ResampledError(std::span<const Prepared> prepared, std::span<const std::size_t> usable,
                            std::span<const double> weights, const ScaledFit& scaled,
                            double endVariance, const RadiantSettings& settings,
                            std::uint64_t stream) {
    const auto nights = static_cast<std::size_t>(std::max(settings.BootstrapNights, 0));
    std::vector<Eigen::Vector3d> resampled(nights);
    ForEachIndex(settings.Runner, nights, [&](std::size_t night) {
        std::mt19937_64 random(ItemSeed(settings.Seed, stream, night));
        std::uniform_int_distribution<std::size_t> draw(0, usable.size() - 1);
        // A trail drawn n times is fitted once with n times its weight: the same sums, and a
        // third of the trails, those not drawn, cost nothing.
        std::vector<double> drawn(prepared.size(), 0.0);
        for (std::size_t k = 0; k < usable.size(); ++k) {
            drawn[usable[draw(random)]] += 1.0;
        }
        std::vector<std::size_t> pick;
        for (const std::size_t i : usable) {
            if (drawn[i] > 0.0) {
                pick.push_back(i);
                drawn[i] *= weights[i];
            }
        }
        resampled[night] = FitMixture(prepared, pick, drawn, scaled.Fit.Point, scaled.Fit.Share,
                                      endVariance, scaled.Scale, 30, ResampleTolerance)
                               .Point;
    });
    return Spread(resampled, scaled.Fit.Point);
}

// The grid point of highest contrast that is a peak among its neighbours and not excluded; the
// grid's size when there is none.
std::size_t BestPeak(const std::vector<double>& contrast, const std::vector<bool>& excluded) {
    const SkyGrid& grid = Grid();
    std::size_t best = grid.Points.size();
    for (std::size_t k = 0; k < grid.Points.size(); ++k) {
        if (excluded[k] || (best < grid.Points.size() && contrast[k] <= contrast[best])) {
            continue;
        }
        const bool peak = std::none_of(grid.Neighbours[k].begin(), grid.Neighbours[k].end(),
                                       [&](std::size_t j) { return contrast[j] > contrast[k]; });
        if (peak) {
            best = k;
        }
    }
    return best;
}

// Nights of the trails turned to random directions, each trail counted with its weight, kept
// with their measure over the grid: when a radiant takes its members' share, only the trails
// whose weight changed are measured again on each night, as on the night itself.
class NullNights {
public:
    NullNights(std::span<const SkyTrail> trails, std::span<const std::size_t> usable,
               double endVariance, const RadiantSettings& settings)
        : m_trails(trails), m_usable(usable), m_endVariance(endVariance), m_settings(settings) {}

    // Draws and measures nights up to `count`, with the trails' weights now.
    void DrawUpTo(int count, std::span<const double> weights) {
        const std::size_t first = m_nights.size();
        if (count <= static_cast<int>(first)) {
            return;
        }
        m_nights.resize(static_cast<std::size_t>(count));
        std::vector<double> factors;
        for (const std::size_t i : m_usable) {
            factors.push_back(weights[i]);
        }
        ForEachIndex(m_settings.Runner, m_nights.size() - first, [&](std::size_t k) {
            const std::size_t n = first + k;
            std::mt19937_64 random(ItemSeed(m_settings.Seed, NullStream, n));
            std::uniform_real_distribution<double> turn(0.0, 2.0 * std::numbers::pi);
            Night& night = m_nights[n];
            night.Trails.resize(m_trails.size());
            for (const std::size_t i : m_usable) {
                night.Trails[i] = Prepare(Turned(m_trails[i], turn(random)));
            }
            night.Measure.assign(Grid().Points.size(), 0.0);
            AddMeasure(night.Measure, night.Trails, m_usable, factors, m_endVariance);
        });
    }

    // Changes the weights of the listed trails by `factors` on every night drawn.
    void Change(std::span<const std::size_t> changed, std::span<const double> factors) {
        ForEachIndex(m_settings.Runner, m_nights.size(), [&](std::size_t n) {
            AddMeasure(m_nights[n].Measure, m_nights[n].Trails, changed, factors, m_endVariance);
        });
    }

    // The best contrast of each night drawn.
    std::vector<double> Peaks() const {
        std::vector<double> peaks(m_nights.size());
        ForEachIndex(m_settings.Runner, m_nights.size(), [&](std::size_t n) {
            const std::vector<double> contrast = Contrasts(m_nights[n].Measure);
            peaks[n] = *std::max_element(contrast.begin(), contrast.end());
        });
        return peaks;
    }

private:
    struct Night {
        std::vector<Prepared> Trails;  // turned, by trail
        std::vector<double> Measure;   // over the grid
    };
    std::span<const SkyTrail> m_trails;
    std::span<const std::size_t> m_usable;
    double m_endVariance;
    const RadiantSettings& m_settings;
    std::vector<Night> m_nights;
};

// The measure over the grid of the usable trails, each counted whole: from the previous search's
// by taking away the trails that went and adding those that came when that is the cheaper, else
// afresh.
std::shared_ptr<const SkyMeasure> WholeSkyMeasure(std::span<const SkyTrail> trails,
                                                  std::span<const Prepared> prepared,
                                                  std::span<const std::size_t> usable,
                                                  double endVariance, const SkyMeasure* previous,
                                                  const ParallelRunner* runner) {
    auto made = std::make_shared<SkyMeasure>();
    made->EndVariance = endVariance;
    for (const std::size_t i : usable) {
        made->Trails.push_back(trails[i]);
    }
    SortByKey(made->Trails);
    std::vector<const SkyTrail*> removed;
    std::vector<const SkyTrail*> added;
    const bool comparable = previous != nullptr && previous->EndVariance == endVariance;
    if (comparable) {
        CompareTrails(previous->Trails, made->Trails, removed, added);
    }
    if (comparable && removed.size() + added.size() < usable.size()) {
        made->Sums = previous->Sums;
        // The measure's gain reads neither end's chart factor, so no tangent is needed here.
        std::vector<Prepared> changed;
        std::vector<std::size_t> indices;
        std::vector<double> factors;
        for (const auto& [list, sign] : {std::pair{&removed, -1.0}, std::pair{&added, 1.0}}) {
            for (const SkyTrail* trail : *list) {
                indices.push_back(changed.size());
                changed.push_back(Prepare(*trail));
                factors.push_back(sign);
            }
        }
        AddMeasureOnCores(made->Sums, changed, indices, factors, endVariance, runner);
    } else {
        made->Sums.assign(Grid().Points.size(), 0.0);
        AddMeasureOnCores(made->Sums, prepared, usable, std::vector<double>(usable.size(), 1.0),
                          endVariance, runner);
    }
    return made;
}

void Exclude(std::vector<bool>& excluded, const Eigen::Vector3d& around) {
    const SkyGrid& grid = Grid();
    for (std::size_t k = 0; k < grid.Points.size(); ++k) {
        if (grid.Points[k].dot(around) >= std::cos(SameRadiant)) {
            excluded[k] = true;
        }
    }
}

}  // namespace

RadiantSearch FindRadiants(std::span<const SkyTrail> trails, const RadiantSettings& settings,
                           const SkyMeasure* previous) {
    RadiantSearch search;
    const std::vector<Prepared> prepared = PrepareAll(trails, settings.ChartTangent);
    std::vector<std::size_t> usable;
    Eigen::Matrix3d normals = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (prepared[i].Usable) {
            usable.push_back(i);
            normals += prepared[i].Normal * prepared[i].Normal.transpose();
        }
    }
    if (usable.size() < 2) {
        search.Problem = texts::TooFewTrails(static_cast<int>(usable.size()));
        return search;
    }
    // With all trails on one great circle two eigenvalues are zero and any point of it fits.
    const Eigen::Vector3d spread =
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(normals).eigenvalues();
    if (spread(1) - spread(0) <= 1e-10 * spread(2)) {
        search.Problem = std::string(texts::TrailsOnOneLine);
        return search;
    }

    const double endVariance = settings.EndError * settings.EndError * Degree * Degree;
    const SkyGrid& grid = Grid();
    std::vector<double> weights(prepared.size(), 0.0);
    for (const std::size_t i : usable) {
        weights[i] = 1.0;
    }
    search.Measure =
        WholeSkyMeasure(trails, prepared, usable, endVariance, previous, settings.Runner);
    std::vector<double> measure = search.Measure->Sums;
    std::vector<bool> excluded(grid.Points.size(), false);
    NullNights nulls(trails, usable, endVariance, settings);
    // Each radiant taken, or a fit passed over as one found again, uses one attempt.
    for (int attempt = 0; attempt < 3 * settings.MaxRadiants &&
                          static_cast<int>(search.Radiants.size()) < settings.MaxRadiants;
         ++attempt) {
        const std::vector<double> contrast = Contrasts(measure);
        const std::size_t peak = BestPeak(contrast, excluded);
        if (peak == grid.Points.size()) {
            break;
        }
        const ScaledFit scaled =
            FitScaled(prepared, usable, weights, grid.Points[peak], endVariance,
                      settings.KnownNullPeaks != nullptr ? ResampleTolerance : FitTolerance);
        const MixtureFit& fit = scaled.Fit;
        const bool again =
            std::any_of(search.Radiants.begin(), search.Radiants.end(), [&](const auto& taken) {
                return taken.Direction.dot(fit.Point) >= std::cos(SameRadiant);
            });
        if (again) {
            Exclude(excluded, grid.Points[peak]);
            continue;
        }

        RadiantSolution solution = SolutionOf(fit, usable.size());

        solution.Error = ResampledError(prepared, usable, weights, scaled, endVariance, settings,
                                        ResampleStream + 16 * search.Radiants.size());

        // The significance: how often the same trails, each turned to a random direction about
        // its middle, converge at least as well anywhere on the grid. The best convergence of a
        // night is the largest of many measures over the sky, so over random nights it follows
        // the extreme-value (Gumbel) law: a few nights fix its two parameters, and its tail gives
        // chances far smaller than the nights could count. A peak is set against the best of a
        // whole random night, which covers looking for it anywhere; after a radiant is taken, the
        // random nights are of what is left of the trails: the same nights, their trails
        // weighed anew. The second half of the nights is drawn only when the first leaves the
        // verdict open.
        std::vector<double> peaks;
        if (settings.KnownNullPeaks != nullptr) {
            // A first answer: the last whole answer's nights stand in for new ones.
            const std::size_t round = search.Radiants.size();
            if (round < settings.KnownNullPeaks->size()) {
                peaks = (*settings.KnownNullPeaks)[round];
            }
        } else {
            for (const int batch : Batches(settings.NullNights)) {
                nulls.DrawUpTo(batch, weights);
                peaks = nulls.Peaks();
                if (Decided(GumbelTail(peaks, contrast[peak]))) {
                    break;
                }
            }
        }
        solution.P = GumbelTail(peaks, contrast[peak]);
        search.NullPeaks.push_back(std::move(peaks));
        solution.Significant = solution.P <= SignificanceLevel;
        search.Radiants.push_back(std::move(solution));
        if (!search.Radiants.back().Significant) {
            break;
        }

        // The members' share goes to the radiant taken: what is left of each trail may still
        // make another radiant.
        std::vector<std::size_t> changed;
        std::vector<double> factors;
        for (const std::size_t i : usable) {
            if (fit.Membership[i] > 1e-6) {
                changed.push_back(i);
                factors.push_back(-fit.Membership[i]);
                weights[i] = std::max(weights[i] - fit.Membership[i], 0.0);
            }
        }
        AddMeasureOnCores(measure, prepared, changed, factors, endVariance, settings.Runner);
        if (settings.KnownNullPeaks == nullptr) {
            nulls.Change(changed, factors);
        }
        Exclude(excluded, fit.Point);
    }
    return search;
}

namespace {

// The points an expected place is measured at: the place and rings about it out to
// ExpectedReach, then its ring of 15-25° for the contrast.
constexpr std::array<std::pair<double, int>, 3> NearRings{{{1.5, 6}, {3.0, 12}, {4.5, 18}}};
constexpr std::array<double, 3> FarRings{15.0, 20.0, 25.0};
constexpr int FarPoints = 24;
constexpr std::size_t NearCount = 37;  // 1 + 6 + 12 + 18
constexpr std::size_t PlacePoints = NearCount + FarRings.size() * FarPoints;
// What is left of a trail below this share is too little to measure.
constexpr double NegligibleWeight = 0.02;

// Points `radius` degrees from the place, `count` of them evenly round it.
void AddCircle(std::vector<Eigen::Vector3d>& points, const Eigen::Vector3d& place, double radius,
               int count) {
    Eigen::Vector3d east = Eigen::Vector3d::UnitZ().cross(place);
    if (east.norm() < 1e-12) {
        east = Eigen::Vector3d::UnitY();
    }
    east.normalize();
    const Eigen::Vector3d north = place.cross(east);
    for (int k = 0; k < count; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / count;
        const Eigen::Vector3d across = std::cos(angle) * north + std::sin(angle) * east;
        points.push_back(std::cos(radius * Degree) * place + std::sin(radius * Degree) * across);
    }
}

// What each place's chance is paid for the places tried: the places' rates summed over its own,
// the exponent of Šidák's correction with the level shared by rate; infinite for a place expected
// to give no meteors.
std::vector<double> Payments(std::span<const double> rates) {
    double total = 0.0;
    for (const double rate : rates) {
        total += std::max(rate, 0.0);
    }
    std::vector<double> payments;
    for (const double rate : rates) {
        payments.push_back(rate > 0.0 ? total / rate : std::numeric_limits<double>::infinity());
    }
    return payments;
}

// A place's chance `one`, tested alone, paid as `payment` says (Payments).
double PaidChance(double one, double payment) {
    return std::isfinite(payment) ? -std::expm1(payment * std::log1p(-one)) : 1.0;
}

// Each place's best contrast near it, the trails weighed by `factors` (by usable trail).
std::vector<double> NearContrasts(GainKernel& kernel, std::span<const Prepared> prepared,
                                  std::span<const std::size_t> usable,
                                  std::span<const double> factors, double endVariance,
                                  std::size_t places) {
    Eigen::ArrayXd sums = Eigen::ArrayXd::Zero(kernel.Points().Size());
    for (std::size_t n = 0; n < usable.size(); ++n) {
        if (factors[n] > 0.0) {
            sums +=
                factors[n] * kernel.Gains(prepared[usable[n]], endVariance, -1.0).cast<double>();
        }
    }
    std::vector<double> best(places);
    for (std::size_t place = 0; place < places; ++place) {
        const auto at = static_cast<Eigen::Index>(place * PlacePoints);
        const double ring = sums.segment(at + static_cast<Eigen::Index>(NearCount),
                                         static_cast<Eigen::Index>(PlacePoints - NearCount))
                                .mean();
        best[place] = sums.segment(at, static_cast<Eigen::Index>(NearCount)).maxCoeff() - ring;
    }
    return best;
}

}  // namespace

std::vector<ExpectedTest> TestExpectedRadiants(std::span<const SkyTrail> trails,
                                               std::span<const double> weights,
                                               std::span<const Eigen::Vector3d> places,
                                               std::span<const double> rates,
                                               const RadiantSettings& settings) {
    std::vector<ExpectedTest> tests(places.size());
    const std::vector<Prepared> prepared = PrepareAll(trails, settings.ChartTangent);
    std::vector<std::size_t> usable;
    // The trails measured: a trail a radiant has taken almost whole adds next to nothing, the same
    // on the night and on its random copies, and leaving it out keeps a slider step quick.
    std::vector<std::size_t> measured;
    std::vector<double> factors;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (prepared[i].Usable) {
            usable.push_back(i);
            if (weights[i] >= NegligibleWeight) {
                measured.push_back(i);
                factors.push_back(weights[i]);
            }
        }
    }
    if (usable.size() < 2 || measured.size() < 2 || places.empty()) {
        return tests;
    }
    std::vector<Eigen::Vector3d> points;
    for (const Eigen::Vector3d& place : places) {
        points.push_back(place);
        for (const auto& [radius, count] : NearRings) {
            AddCircle(points, place, radius, count);
        }
        for (const double radius : FarRings) {
            AddCircle(points, place, radius, FarPoints);
        }
    }
    GainKernel kernel(ToArrays(points));
    const double endVariance = settings.EndError * settings.EndError * Degree * Degree;
    const std::vector<double> seen =
        NearContrasts(kernel, prepared, measured, factors, endVariance, places.size());

    // The same trails, each turned about its middle to a random direction, night after night, each
    // night with its own seed, in the batches above until every place's verdict is decided.
    std::vector<std::vector<double>> nulls(
        static_cast<std::size_t>(std::max(settings.NullNights, 0)));
    const auto draw = [&](std::size_t from, std::size_t to) {
        ForEachIndex(settings.Runner, to - from, [&](std::size_t k) {
            std::mt19937_64 random(ItemSeed(settings.Seed, ExpectedNullStream, from + k));
            std::uniform_real_distribution<double> turn(0.0, 2.0 * std::numbers::pi);
            std::vector<Prepared> turned(trails.size());
            for (const std::size_t i : measured) {
                turned[i] = Prepare(Turned(trails[i], turn(random)));
            }
            GainKernel own(kernel.Points());
            nulls[from + k] =
                NearContrasts(own, turned, measured, factors, endVariance, places.size());
        });
    };
    const std::vector<double> payments = Payments(rates);
    const auto chances = [&](std::size_t drawn) {
        std::vector<double> p(places.size());
        for (std::size_t place = 0; place < places.size(); ++place) {
            std::vector<double> samples;
            for (std::size_t night = 0; night < drawn; ++night) {
                samples.push_back(nulls[night][place]);
            }
            const double one = GumbelTail(samples, seen[place]);
            p[place] = PaidChance(one, payments[place]);
        }
        return p;
    };
    std::vector<double> p;
    std::size_t drawn = 0;
    for (const int batch : Batches(settings.NullNights)) {
        draw(drawn, static_cast<std::size_t>(batch));
        drawn = static_cast<std::size_t>(batch);
        p = chances(drawn);
        if (std::all_of(p.begin(), p.end(), Decided)) {
            break;
        }
    }

    const std::vector<double> all(weights.begin(), weights.end());
    for (std::size_t place = 0; place < places.size(); ++place) {
        tests[place].P = p[place];
        if (tests[place].P > SignificanceLevel) {
            continue;
        }
        const ScaledFit scaled =
            FitScaled(prepared, usable, all, places[place], endVariance, FitTolerance);
        RadiantSolution solution = SolutionOf(scaled.Fit, usable.size());
        solution.Error = ResampledError(prepared, usable, all, scaled, endVariance, settings,
                                        ResampleStream + 16 * (place + 1) + 8);
        solution.P = tests[place].P;
        solution.Significant = true;
        tests[place].Radiant = std::move(solution);
    }
    return tests;
}

}  // namespace trailvane
