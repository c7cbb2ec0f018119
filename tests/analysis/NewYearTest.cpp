// SPDX-License-Identifier: GPL-3.0-or-later
// Ranges of days inside a month, across a month's end, across the new year and on 29 February:
// the days the records cover, their middle, the showers marked as active and where, drift's
// reference, and a synthetic Quadrantid season named after the Quadrantids, against the IMO
// calendar's dates and positions (the Quadrantids are active 28.12-12.1 and stand at 228° +50°
// on 0.1 and at 231° +49° on 5.1) and the radiant the night was drawn from.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "analysis/NightGeometry.h"
#include "radiant/Drift.h"
#include "showers/NightDays.h"

namespace trailvane {
namespace {

using support::Separation;
using support::ShowerByCode;

MeteorRecord On(int day, int month, int year) {
    return {100, 100, 200, 150, day, month, year};
}

struct RangeCase {
    const char* Name;
    std::vector<MeteorRecord> Records;
    int Days;            // the run's length
    CalendarDate First;  // its first day
    DriftDate Middle;    // its middle, with the year
    bool Quadrantids;    // whether the Quadrantids are active on one of the days
    std::optional<SkyPoint> QuadrantidRadiant;  // the calendar's, on the middle day
};

std::vector<RangeCase> RangeCases() {
    return {
        {"inside a month",
         {On(13, 8, 2025), On(11, 8, 2025), On(12, 8, 2025)},
         3,
         {11, 8},
         {2025, 8, 12},
         false,
         std::nullopt},
        {"across a month's end",
         {On(2, 8, 2025), On(30, 7, 2025)},
         4,
         {30, 7},
         {2025, 8, 1},
         false,
         std::nullopt},
        {"the Quadrantids' season",
         {On(12, 1, 2026), On(28, 12, 2025), On(3, 1, 2026)},
         16,
         {28, 12},
         {2026, 1, 5},
         true,
         SkyPoint{231.0, 49.0}},
        {"the same season typed in one year",
         {On(12, 1, 2025), On(28, 12, 2025)},
         16,
         {28, 12},
         {2026, 1, 5},
         true,
         SkyPoint{231.0, 49.0}},
        {"one night across the new year",
         {On(1, 1, 2026), On(31, 12, 2025)},
         2,
         {31, 12},
         {2026, 1, 1},
         true,
         SkyPoint{228.6, 49.8}},
        {"from the first of January",
         {On(12, 1, 2026), On(1, 1, 2026)},
         12,
         {1, 1},
         {2026, 1, 7},
         true,
         std::nullopt},
        {"a single date",
         {On(3, 1, 2026), On(3, 1, 2026)},
         1,
         {3, 1},
         {2026, 1, 3},
         true,
         std::nullopt},
        {"29 February of a leap year",
         {On(1, 3, 2024), On(29, 2, 2024), On(28, 2, 2024)},
         3,
         {28, 2},
         {2024, 2, 29},
         false,
         std::nullopt},
        {"the end of February of a common year",
         {On(1, 3, 2025), On(28, 2, 2025)},
         2,
         {28, 2},
         {2025, 3, 1},
         false,
         std::nullopt},
    };
}

TEST(NewYear, RangesOfDaysTheirMiddleAndTheirShowers) {
    ChartCalibration calibration;
    calibration.Centre = {230.0, 50.0};
    calibration.Scale = 430.0;
    const ChartSize size{641, 481};
    for (const RangeCase& c : RangeCases()) {
        SCOPED_TRACE(c.Name);
        const std::optional<RecordDays> days = DaysOfRecords(c.Records);
        ASSERT_TRUE(days.has_value());
        ASSERT_EQ(static_cast<int>(days->Days.size()), c.Days);
        EXPECT_EQ(days->Days.front(), c.First);
        for (std::size_t k = 1; k < days->Days.size(); ++k) {
            const CalendarDate next = NextDay(days->Days[k - 1]).value_or(CalendarDate{1, 1});
            // 29 February is a day of the run only where a record is dated so.
            EXPECT_TRUE(days->Days[k] == next ||
                        (next == CalendarDate{29, 2} && days->Days[k] == CalendarDate{1, 3}));
        }
        EXPECT_EQ((DriftDate{days->MiddleYear, days->Middle.Month, days->Middle.Day}), c.Middle);
        EXPECT_EQ(DriftReference({}, c.Records), c.Middle);

        const std::vector<ShowerMark> marks =
            ActiveShowerMarks(c.Records, BuiltInShowers(), calibration, size);
        const auto mark = [&](const char* code) {
            const auto it = std::find_if(marks.begin(), marks.end(), [&](const ShowerMark& m) {
                return m.Source->Code == code;
            });
            return it == marks.end() ? nullptr : &*it;
        };
        EXPECT_EQ(mark("QUA") != nullptr, c.Quadrantids);
        // A June shower has no business in a winter range, nor in one across a month.
        EXPECT_EQ(mark("JBO"), nullptr);
        EXPECT_LT(marks.size(), 12U);
        if (c.QuadrantidRadiant) {
            ASSERT_NE(mark("QUA"), nullptr);
            EXPECT_LT(Separation(mark("QUA")->Radiant, *c.QuadrantidRadiant), 0.3);
        }
    }
    // A typed reference date falls in the year nearest the season's middle.
    RadiantDrift drift;
    drift.Reference = CalendarDate{31, 12};
    EXPECT_EQ(DriftReference(drift, RangeCases()[2].Records), (DriftDate{2025, 12, 31}));
    EXPECT_EQ(DaysBetween({2025, 12, 31}, {2025, 1, 3}), 3.0);
    EXPECT_EQ(DaysBetween({2026, 1, 3}, {2025, 12, 28}), -6.0);
}

// A Quadrantid season at its drawn radiant day by day, with sporadic meteors, on a chart about
// the radiant; from 28 December 2025 to 12 January 2026.
std::vector<support::SyntheticMeteor> QuadrantidSeason() {
    std::vector<support::SyntheticMeteor> season;
    const Shower& quadrantids = ShowerByCode("QUA");
    unsigned seed = 1;
    const auto addDays = [&](int year, int month, int first, int last) {
        for (int day = first; day <= last; ++day) {
            support::NightPlan plan;
            plan.Calibration.Centre = {230.0, 45.0};
            plan.Calibration.Scale = 430.0;
            plan.Radiant = RadiantOnDate(quadrantids, year, month, day);
            plan.Year = year;
            plan.Month = month;
            plan.FirstDay = day;
            plan.ShowerMeteors = 8;
            plan.SporadicMeteors = 4;
            plan.Seed = seed++;
            const std::vector<support::SyntheticMeteor> night = support::MakeNight(plan);
            season.insert(season.end(), night.begin(), night.end());
        }
    };
    addDays(2025, 12, 28, 31);
    addDays(2026, 1, 1, 12);
    return season;
}

TEST(NewYear, AQuadrantidSeasonIsNamedAfterTheQuadrantidsWhateverTheRange) {
    const std::vector<support::SyntheticMeteor> season = QuadrantidSeason();
    const std::vector<MeteorRecord> records = support::Records(season);
    ChartCalibration calibration;
    calibration.Centre = {230.0, 45.0};
    calibration.Scale = 430.0;
    const ChartSize size{641, 481};
    struct Case {
        DayWindow Window;
        DriftDate Middle;
    };
    for (const Case& c :
         {Case{{{28, 12}, {12, 1}}, {2026, 1, 5}}, Case{{{30, 12}, {5, 1}}, {2026, 1, 2}},
          Case{{{31, 12}, {1, 1}}, {2026, 1, 1}}, Case{{{1, 1}, {12, 1}}, {2026, 1, 7}}}) {
        const std::string name =
            std::to_string(c.Window.From.Day) + "." + std::to_string(c.Window.From.Month) + "-" +
            std::to_string(c.Window.To.Day) + "." + std::to_string(c.Window.To.Month);
        SCOPED_TRACE(name);
        const NightAnalysis night =
            AnalyseNight(records, calibration, size, c.Window, BuiltInShowers());
        ASSERT_TRUE(night.Radiant.has_value());
        ASSERT_FALSE(night.Radiants.empty());
        const FoundRadiant& strongest = night.Radiants.front();
        ASSERT_NE(strongest.Match, nullptr);
        EXPECT_EQ(strongest.Match->Code, "QUA");
        const SkyPoint truth =
            RadiantOnDate(ShowerByCode("QUA"), c.Middle.Year, c.Middle.Month, c.Middle.Day);
        EXPECT_LT(Separation(strongest.Solution.Sky, truth), 1.5);
        int members = 0;
        int named = 0;
        for (const MeteorVerdict& meteor : night.Meteors) {
            if (season[static_cast<std::size_t>(meteor.Slot) - 1].FromShower) {
                ++members;
                named += meteor.Match != nullptr && meteor.Match->Code == "QUA" ? 1 : 0;
            }
        }
        EXPECT_GE(named, 0.8 * members) << named << " of " << members;
    }
}

}  // namespace
}  // namespace trailvane
