// SPDX-License-Identifier: GPL-3.0-or-later
// Solving the radiant of 1024 trails and associating each with the showers, as the window will
// at every slider step, next to the least the solver must do: one pass over the trails building
// the 3 x 3 sum of normal outer products. The radiant map of the same trails over the chart and
// its surroundings, alone and with the search's peaks and fits (no significance, no error), next
// to the viewer's own redraw for a slider step.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/Night.h"
#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "parallel/ThreadPoolRunner.h"
#include "radiant/RadiantMap.h"
#include "radiant/RadiantSearch.h"

namespace trailvane::bench {

namespace {

struct RadiantCase {
    ChartCalibration Calibration;
    ChartSize Size{641, 481};
    std::vector<MeteorRecord> Records;
    std::vector<SkyTrail> Trails;

    RadiantCase() {
        Calibration.Centre = {40.0, 50.0};
        Calibration.Scale = 430.0;
        // Three quarters of the trails flying straight away from the Perseid radiant's pixel
        // (straight lines on a gnomonic chart are great circles), the rest in random directions.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> across(0.0, 640.0);
        std::uniform_real_distribution<double> down(0.0, 480.0);
        std::uniform_real_distribution<double> turn(0.0, 2.0 * std::numbers::pi);
        std::uniform_real_distribution<double> length(30.0, 90.0);
        for (int i = 0; i < TrailCount; ++i) {
            const double x = across(random);
            const double y = down(random);
            double angle = std::atan2(y - 177.0, x - 288.0);
            if (i % 4 == 3) {
                angle = turn(random);
            }
            const double l = length(random);
            Records.push_back({static_cast<std::int32_t>(std::lround(x)),
                               static_cast<std::int32_t>(std::lround(y)),
                               static_cast<std::int32_t>(std::lround(x + l * std::cos(angle))),
                               static_cast<std::int32_t>(std::lround(y + l * std::sin(angle))),
                               1 + i % 24, 8, 2025});
            Trails.push_back(TrailOnSky(Records.back(), Calibration, Size));
        }
    }
};

const RadiantCase& Case() {
    static const RadiantCase c;
    return c;
}

void SolveAndAssociate(benchmark::State& state) {
    const RadiantCase& c = Case();
    const ShowerTable& showers = BuiltInShowers();
    for (auto _ : state) {
        const NightAnalysis night =
            AnalyseNight(c.Records, c.Calibration, c.Size, std::nullopt, showers);
        if (night.Meteors.size() != c.Records.size()) {
            state.SkipWithError("not every trail was associated");
            break;
        }
        benchmark::DoNotOptimize(night.Radiant.has_value());
    }
}

// The whole answer of a real night, as the command line gives it; fails unless a radiant stands
// out.
void RealAnswer(benchmark::State& state, const RealNight& night) {
    const ShowerTable& showers = BuiltInShowers();
    for (auto _ : state) {
        const NightAnalysis answer =
            AnalyseNight(night.Records, night.Calibration, night.Size, std::nullopt, showers);
        if (!answer.Radiant || !answer.Radiant->Significant) {
            state.SkipWithError("the real trails did not give a radiant that stands out");
            break;
        }
        benchmark::DoNotOptimize(answer.Radiant->P);
    }
}

// The season's trails of the days from `first` to `last` on the sky.
std::vector<SkyTrail> SeasonTrails(int first, int last) {
    const RealNight& season = PerseidSeason();
    std::vector<SkyTrail> trails;
    for (const NumberedRecord& n : SeasonDays(first, last)) {
        trails.push_back(TrailOnSky(n.Record, season.Calibration, season.Size));
    }
    return trails;
}

void SeasonMapAfterStep(benchmark::State& state) {
    const RealNight& season = PerseidSeason();
    const RadiantMap last =
        MakeRadiantMap(SeasonTrails(1, 12), season.Calibration, season.Size, 1.0);
    const std::vector<SkyTrail> next = SeasonTrails(2, 13);
    for (auto _ : state) {
        const RadiantMap map = MakeRadiantMap(next, season.Calibration, season.Size, 1.0, &last);
        benchmark::DoNotOptimize(map.Peak);
    }
}

// The first answer after a day's step of the season, as the page works it out before the whole
// one: the map and the whole sky's measure from the last step's, the radiants judged by the last
// answer's random nights, on every core as the page runs it.
void SeasonFirstAnswerAfterStep(benchmark::State& state) {
    const RealNight& season = PerseidSeason();
    const ShowerTable& showers = BuiltInShowers();
    const auto records = [](int first, int last) {
        std::vector<MeteorRecord> kept;
        for (const NumberedRecord& n : SeasonDays(first, last)) {
            kept.push_back(n.Record);
        }
        return kept;
    };
    AnalysisSettings whole;
    whole.Map = true;
    whole.Runner = &ThreadPoolRunner();
    const NightAnalysis last =
        AnalyseNight(records(1, 12), season.Calibration, season.Size, std::nullopt, showers, whole);
    const std::vector<MeteorRecord> next = records(2, 13);
    std::vector<SkyTrail> trails;
    for (const MeteorRecord& r : next) {
        trails.push_back(TrailOnSky(r, season.Calibration, season.Size));
    }
    AnalysisSettings first = whole;
    first.FirstAnswer = true;
    first.KnownNullPeaks = last.NullPeaks;
    first.KnownMeasure = last.WholeSkyMeasure;
    for (auto _ : state) {
        const NightAnalysis answer = AnalyseNight(
            next, [&](std::size_t i) { return trails[i]; }, season.Calibration, season.Size,
            std::nullopt, showers, first, &last.Map);
        if (!answer.Radiant || !answer.Radiant->Significant) {
            state.SkipWithError("the first answer gave no radiant that stands out");
            break;
        }
        benchmark::DoNotOptimize(answer.Radiant->P);
    }
}

void Map(benchmark::State& state) {
    const RadiantCase& c = Case();
    for (auto _ : state) {
        const RadiantMap map = MakeRadiantMap(c.Trails, c.Calibration, c.Size, 1.0);
        benchmark::DoNotOptimize(map.Peak);
    }
}

// The trails of the days from `first` to `last`, as a slider selects them.
std::vector<SkyTrail> Days(const RadiantCase& c, int first, int last) {
    std::vector<SkyTrail> trails;
    for (std::size_t i = 0; i < c.Records.size(); ++i) {
        if (c.Records[i].Day >= first && c.Records[i].Day <= last) {
            trails.push_back(c.Trails[i]);
        }
    }
    return trails;
}

void MapAfterStep(benchmark::State& state) {
    const RadiantCase& c = Case();
    // The range moves on by a day: one day's trails leave it and the next day's come.
    const RadiantMap last = MakeRadiantMap(Days(c, 1, 12), c.Calibration, c.Size, 1.0);
    const std::vector<SkyTrail> next = Days(c, 2, 13);
    for (auto _ : state) {
        const RadiantMap map = MakeRadiantMap(next, c.Calibration, c.Size, 1.0, &last);
        benchmark::DoNotOptimize(map.Peak);
    }
}

void MapAndPeaks(benchmark::State& state) {
    const RadiantCase& c = Case();
    RadiantSettings peaksOnly;
    peaksOnly.NullNights = 0;
    peaksOnly.BootstrapNights = 0;
    for (auto _ : state) {
        const RadiantMap map = MakeRadiantMap(c.Trails, c.Calibration, c.Size, 1.0);
        const RadiantSearch search = FindRadiants(c.Trails, peaksOnly);
        if (search.Radiants.empty()) {
            state.SkipWithError("no peak in the 1024 trails");
            break;
        }
        benchmark::DoNotOptimize(map.Peak);
    }
}

void BuildSum(benchmark::State& state) {
    const RadiantCase& c = Case();
    for (auto _ : state) {
        Eigen::Matrix3d sum = Eigen::Matrix3d::Zero();
        for (const SkyTrail& trail : c.Trails) {
            const Eigen::Vector3d normal = TrailNormal(trail);
            sum += normal * normal.transpose();
        }
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

void RegisterRadiantBenchmarks() {
    Add("radiant_answer_real_182", [](benchmark::State& s) { RealAnswer(s, PerseidNight()); });
    Add("radiant_answer_season_1024", [](benchmark::State& s) { RealAnswer(s, PerseidSeason()); });
    Add("radiant_map_step_season_1024", SeasonMapAfterStep);
    Add("radiant_first_answer_step_season_1024", SeasonFirstAnswerAfterStep);
    Compare("Whole answer, real Perseid night, 182 trails (AnalyseNight)",
            "radiant_answer_real_182", "slider_change_641x481");
    Compare("Whole answer, Perseid season, 1024 trails over 24 days (AnalyseNight)",
            "radiant_answer_season_1024", "slider_change_641x481");
    Compare("Radiant map after a day's step of the Perseid season, 1200x900",
            "radiant_map_step_season_1024", "slider_change_641x481");
    Compare("First answer after a day's step of the season, beside the map's own step",
            "radiant_first_answer_step_season_1024", "radiant_map_step_season_1024");
    Compare("First answer after a day's step of the season, 1200x900",
            "radiant_first_answer_step_season_1024", "slider_change_641x481");
    Add("radiant_solve_associate_1024", SolveAndAssociate);
    Add("radiant_sum_once_1024", BuildSum);
    Compare("Radiant and showers, 1024 trails (AnalyseNight)", "radiant_solve_associate_1024",
            "radiant_sum_once_1024");
    Add("radiant_map_1024", Map);
    Add("radiant_map_peaks_1024", MapAndPeaks);
    Add("radiant_map_step_1024", MapAfterStep);
    Compare("Radiant map, 1024 trails, 641x481 and around (MakeRadiantMap)", "radiant_map_1024",
            "slider_change_641x481");
    Compare("Radiant map and the search's peaks, 1024 trails, 641x481", "radiant_map_peaks_1024",
            "slider_change_641x481");
    Compare("Radiant map after a slider step of a day, 1024 trails over 24 days, 641x481",
            "radiant_map_step_1024", "slider_change_641x481");
}

}  // namespace trailvane::bench
