// SPDX-License-Identifier: GPL-3.0-or-later
// A week of a drifting shower brought to one date: against the radiant the nights were drawn from
// and the shower table's own positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "radiant/Drift.h"

namespace trailvane {
namespace {

using support::Separation;

// Draws a week of meteors from a radiant that moves a fixed step a day, analyses them with and
// without drift, and checks that the corrected radiant is sharper and lies where the plan puts it
// on the reference date. Perseids() supplies the table entry, which must exist under the code PER,
// and PerseidWeek() derives the daily rates from it. The other tests check the choice of the
// reference year and the rotation that carries one direction onto another.
const Shower& Perseids() {
    const ShowerTable& showers = BuiltInShowers();
    return *std::find_if(showers.begin(), showers.end(),
                         [](const Shower& s) { return s.Code == "PER"; });
}

// Perseids from 9 to 15 August 2025 moving as the shower table has them, a pixel of plotting
// noise, and sporadic meteors.
support::NightPlan PerseidWeek(unsigned seed) {
    support::NightPlan plan;
    plan.Calibration.Centre = {40.0, 50.0};
    plan.Calibration.Scale = 430.0;
    plan.FirstDay = 9;
    plan.Days = 7;
    const SkyPoint first = RadiantOnDate(Perseids(), 2025, 8, 9);
    const SkyPoint last = RadiantOnDate(Perseids(), 2025, 8, 15);
    plan.Radiant = first;
    // From the 9th to the 15th are seven nights but six steps, so the difference is divided by 6.
    // Plain subtraction of right ascensions works because this radiant stays far from the jump at
    // 360°.
    plan.DriftRa = (last.Ra - first.Ra) / 6.0;
    plan.DriftDec = (last.Dec - first.Dec) / 6.0;
    plan.ShowerMeteors = 150;
    plan.SporadicMeteors = 40;
    plan.Seed = seed;
    return plan;
}

TEST(Drift, AWeekOfADriftingShowerComesTogetherOnTheReferenceDate) {
    struct Case {
        const char* Name;
        bool ByShower;  // the shower's own positions, otherwise the rates the week was drawn with
    };
    for (const Case& c : {Case{"rates", false}, Case{"shower", true}}) {
        for (const unsigned seed : {1U, 2U}) {
            const support::NightPlan plan = PerseidWeek(seed);
            const std::vector<MeteorRecord> records = support::Records(support::MakeNight(plan));
            const ChartSize size = plan.Size;
            AnalysisSettings settings;
            const NightAnalysis still =
                AnalyseNight(records, plan.Calibration, size, std::nullopt, {}, settings);
            RadiantDrift drift;
            // CalendarDate puts the day first, while DriftDate and RadiantOnDate start with the
            // year: this is 12 August.
            drift.Reference = CalendarDate{12, 8};
            if (c.ByShower) {
                drift.Source = &Perseids();
            } else {
                drift.Ra = plan.DriftRa;
                drift.Dec = plan.DriftDec;
            }
            settings.Drift = drift;
            const NightAnalysis moving =
                AnalyseNight(records, plan.Calibration, size, std::nullopt, {}, settings);
            ASSERT_TRUE(still.Radiant && moving.Radiant) << c.Name << " " << seed;
            ASSERT_TRUE(moving.Reference.has_value());
            EXPECT_EQ(*moving.Reference, (DriftDate{2025, 8, 12}));
            // Days count from 0, so day 3 is 9 + 3 = 12 August, the reference date.
            const SkyPoint truth = support::RadiantOnDay(plan, 3);
            EXPECT_LT(Separation(moving.Radiant->Sky, truth), 0.5) << c.Name << " " << seed;
            // Brought together the week's trails meet more tightly than spread over six degrees.
            EXPECT_LT(moving.Radiant->Error.Major, 0.7 * still.Radiant->Error.Major)
                << c.Name << " " << seed;
            // Rules out a smaller error bought by leaving trails out.
            EXPECT_GT(moving.Radiant->Used, still.Radiant->Used) << c.Name << " " << seed;
        }
    }
}

TEST(Drift, TheReferenceDateFallsInTheYearNearestTheTrails) {
    const auto on = [](int day, int month, int year) {
        return MeteorRecord{0, 0, 1, 1, day, month, year};
    };
    struct Case {
        const char* Name;
        std::vector<MeteorRecord> Records;
        std::optional<CalendarDate> Reference;
        DriftDate Expected;
    };
    // Without a reference the middle is taken: halfway from the 9th to the 15th is the 12th.
    // Otherwise distance picks the year: for trails of 2 and 3 January 2025, 31 December 2024 is
    // two days off, 31 December 2025 almost a year.
    const std::vector<Case> cases{
        {"the middle of the dates", {on(9, 8, 2025), on(15, 8, 2025)}, std::nullopt, {2025, 8, 12}},
        {"across the new year", {on(30, 12, 2024), on(2, 1, 2025)}, CalendarDate{1, 1}, {2025, 1, 1}},
        {"before the new year", {on(2, 1, 2025), on(3, 1, 2025)}, CalendarDate{31, 12}, {2024, 12, 31}},
    };
    for (const Case& c : cases) {
        RadiantDrift drift;
        drift.Reference = c.Reference;
        EXPECT_EQ(DriftReference(drift, c.Records), c.Expected) << c.Name;
    }
    // 31 February is no date, so there is nothing to take a middle of.
    EXPECT_FALSE(DriftReference({}, std::vector<MeteorRecord>{on(31, 2, 2025)}).has_value());
    // 2 days to 1 January, 31 for January and 28 for February 2025 make 61.
    EXPECT_DOUBLE_EQ(DaysBetween({2024, 12, 30}, {2025, 3, 1}), 61.0);
}

TEST(Drift, CarryingTurnsOnePointOntoAnotherAlongTheirGreatCircle) {
    const Eigen::Vector3d from = support::Unit({45.0, 57.0});
    const Eigen::Vector3d to = support::Unit({51.0, 58.0});
    const Eigen::Matrix3d turn = Carrying(from, to);
    EXPECT_LT((turn * from - to).norm(), 1e-12);
    // The axis square to both stays put.
    const Eigen::Vector3d axis = from.cross(to).normalized();
    // Many rotations bring one point onto the other; keeping this axis still singles out the one
    // that moves along their great circle.
    EXPECT_LT((turn * axis - axis).norm(), 1e-12);
}

}  // namespace
}  // namespace trailvane
