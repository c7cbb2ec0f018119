// SPDX-License-Identifier: GPL-3.0-or-later
// Several radiants of one night and the map of the trails, against synthetic nights drawn from
// known radiants and the published viridis colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SyntheticNight.h"
#include "analysis/AnalysisSession.h"
#include "analysis/Night.h"
#include "radiant/RadiantMap.h"
#include "radiant/RadiantSearch.h"
#include "radiant/SolverTerms.h"

namespace trailvane {
namespace {

using support::MakeNight;
using support::NightPlan;
using support::Separation;
using support::SyntheticMeteor;

ChartCalibration SampleCalibration() {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    return calibration;
}

// A hand-plotted night on 12 August 2025: each end off by 5 pixels on the root mean square.
NightPlan HandPlot(SkyPoint radiant, int shower, int sporadic, unsigned seed,
                   double noise = 5.0 / std::sqrt(2.0)) {
    NightPlan plan;
    plan.Calibration = SampleCalibration();
    plan.Radiant = radiant;
    plan.ShowerMeteors = shower;
    plan.SporadicMeteors = sporadic;
    plan.NoisePixels = noise;
    plan.Seed = seed;
    return plan;
}

// Two radiants 45° apart, one on the chart and one 80 pixels beyond its lower edge.
constexpr SkyPoint Major{48.2, 58.1};
constexpr SkyPoint Minor{40.0, 13.3};

std::vector<SyntheticMeteor> TwoRadiants(unsigned seed) {
    std::vector<SyntheticMeteor> night = MakeNight(HandPlot(Major, 110, 0, seed));
    const std::vector<SyntheticMeteor> minor = MakeNight(HandPlot(Minor, 80, 60, seed + 1000));
    night.insert(night.end(), minor.begin(), minor.end());
    return night;
}

// The index in the night's radiants of the one within a degree of the point.
std::optional<std::size_t> RadiantNear(const NightAnalysis& night, SkyPoint point) {
    for (std::size_t k = 0; k < night.Radiants.size(); ++k) {
        if (Separation(night.Radiants[k].Solution.Sky, point) < 1.0) {
            return k;
        }
    }
    return std::nullopt;
}

TEST(SeveralRadiants, FindsBothRadiantsAndGivesMembersAtThePredictedRate) {
    // Without a shower list both radiants are unlisted: each meteor goes to one of them or to the
    // sporadic background by their probabilities. Over the nights the verdicts that are right
    // number what the probabilities add up to.
    double expected = 0.0;
    double variance = 0.0;
    int right = 0;
    const ChartSize size{641, 481};
    // The probabilities hold when the plotting error setting tells the truth: 5 pixels on the
    // root mean square are 3.5 pixels across a trail, 0.47° at the chart's scale.
    AnalysisSettings settings;
    settings.EndError = 0.47;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<SyntheticMeteor> drawn = TwoRadiants(seed);
        const NightAnalysis night = AnalyseNight(support::Records(drawn), SampleCalibration(), size,
                                                 std::nullopt, {}, settings);
        const auto major = RadiantNear(night, Major);
        const auto minor = RadiantNear(night, Minor);
        ASSERT_TRUE(major && minor) << "seed " << seed;
        EXPECT_TRUE(night.Radiants[*major].Solution.Significant) << "seed " << seed;
        EXPECT_TRUE(night.Radiants[*minor].Solution.Significant) << "seed " << seed;
        EXPECT_EQ(*major, 0U) << "the larger shower is the strongest, seed " << seed;
        const auto significant =
            std::count_if(night.Radiants.begin(), night.Radiants.end(),
                          [](const FoundRadiant& r) { return r.Solution.Significant; });
        EXPECT_EQ(significant, 2) << "seed " << seed;
        ASSERT_EQ(night.Meteors.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const MeteorVerdict& meteor = night.Meteors[i];
            std::optional<std::size_t> truth;
            if (drawn[i].FromShower) {
                truth = drawn[i].Radiant == Major ? major : minor;
            }
            right += meteor.Radiant == truth ? 1 : 0;
            expected += meteor.P;
            variance += meteor.P * (1.0 - meteor.P);
        }
    }
    RecordProperty("right", right);
    RecordProperty("expected", std::to_string(expected));
    EXPECT_LT(std::abs(right - expected), 3.0 * std::sqrt(variance) + 5.0);
}

TEST(SeveralRadiants, NamesTheListedShowerAndLeavesTheOtherUnknown) {
    const std::vector<SyntheticMeteor> drawn = TwoRadiants(2);
    const NightAnalysis night = AnalyseNight(support::Records(drawn), SampleCalibration(),
                                             {641, 481}, std::nullopt, BuiltInShowers());
    const auto major = RadiantNear(night, Major);
    const auto minor = RadiantNear(night, Minor);
    ASSERT_TRUE(major && minor);
    ASSERT_NE(night.Radiants[*major].Match, nullptr);
    EXPECT_EQ(night.Radiants[*major].Match->Code, "PER");
    EXPECT_EQ(night.Radiants[*minor].Match, nullptr);
    // The strongest is the night's radiant; the meteors of a named radiant carry its shower.
    ASSERT_TRUE(night.Radiant.has_value());
    EXPECT_EQ(night.Radiant->Sky, night.Radiants.front().Solution.Sky);
    for (const MeteorVerdict& meteor : night.Meteors) {
        if (meteor.Radiant == major) {
            EXPECT_EQ(meteor.Match, night.Radiants[*major].Match);
        }
        if (meteor.Radiant == minor) {
            EXPECT_EQ(meteor.Match, nullptr);
        }
    }
}

TEST(SeveralRadiants, ANightOfSporadicMeteorsHasNoneThatStandsOut) {
    for (const unsigned seed : {11U, 12U, 13U}) {
        const std::vector<SyntheticMeteor> drawn = MakeNight(HandPlot(Major, 0, 150, seed));
        const NightAnalysis night = AnalyseNight(support::Records(drawn), SampleCalibration(),
                                                 {641, 481}, std::nullopt, BuiltInShowers());
        for (const FoundRadiant& radiant : night.Radiants) {
            EXPECT_FALSE(radiant.Solution.Significant) << "seed " << seed;
        }
    }
}

// The cell of the map's highest value.
ChartPoint PeakPixel(const RadiantMap& map) {
    const auto top = std::max_element(map.Values.begin(), map.Values.end());
    const auto index = static_cast<int>(top - map.Values.begin());
    return map.CellCentre(index % map.Columns, index / map.Columns);
}

TEST(RadiantMap, PeaksAtTheRadiantsPixel) {
    struct Case {
        const char* Name;
        SkyPoint Radiant;
        bool Calibrated;  // otherwise the chart's own plane, through a nominal calibration
    };
    const std::vector<Case> cases{
        {"on the chart", Major, true},
        {"beyond the chart's lower edge", Minor, true},
        {"on the chart's own plane", Major, false},
    };
    for (const Case& c : cases) {
        // A pixel of plotting noise: the map's own geometry is on trial, not the plot's.
        const NightPlan plan = HandPlot(c.Radiant, 100, 30, 21, 1.0);
        std::vector<SkyTrail> trails;
        for (const MeteorRecord& record : support::Records(MakeNight(plan))) {
            trails.push_back(
                TrailOnSky(record, c.Calibrated ? plan.Calibration : NominalCalibration(plan.Size),
                           plan.Size));
        }
        const RadiantMap map =
            MakeRadiantMap(trails, c.Calibrated ? plan.Calibration : NominalCalibration(plan.Size),
                           plan.Size, 1.0);
        ASSERT_FALSE(map.Empty()) << c.Name;
        // The map reaches half the chart beyond each edge.
        EXPECT_LE(map.Origin.X, -0.5 * plan.Size.Width) << c.Name;
        EXPECT_GE(map.Origin.Y + map.Rows * map.Step, 1.5 * plan.Size.Height) << c.Name;
        const ChartPoint truth = SkyToPixel(plan.Calibration, plan.Size, c.Radiant).value();
        const ChartPoint peak = PeakPixel(map);
        EXPECT_LT(std::hypot(peak.X - truth.X, peak.Y - truth.Y), 1.5 * map.Step)
            << c.Name << ": peak " << peak.X << "," << peak.Y << " truth " << truth.X << ","
            << truth.Y;
        EXPECT_FLOAT_EQ(map.Peak, *std::max_element(map.Values.begin(), map.Values.end()));
        EXPECT_TRUE(std::all_of(map.Values.begin(), map.Values.end(), [](float v) {
            return std::isfinite(v) && v >= 0.0F;
        })) << c.Name;
    }
}

TEST(RadiantMap, ThePagesAnalysisCarriesTheMapAndTheRadiants) {
    // With and without a calibration, as the page runs it: the map on the chart's plane, its peak
    // at the radiant's pixel, and the strongest of the radiants the one the page draws.
    const NightPlan plan = HandPlot(Major, 100, 30, 31, 1.0);
    for (const bool calibrated : {true, false}) {
        AnalysisJob job;
        const ShowerTable none;
        job.Showers = &none;
        job.AllShowers = &none;
        job.Calibrated = calibrated;
        job.Calibration = calibrated ? plan.Calibration : NominalCalibration(plan.Size);
        job.Size = plan.Size;
        job.Settings.Map = true;
        job.Records = support::Records(MakeNight(plan));
        for (std::size_t i = 0; i < job.Records.size(); ++i) {
            job.Slots.push_back(static_cast<int>(i) + 1);
            job.Trails.push_back(TrailOnSky(job.Records[i], job.Calibration, job.Size));
        }
        const AnalysisResult result = RunAnalysis(job);
        ASSERT_TRUE(result.HasFoundRadiant()) << calibrated;
        ASSERT_FALSE(result.Radiants.empty()) << calibrated;
        EXPECT_EQ(result.Radiants.front().Pixel, result.RadiantPixel) << calibrated;
        ASSERT_FALSE(result.Map.Empty()) << calibrated;
        const ChartPoint truth = SkyToPixel(plan.Calibration, plan.Size, Major).value();
        const ChartPoint peak = PeakPixel(result.Map);
        EXPECT_LT(std::hypot(peak.X - truth.X, peak.Y - truth.Y), 1.5 * result.Map.Step)
            << calibrated;
    }
}

TEST(RadiantMap, ATrailSpreadsOnlyBehindItsStart) {
    // One long trail flying from left to right across the middle of the chart: its trace lies
    // to the left of its start, along its line, and nowhere ahead of its end.
    const ChartCalibration calibration = SampleCalibration();
    const ChartSize size{641, 481};
    const SkyTrail trail = TrailOnSky({300, 240, 400, 240, 12, 8, 2025}, calibration, size);
    // With one trail the ring holds nothing to set against: the map shows the trace itself.
    const RadiantMap map = MakeRadiantMap(std::vector<SkyTrail>{trail}, calibration, size, 1.0);
    const auto valueAt = [&](double x, double y) {
        const int column = static_cast<int>((x - map.Origin.X) / map.Step);
        const int row = static_cast<int>((y - map.Origin.Y) / map.Step);
        return map.At(column, row);
    };
    EXPECT_GT(valueAt(100.0, 240.0), 0.0F);
    EXPECT_GT(valueAt(100.0, 240.0), 10.0F * valueAt(100.0, 60.0));
    EXPECT_EQ(valueAt(560.0, 240.0), 0.0F);
}

// A hand-plotted night's trails on the sky, for the cases of a slider step: a range of them, and
// a range with one trail twice.
struct SteppedNight {
    NightPlan Plan;
    std::vector<SkyTrail> Trails;

    std::vector<SkyTrail> Range(std::size_t from, std::size_t to) const {
        return {Trails.begin() + static_cast<std::ptrdiff_t>(from),
                Trails.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    std::vector<SkyTrail> TrailTwice() const {
        std::vector<SkyTrail> twice = Range(20, 150);
        twice.push_back(Trails[30]);
        return twice;
    }
};

SteppedNight MakeSteppedNight(std::uint32_t seed) {
    SteppedNight night{HandPlot(Major, 120, 60, seed, 1.0), {}};
    for (const MeteorRecord& record : support::Records(MakeNight(night.Plan))) {
        night.Trails.push_back(TrailOnSky(record, night.Plan.Calibration, night.Plan.Size));
    }
    return night;
}

TEST(RadiantMap, AMapMadeFromTheLastOneIsTheMapMadeAfresh) {
    // A slider step: some trails leave the range, others come, one comes twice; and the cases
    // where the last map cannot serve, which must not leave its trails behind.
    const SteppedNight night = MakeSteppedNight(41);
    const NightPlan& plan = night.Plan;
    const auto range = [&](std::size_t from, std::size_t to) { return night.Range(from, to); };
    const std::vector<SkyTrail> twice = night.TrailTwice();
    ChartCalibration turned = plan.Calibration;
    turned.Rotation = 3.0;
    struct Case {
        const char* Name;
        std::vector<SkyTrail> Trails;
        ChartCalibration Calibration;
        double EndError;
    };
    const std::vector<Case> cases{
        {"a step along the range", range(20, 150), plan.Calibration, 1.0},
        {"a trail twice", twice, plan.Calibration, 1.0},
        {"the same trails", range(0, 140), plan.Calibration, 1.0},
        {"no trail left", {}, plan.Calibration, 1.0},
        {"another plotting error", range(20, 150), plan.Calibration, 2.0},
        {"another calibration", range(20, 150), turned, 1.0},
    };
    const RadiantMap last = MakeRadiantMap(range(0, 140), plan.Calibration, plan.Size, 1.0);
    for (const Case& c : cases) {
        const RadiantMap fresh = MakeRadiantMap(c.Trails, c.Calibration, plan.Size, c.EndError);
        const RadiantMap stepped =
            MakeRadiantMap(c.Trails, c.Calibration, plan.Size, c.EndError, &last);
        ASSERT_EQ(stepped.Values.size(), fresh.Values.size()) << c.Name;
        float worst = 0.0F;
        for (std::size_t k = 0; k < fresh.Values.size(); ++k) {
            worst = std::max(worst, std::abs(stepped.Values[k] - fresh.Values[k]));
        }
        EXPECT_LE(worst, 1e-4F * std::max(fresh.Peak, 1.0F)) << c.Name;
    }
}

TEST(SeveralRadiants, ASearchFromTheLastStepsMeasureFindsWhatAFreshOneFinds) {
    // A slider step, as for the map: the whole sky's measure of the last search, taken forward by
    // the trails that came and went, must find the radiants a search from nothing finds.
    const SteppedNight night = MakeSteppedNight(43);
    const auto range = [&](std::size_t from, std::size_t to) { return night.Range(from, to); };
    const std::vector<SkyTrail> twice = night.TrailTwice();
    struct Case {
        const char* Name;
        std::vector<SkyTrail> Trails;
        double EndError;
    };
    const std::vector<Case> cases{
        {"a step along the range", range(20, 150), 1.0},
        {"a trail twice", twice, 1.0},
        {"the same trails", range(0, 140), 1.0},
        {"another plotting error", range(20, 150), 2.0},
        {"one trail left", range(0, 1), 1.0},
    };
    RadiantSettings settings;
    settings.BootstrapNights = 0;
    const RadiantSearch last = FindRadiants(range(0, 140), settings);
    ASSERT_NE(last.Measure, nullptr);
    ASSERT_FALSE(last.Radiants.empty());
    for (const Case& c : cases) {
        RadiantSettings quick = settings;
        quick.EndError = c.EndError;
        quick.KnownNullPeaks = &last.NullPeaks;
        const RadiantSearch fresh = FindRadiants(c.Trails, quick);
        const RadiantSearch stepped = FindRadiants(c.Trails, quick, last.Measure.get());
        EXPECT_EQ(stepped.Problem, fresh.Problem) << c.Name;
        ASSERT_EQ(stepped.Radiants.size(), fresh.Radiants.size()) << c.Name;
        for (std::size_t k = 0; k < fresh.Radiants.size(); ++k) {
            EXPECT_LT((stepped.Radiants[k].Direction - fresh.Radiants[k].Direction).norm(), 1e-9)
                << c.Name << ", radiant " << k;
            EXPECT_EQ(stepped.Radiants[k].Used, fresh.Radiants[k].Used) << c.Name;
            EXPECT_NEAR(stepped.Radiants[k].P, fresh.Radiants[k].P,
                        1e-9 * std::max(fresh.Radiants[k].P, 1e-12))
                << c.Name;
        }
    }
}

TEST(RadiantMap, TheMeasuresGainIsTheDirectionsLikelihoodEverywhere) {
    // The measure's kernel works in single precision and leaves out the points where a trail's
    // gain is 0 to that precision; at every point of the sky it must still be
    // log(1 + odds · likelihood) as the solver's own double-precision likelihood gives it, for
    // short and long trails, fine and coarse plotting, over the whole sky and within a reach.
    const solver::PointArrays points = solver::ToArrays(solver::Grid().Points);
    solver::GainKernel kernel(points);
    const double odds = solver::AssumedShare / (1.0 - solver::AssumedShare);
    const Eigen::Vector3d start = Eigen::Vector3d(0.3, -0.5, 0.8).normalized();
    const Eigen::Vector3d across = start.cross(Eigen::Vector3d::UnitZ()).normalized();
    struct Case {
        double Length;  // degrees
        double EndError;
        double Reach;  // degrees from the start, 180 for the whole sky
    };
    const std::vector<Case> cases{{0.5, 1.0, 180.0}, {3.0, 1.0, 180.0},  {10.0, 0.5, 180.0},
                                  {10.0, 3.0, 70.0}, {25.0, 1.0, 180.0}, {60.0, 1.0, 70.0}};
    for (const Case& c : cases) {
        const double length = c.Length * solver::Degree;
        const SkyTrail trail{start, std::cos(length) * start + std::sin(length) * across};
        const double endVariance = c.EndError * c.EndError * solver::Degree * solver::Degree;
        const Eigen::ArrayXf& gains =
            kernel.Gains(solver::Prepare(trail), endVariance, std::cos(c.Reach * solver::Degree));
        double worst = 0.0;
        for (std::size_t k = 0; k < solver::Grid().Points.size(); ++k) {
            const Eigen::Vector3d& point = solver::Grid().Points[k];
            const bool within = start.dot(point) > std::cos(c.Reach * solver::Degree) + 1e-6;
            const double expected =
                within ? std::log1p(odds * DirectionLikelihood(trail, point, c.EndError, 1.0))
                       : 0.0;
            if (std::abs(start.dot(point) - std::cos(c.Reach * solver::Degree)) > 1e-6) {
                worst = std::max(worst, std::abs(gains(static_cast<Eigen::Index>(k)) - expected) /
                                            std::max(expected, 1.0));
            }
        }
        EXPECT_LT(worst, 1e-4) << c.Length << "° trail, " << c.EndError << "° ends, reach "
                               << c.Reach << "°";
    }
}

// True when every channel lies within two units of the other colour's.
bool Near(Rgb a, Rgb b) {
    return std::abs(a.R - b.R) <= 2 && std::abs(a.G - b.G) <= 2 && std::abs(a.B - b.B) <= 2;
}

TEST(RadiantMap, ViridisHasItsPublishedColours) {
    // The scale's ends, quarters and middle as matplotlib publishes them.
    const std::vector<std::pair<double, Rgb>> published{{0.0, {0x44, 0x01, 0x54}},
                                                        {0.25, {0x3b, 0x52, 0x8b}},
                                                        {0.5, {0x21, 0x91, 0x8c}},
                                                        {0.75, {0x5e, 0xc9, 0x62}},
                                                        {1.0, {0xfd, 0xe7, 0x25}}};
    for (const auto& [value, colour] : published) {
        EXPECT_TRUE(Near(Viridis(value), colour)) << value;
    }
    EXPECT_EQ(Viridis(-1.0), Viridis(0.0));
    EXPECT_EQ(Viridis(2.0), Viridis(1.0));
    // The lightness rises all the way: a perceptual scale reads in grey as well.
    double previous = -1.0;
    for (int step = 0; step <= 100; ++step) {
        const Rgb c = Viridis(step / 100.0);
        const double luma = 0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B;
        EXPECT_GE(luma, previous - 0.5) << step;
        previous = luma;
    }
}

}  // namespace
}  // namespace trailvane
