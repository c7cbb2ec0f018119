// SPDX-License-Identifier: GPL-3.0-or-later
// A listed shower tested where the shower table puts it: small synthetic nights of Geminids,
// plotted by hand, against the radiant they were drawn from; random nights of the same size, where
// no shower may be claimed more often than the significance level allows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SyntheticNight.h"
#include "analysis/Night.h"

namespace trailvane {
namespace {

using support::Separation;
using support::ShowerByCode;

// A night of 15 December 2025 on a chart about the Geminids' radiant, plotted roughly by hand
// (each end some ten pixels, 1.3°, off).
support::NightPlan December15(int geminids, int sporadic, unsigned seed) {
    support::NightPlan plan;
    plan.Calibration.Centre = {100.0, 40.0};
    plan.Calibration.Scale = 430.0;
    plan.Radiant = RadiantOnDate(ShowerByCode("GEM"), 2025, 12, 15);
    plan.Year = 2025;
    plan.Month = 12;
    plan.FirstDay = 15;
    plan.ShowerMeteors = geminids;
    plan.SporadicMeteors = sporadic;
    plan.NoisePixels = 7.0;
    plan.Seed = seed;
    return plan;
}

TEST(ListedShower, ASmallNightOfGeminidsIsFoundWhereTheTableExpectsIt) {
    // Twelve Geminids among thirty meteors: over the whole sky they stand out on most such nights,
    // not on all; where the table expects them, on every one.
    int listed = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const support::NightPlan plan = December15(12, 18, seed);
        const NightAnalysis night =
            AnalyseNight(support::Records(support::MakeNight(plan)), plan.Calibration, plan.Size,
                         std::nullopt, BuiltInShowers());
        ASSERT_TRUE(night.Radiant.has_value());
        EXPECT_TRUE(night.Problem.empty());
        ASSERT_FALSE(night.Radiants.empty());
        const FoundRadiant& strongest = night.Radiants.front();
        EXPECT_TRUE(strongest.Solution.Significant);
        EXPECT_NE(strongest.Test, RadiantTest::None);
        ASSERT_NE(strongest.Match, nullptr);
        EXPECT_EQ(strongest.Match->Code, "GEM");
        const double miss = Separation(strongest.Solution.Sky, plan.Radiant);
        EXPECT_LT(miss, 3.0 * strongest.Solution.Error.Major + 0.5);
        listed += strongest.Test == RadiantTest::Listed ? 1 : 0;
    }
    RecordProperty("found by the listed shower's own test", listed);
}

TEST(ListedShower, RandomNightsClaimNoShowerMoreOftenThanTheLevelAllows) {
    // Twenty-one sporadic meteors on a December night, when a dozen listed showers are active:
    // the listed showers' tests, paid for together, claim one on at most one night in a hundred.
    int claims = 0;
    const int nights = 60;
    for (int seed = 1; seed <= nights; ++seed) {
        const support::NightPlan plan = December15(0, 21, static_cast<unsigned>(1000 + seed));
        const NightAnalysis night =
            AnalyseNight(support::Records(support::MakeNight(plan)), plan.Calibration, plan.Size,
                         std::nullopt, BuiltInShowers());
        for (const FoundRadiant& radiant : night.Radiants) {
            claims += radiant.Test == RadiantTest::Listed ? 1 : 0;
        }
    }
    RecordProperty("listed claims on random nights", claims);
    // Binomial with p = 0.01 over 60 nights: three or more claims happen once in fifty.
    EXPECT_LE(claims, 2);
}

}  // namespace
}  // namespace trailvane
