// SPDX-License-Identifier: GPL-3.0-or-later
// The radiant solver against synthetic nights whose radiant is known, and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "radiant/RadiantSolver.h"

namespace trailvane {
namespace {

using support::MakeNight;
using support::NightPlan;
using support::Records;
using support::Separation;

ChartCalibration SampleCalibration() {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    return calibration;
}

// A quarter of the trails sporadic, a pixel of plotting noise, one night.
NightPlan QuarterSporadic(unsigned seed) {
    NightPlan plan;
    plan.Calibration = SampleCalibration();
    plan.Calibration.Rotation = 8.0;
    plan.Radiant = {48.2, 58.1};
    plan.ShowerMeteors = 90;
    plan.SporadicMeteors = 30;
    plan.Seed = seed;
    return plan;
}

// The radiant and its error without the significance test, which these nights do not need.
RadiantSettings NoSignificance() {
    RadiantSettings settings;
    settings.NullNights = 0;
    return settings;
}

std::vector<SkyTrail> Trails(const NightPlan& plan, const std::vector<MeteorRecord>& records) {
    std::vector<SkyTrail> trails;
    for (const MeteorRecord& record : records) {
        trails.push_back(TrailOnSky(record, plan.Calibration, plan.Size));
    }
    return trails;
}

TEST(RadiantSolver, FindsTheRadiantOfANightWithAQuarterSporadic) {
    double worst = 0.0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const NightPlan plan = QuarterSporadic(seed);
        const auto night = MakeNight(plan);
        const RadiantSolution solution =
            SolveRadiant(Trails(plan, Records(night)), NoSignificance()).Radiant.value();
        const double error = Separation(solution.Sky, plan.Radiant);
        worst = std::max(worst, error);
        EXPECT_LT(error, 0.5) << "seed " << seed;
        // Most shower trails carry the solution, most sporadic ones do not.
        int showerUsed = 0;
        int sporadicUsed = 0;
        for (std::size_t i = 0; i < night.size(); ++i) {
            const bool used = solution.Weights[i] >= 0.5;
            (night[i].FromShower ? showerUsed : sporadicUsed) += used ? 1 : 0;
        }
        EXPECT_GE(showerUsed, plan.ShowerMeteors * 8 / 10) << "seed " << seed;
        EXPECT_LE(sporadicUsed, plan.SporadicMeteors / 5) << "seed " << seed;
    }
    RecordProperty("worst_error", std::to_string(worst));
}

TEST(RadiantSolver, ReportedErrorMatchesTheScatterOverManyNights) {
    // Over many nights the real errors spread as wide as the reported one-sigma ellipse says.
    double sumSquared = 0.0;
    double sumReported = 0.0;
    constexpr int Nights = 40;
    for (unsigned seed = 100; seed < 100 + Nights; ++seed) {
        NightPlan plan = QuarterSporadic(seed);
        plan.SporadicMeteors = 0;
        plan.ShowerMeteors = 40;
        const RadiantSolution solution =
            SolveRadiant(Trails(plan, Records(MakeNight(plan))), NoSignificance()).Radiant.value();
        const double error = Separation(solution.Sky, plan.Radiant);
        sumSquared += error * error;
        // A two-dimensional error's mean square is the sum of the two axes' variances.
        sumReported += solution.Error.Major * solution.Error.Major +
                       solution.Error.Minor * solution.Error.Minor;
        EXPECT_GE(solution.Error.Major, solution.Error.Minor);
    }
    const double ratio = std::sqrt(sumSquared / sumReported);
    EXPECT_GT(ratio, 0.6);
    EXPECT_LT(ratio, 1.6);
}

// True when the point lies inside the ellipse drawn `sigmas` times its one-sigma size about the
// centre, measured on the tangent plane there.
bool InsideEllipse(SkyPoint point, SkyPoint centre, const ErrorEllipse& e, double sigmas) {
    double xi = 0.0;
    double eta = 0.0;
    eraTpxes(point.Ra * ERFA_DD2R, point.Dec * ERFA_DD2R, centre.Ra * ERFA_DD2R,
             centre.Dec * ERFA_DD2R, &xi, &eta);
    const double east = xi / ERFA_DD2R;
    const double north = eta / ERFA_DD2R;
    const double pa = e.Angle * ERFA_DD2R;
    const double along = east * std::sin(pa) + north * std::cos(pa);
    const double across = east * std::cos(pa) - north * std::sin(pa);
    const double major = std::max(e.Major, 1e-9) * sigmas;
    const double minor = std::max(e.Minor, 1e-9) * sigmas;
    return (along / major) * (along / major) + (across / minor) * (across / minor) <= 1.0;
}

TEST(RadiantSolver, TwoSigmaEllipseHoldsTheTruthOnHandPlottedNights) {
    // Hand plots: each end off by 5 pixels (about 0.7°), a third of the trails sporadic. A
    // two-dimensional normal error falls inside twice its one-sigma ellipse 86 % of the time.
    constexpr int Nights = 60;
    int inside = 0;
    for (unsigned seed = 300; seed < 300 + Nights; ++seed) {
        NightPlan plan = QuarterSporadic(seed);
        plan.ShowerMeteors = 60;
        plan.SporadicMeteors = 30;
        plan.NoisePixels = 5.0 / std::sqrt(2.0);
        const RadiantSolution solution =
            SolveRadiant(Trails(plan, Records(MakeNight(plan))), NoSignificance()).Radiant.value();
        inside += InsideEllipse(plan.Radiant, solution.Sky, solution.Error, 2.0) ? 1 : 0;
    }
    const double share = static_cast<double>(inside) / Nights;
    RecordProperty("inside_two_sigma", std::to_string(share));
    EXPECT_GE(share, 0.8);
    EXPECT_LE(share, 0.95);
}

TEST(RadiantSolver, SignificanceSeparatesShowersFromRandomNights) {
    // Nights of sporadic meteors only: at the 1 % level about one in a hundred may stand out by
    // chance. Nights where a third of the trails come from one radiant all stand out.
    constexpr int Nights = 30;
    int falseAlarms = 0;
    int found = 0;
    std::vector<double> chances;
    for (unsigned seed = 500; seed < 500 + Nights; ++seed) {
        NightPlan plan = QuarterSporadic(seed);
        plan.NoisePixels = 3.0;
        plan.ShowerMeteors = 0;
        plan.SporadicMeteors = 60;
        const RadiantOutcome random = SolveRadiant(Trails(plan, Records(MakeNight(plan))));
        chances.push_back(random.Radiant ? random.Radiant->P : 1.0);
        falseAlarms += random.Radiant && random.Radiant->Significant ? 1 : 0;
        plan.ShowerMeteors = 20;
        plan.SporadicMeteors = 40;
        const RadiantOutcome shower = SolveRadiant(Trails(plan, Records(MakeNight(plan))));
        found += shower.Radiant && shower.Radiant->Significant ? 1 : 0;
    }
    std::sort(chances.begin(), chances.end());
    RecordProperty("false_alarms", falseAlarms);
    RecordProperty("median_p_random", std::to_string(chances[Nights / 2]));
    RecordProperty("showers_found", found);
    EXPECT_LE(falseAlarms, 2);
    // Random nights' chances spread over the whole range, as a fair test's do.
    EXPECT_GT(chances[Nights / 2], 0.2);
    EXPECT_LT(chances[Nights / 2], 0.8);
    EXPECT_EQ(found, Nights);
}

TEST(RadiantSolver, DirectionLikelihoodAveragesOneOverEveryDirection) {
    // A likelihood ratio against a random direction averages 1 over the directions: taken round
    // a circle about the trail's start, at any distance, for short and long trails alike. The
    // concentrations run from nearly flat to sharp, through both halves of the Bessel function.
    const Eigen::Vector3d start = support::Unit({40.0, 50.0});
    const Eigen::Vector3d north = Eigen::Vector3d::UnitZ();
    const Eigen::Vector3d east = north.cross(start).normalized();
    const Eigen::Vector3d up = start.cross(east);
    const auto at = [&](double distance, double angle) {
        const double d = distance * ERFA_DD2R;
        const double a = angle * ERFA_DD2R;
        return (start * std::cos(d) + (east * std::cos(a) + up * std::sin(a)) * std::sin(d)).eval();
    };
    for (const double length : {0.5, 3.0, 20.0}) {
        const SkyTrail trail{start, at(length, 0.0)};
        for (const double distance : {2.0, 30.0, 70.0}) {
            double sum = 0.0;
            constexpr int Steps = 7200;
            for (int k = 0; k < Steps; ++k) {
                sum += DirectionLikelihood(trail, at(distance, 360.0 * k / Steps), 0.5);
            }
            EXPECT_NEAR(sum / Steps, 1.0, 1e-5) << length << " " << distance;
        }
        // Straight behind the start it is likelier than at random; ahead, far less.
        EXPECT_GT(DirectionLikelihood(trail, at(30.0, 180.0), 0.5), 1.0);
        EXPECT_LT(DirectionLikelihood(trail, at(30.0, 0.0), 0.5), 1.0);
    }
}

TEST(RadiantSolver, PutsTheRadiantBehindTheStartsWhicheverWayTheTrailsPoint) {
    NightPlan plan = QuarterSporadic(3);
    plan.SporadicMeteors = 0;
    auto records = Records(MakeNight(plan));
    const RadiantSolution forward = SolveRadiant(Trails(plan, records)).Radiant.value();
    EXPECT_LT(Separation(forward.Sky, plan.Radiant), 0.5);
    for (MeteorRecord& record : records) {
        std::swap(record.StartX, record.EndX);
        std::swap(record.StartY, record.EndY);
    }
    const RadiantSolution backward = SolveRadiant(Trails(plan, records)).Radiant.value();
    EXPECT_GT(Separation(backward.Sky, plan.Radiant), 179.0);
}

TEST(RadiantSolver, RefusesTrailsThatCannotHoldARadiant) {
    const ChartCalibration calibration = SampleCalibration();
    const ChartSize size{641, 481};
    struct Case {
        const char* Name;
        std::vector<MeteorRecord> Records;
        const char* Message;
    };
    const std::vector<Case> cases{
        {"one trail", {{100, 100, 150, 120, 12, 8, 2025}}, "хотя бы два следа"},
        {"zero-length trails only",
         {{100, 100, 100, 100, 12, 8, 2025}, {200, 200, 200, 200, 12, 8, 2025}},
         "хотя бы два следа"},
        {"all on one line",
         {{100, 100, 150, 150, 12, 8, 2025},
          {200, 200, 260, 260, 12, 8, 2025},
          {300, 300, 320, 320, 12, 8, 2025}},
         "на одной прямой"},
        {"parallel on the chart",
         {{100, 100, 200, 100, 12, 8, 2025},
          {100, 200, 200, 200, 12, 8, 2025},
          {100, 300, 200, 300, 12, 8, 2025}},
         "параллельны"},
        {"meeting ahead of their ends",
         {{100, 100, 250, 170, 12, 8, 2025},
          {500, 100, 350, 170, 12, 8, 2025},
          {300, 450, 300, 250, 12, 8, 2025}},
         "впереди своих концов"},
    };
    for (const Case& c : cases) {
        // No radiant is an answer like any other: the meteors are still listed.
        const NightAnalysis night = AnalyseNight(c.Records, calibration, size, std::nullopt, {});
        EXPECT_FALSE(night.Radiant.has_value()) << c.Name;
        EXPECT_NE(night.Problem.find(c.Message), std::string::npos)
            << c.Name << ": " << night.Problem;
    }
}

TEST(RadiantSolver, LeavesOutAndCountsZeroLengthTrails) {
    NightPlan plan = QuarterSporadic(5);
    auto records = Records(MakeNight(plan));
    records.insert(records.begin() + 3, MeteorRecord{50, 60, 50, 60, 12, 8, 2025});
    records.push_back(MeteorRecord{10, 10, 10, 10, 12, 8, 2025});
    const NightAnalysis night =
        AnalyseNight(records, plan.Calibration, plan.Size, std::nullopt, {});
    EXPECT_EQ(night.ZeroLength, 2);
    EXPECT_EQ(night.Meteors.size(), records.size() - 2);
    EXPECT_EQ(night.Meteors[3].Slot, 5);
    ASSERT_TRUE(night.Radiant.has_value());
    EXPECT_LT(Separation(night.Radiant->Sky, plan.Radiant), 0.5);
    // The pixel printed for the radiant is where the calibration puts it.
    const auto pixel = SkyToPixel(plan.Calibration, plan.Size, plan.Radiant);
    ASSERT_TRUE(pixel.has_value());
    EXPECT_NEAR(night.RadiantPixel.X, pixel->X, 5.0);
    EXPECT_NEAR(night.RadiantPixel.Y, pixel->Y, 5.0);
}

}  // namespace
}  // namespace trailvane
