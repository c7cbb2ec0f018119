// SPDX-License-Identifier: GPL-3.0-or-later
// The shower table, the Sun's longitude, activity across the new year, and association against
// synthetic nights whose shower members are known.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "SyntheticNight.h"
#include "analysis/AnalysisErrors.h"
#include "analysis/Night.h"
#include "analysis/Showers.h"

namespace trailvane {
namespace {

using support::MakeNight;
using support::NightPlan;
using support::Separation;

const Shower& Find(const std::string& code) {
    for (const Shower& shower : BuiltInShowers()) {
        if (shower.Code == code) {
            return shower;
        }
    }
    throw std::runtime_error("no shower " + code);
}

TEST(ShowerTable, HoldsTheWorkingListWithUniqueCodesAndItsSource) {
    const ShowerTable& table = BuiltInShowers();
    EXPECT_GE(table.size(), 30u);
    std::set<std::string> codes;
    for (const Shower& shower : table) {
        EXPECT_TRUE(codes.insert(shower.Code).second) << shower.Code;
        EXPECT_TRUE(IsActive(shower, shower.Maximum)) << shower.Code;
        EXPECT_GE(shower.MaximumLongitude, 0.0);
        EXPECT_LT(shower.MaximumLongitude, 360.0);
    }
    for (const char* code : {"QUA", "LYR", "ETA", "SDA", "PER", "ORI", "LEO", "GEM", "URS"}) {
        EXPECT_EQ(codes.count(code), 1u) << code;
    }
    const std::string_view text = BuiltInShowerText();
    EXPECT_NE(text.find("International Meteor Organization"), std::string_view::npos);
    EXPECT_NE(text.find("2025"), std::string_view::npos);
    EXPECT_EQ(Find("PER").RussianName, "Персеиды");
}

TEST(ShowerTable, RefusesMalformedLinesNamingThem) {
    const std::string good =
        "PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | +58 | "
        "+1.4 | +0.2 | 59 | 100\n";
    EXPECT_EQ(ParseShowerTable("# comment\n\n" + good).size(), 1u);
    EXPECT_FALSE(ParseShowerTable(good.substr(0, good.rfind('|')) + "| var\n")[0].Zhr.has_value());
    struct Case {
        std::string Text;
        const char* Message;
    };
    const std::vector<Case> cases{
        {"# x\nPER | Perseids | Персеиды | 17.7 | 24.8\n", "строка 2: нужно 13 полей"},
        {"PER | Perseids | Персеиды | 31.6 | 24.8 | 12.8 | 140 | 48 | 58 | 1 | 0 | 59 | 100",
         "«31.6» не является датой"},
        {"PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 4x | 58 | 1 | 0 | 59 | 100",
         "«4x» не является числом"},
        {"P\"R | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | 58 | 1 | 0 | 59 | 100",
         "код потока"},
    };
    for (const Case& c : cases) {
        try {
            ParseShowerTable(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const ShowerTableError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

TEST(SolarLongitude, AgreesWithTheEquinoxesAndSolsticesOf2025) {
    // Almanac instants of 2025 (UT), where the apparent longitude of date is a multiple of 90°.
    // At 0h of that day the J2000 longitude is that value, less the Sun's motion from 0h to the
    // instant, less the precession since 2000 (0.356°), plus the aberration (0.006°).
    struct Case {
        int Month;
        int Day;
        double Hours;  // of the instant after 0h of that day
        double Longitude;
        double DegreesPerDay;
    };
    const std::vector<Case> cases{{3, 20, 9.02, 0.0, 0.9856},
                                  {6, 21, 2.70, 90.0, 0.9533},
                                  {9, 22, 18.32, 180.0, 0.9856},
                                  {12, 21, 15.05, 270.0, 1.0190}};
    for (const Case& c : cases) {
        const double expected = std::fmod(
            c.Longitude - c.Hours / 24.0 * c.DegreesPerDay - 0.356 + 0.006 + 360.0, 360.0);
        const std::optional<double> longitude = SolarLongitude(2025, c.Month, c.Day);
        ASSERT_TRUE(longitude.has_value());
        EXPECT_NEAR(*longitude, expected, 0.02) << c.Month << "/" << c.Day;
    }
    EXPECT_FALSE(SolarLongitude(2025, 13, 1).has_value());
    EXPECT_FALSE(SolarLongitude(2025, 2, 30).has_value());
}

TEST(DayRange, IncludesBothEndsAndCrossesTheNewYear) {
    struct Case {
        DayMonth Day;
        DayMonth From;
        DayMonth To;
        bool Inside;
    };
    const std::vector<Case> cases{
        {{11, 8}, {11, 8}, {13, 8}, true},    {{13, 8}, {11, 8}, {13, 8}, true},
        {{14, 8}, {11, 8}, {13, 8}, false},   {{10, 8}, {11, 8}, {13, 8}, false},
        {{31, 12}, {28, 12}, {12, 1}, true},  {{1, 1}, {28, 12}, {12, 1}, true},
        {{12, 1}, {28, 12}, {12, 1}, true},   {{13, 1}, {28, 12}, {12, 1}, false},
        {{27, 12}, {28, 12}, {12, 1}, false}, {{15, 6}, {28, 12}, {12, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InDayRange(c.Day, c.From, c.To), c.Inside)
            << c.Day.Day << "." << c.Day.Month << " in " << c.From.Day << "." << c.From.Month << "-"
            << c.To.Day << "." << c.To.Month;
    }
}

TEST(ShowerActivity, QuadrantidsAndDecemberShowersAcrossTheNewYear) {
    const Shower& quadrantids = Find("QUA");
    EXPECT_TRUE(IsActive(quadrantids, {30, 12}));
    EXPECT_TRUE(IsActive(quadrantids, {5, 1}));
    EXPECT_FALSE(IsActive(quadrantids, {20, 1}));
    EXPECT_FALSE(IsActive(quadrantids, {20, 12}));
    EXPECT_TRUE(IsActive(Find("DLM"), {20, 1}));
    EXPECT_TRUE(IsActive(Find("URS"), {22, 12}));
    EXPECT_FALSE(IsActive(Find("URS"), {2, 1}));

    // The radiant drifts on across the year's end: one day's drift from 31 December to 1 January,
    // and between four and five days' drift back on 30 December from the maximum, which falls in
    // the afternoon of 3 January.
    const double oneDay =
        Separation(quadrantids.Radiant, {quadrantids.Radiant.Ra + quadrantids.DriftRa,
                                         quadrantids.Radiant.Dec + quadrantids.DriftDec});
    EXPECT_NEAR(Separation(RadiantOnDate(quadrantids, 2025, 12, 31),
                           RadiantOnDate(quadrantids, 2026, 1, 1)),
                oneDay, 0.03 * oneDay);
    const SkyPoint december = RadiantOnDate(quadrantids, 2025, 12, 30);
    EXPECT_LT(december.Ra, quadrantids.Radiant.Ra);
    EXPECT_GT(december.Dec, quadrantids.Radiant.Dec);
    EXPECT_GT(Separation(december, quadrantids.Radiant), 4.0 * oneDay);
    EXPECT_LT(Separation(december, quadrantids.Radiant), 5.0 * oneDay);
}

TEST(EffectiveRadiantDiameter, FollowsTheImoValuesAndTheirTrendNearTheRadiant) {
    const std::vector<std::pair<double, double>> cases{
        {0.0, 11.0},  {7.5, 12.5},  {15.0, 14.0}, {22.5, 15.5}, {30.0, 17.0},
        {40.0, 18.5}, {50.0, 20.0}, {70.0, 23.0}, {90.0, 23.0}, {180.0, 23.0}};
    for (const auto& [distance, diameter] : cases) {
        EXPECT_DOUBLE_EQ(EffectiveRadiantDiameter(distance), diameter) << distance;
    }
}

TEST(Association, FindsShowerMeteorsAndLeavesSporadicsAlone) {
    // Nights of Perseids over five days with their drift, a quarter sporadic, on the sample chart
    // turned a little.
    const Shower& perseids = Find("PER");
    const ShowerTable onlyPerseids{perseids};
    int showerTotal = 0;
    int showerFound = 0;
    int sporadicTotal = 0;
    int sporadicLabelled = 0;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        NightPlan plan;
        plan.Calibration.Centre = {40.0, 50.0};
        plan.Calibration.Scale = 430.0;
        plan.Calibration.Rotation = -6.0;
        plan.FirstDay = 10;
        plan.Days = 5;
        plan.Radiant = RadiantOnDate(perseids, 2025, 8, 10);
        plan.DriftRa = perseids.DriftRa;
        plan.DriftDec = perseids.DriftDec;
        plan.ShowerMeteors = 90;
        plan.SporadicMeteors = 30;
        plan.Seed = seed;
        for (const auto& meteor : MakeNight(plan)) {
            const MeteorRecord& record = meteor.Record;
            const SkyTrail trail = TrailOnSky(record, plan.Calibration, plan.Size);
            const bool labelled =
                Associate(trail,
                          ActiveRadiants({record.Day, record.Month},
                                         SolarLongitude(record.Year, record.Month, record.Day),
                                         onlyPerseids))
                    .Match != nullptr;
            if (meteor.FromShower) {
                ++showerTotal;
                showerFound += labelled ? 1 : 0;
                continue;
            }
            ++sporadicTotal;
            sporadicLabelled += labelled ? 1 : 0;
        }
    }
    const double found = static_cast<double>(showerFound) / showerTotal;
    const double labelled = static_cast<double>(sporadicLabelled) / sporadicTotal;
    RecordProperty("shower_found", std::to_string(found));
    RecordProperty("sporadic_labelled", std::to_string(labelled));
    EXPECT_GE(found, 0.90);
    // A random direction passes within half the IMO diameter of a radiant 15-40° away, behind
    // the start, about once in eight (asin(sin m / sin D) / 180°); trails that would leave the
    // chart are not drawn, which lowers that chance here to about one in ten. Sporadics that
    // start within 10° of the radiant give a third of the false labels: held at 14° there, the
    // diameter labelled 10.1% of them over 4000 nights; carrying the table's slope on gives 9.7%.
    // Many nights, so that the figure is the rule's and not the seeds'.
    EXPECT_LE(labelled, 0.10);
}

TEST(Association, NeedsTheRadiantBehindTheStartAndTheShowerActive) {
    const Shower& perseids = Find("PER");
    const ShowerTable table{perseids};
    const Eigen::Vector3d radiant = support::Unit(RadiantOnDate(perseids, 2025, 8, 12));
    // A trail 20° from the radiant, flying away from it.
    const Eigen::Vector3d axis = radiant.unitOrthogonal();
    const auto along = [&](double degrees) {
        return (radiant * std::cos(degrees * ERFA_DD2R) + axis * std::sin(degrees * ERFA_DD2R))
            .eval();
    };
    const SkyTrail away{along(20.0), along(28.0)};
    const auto onDate = [&](const SkyTrail& trail, int month, int day) {
        return Associate(trail,
                         ActiveRadiants({day, month}, SolarLongitude(2025, month, day), table));
    };
    const Association match = onDate(away, 8, 12);
    ASSERT_NE(match.Match, nullptr);
    EXPECT_EQ(match.Match->Code, "PER");
    EXPECT_NEAR(match.Miss, 0.0, 1e-6);
    EXPECT_EQ(onDate({along(28.0), along(20.0)}, 8, 12).Match, nullptr);
    EXPECT_EQ(onDate(away, 9, 12).Match, nullptr);
    // Just inside and just outside half the effective diameter at the start's distance, as the
    // IMO measures it; at the middle's 24° the diameter would be wider.
    const double half = EffectiveRadiantDiameter(20.0) / 2.0;
    // Turning the trail by t about its start, 20° from the radiant, misses it by
    // asin(sin 20° sin t).
    const auto tilted = [&](double miss) {
        const double turn = std::asin(std::sin(miss * ERFA_DD2R) / std::sin(20.0 * ERFA_DD2R));
        const Eigen::AngleAxisd rotation(turn, along(20.0));
        return SkyTrail{rotation * away.Start, rotation * away.End};
    };
    EXPECT_NE(onDate(tilted(half - 0.2), 8, 12).Match, nullptr);
    EXPECT_EQ(onDate(tilted(half + 0.2), 8, 12).Match, nullptr);
}

}  // namespace
}  // namespace trailvane
