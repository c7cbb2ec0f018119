// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/MeteorRecord.h"
#include "radiant/Association.h"
#include "radiant/Drift.h"
#include "radiant/RadiantMap.h"
#include "radiant/RadiantSearch.h"
#include "radiant/RadiantSolver.h"
#include "showers/Showers.h"
#include "sky/Calibration.h"

namespace trailvane {

// The days of the year to look at, by day and month, inclusive; crosses the new year when From
// comes later than To.
struct DayWindow {
    CalendarDate From;
    CalendarDate To;
};

// How a night is analysed.
struct AnalysisSettings {
    double EndError = 1.0;  // degrees, each plotted end; see RadiantSettings
    AssociationRule Rule = AssociationRule::Likelihood;
    std::optional<double> SiteLatitude;  // degrees north
    bool Map = false;  // also the map of the trails traced back (NightAnalysis::Map)
    // Turns every trail for a drifting radiant to the reference date before the map, the
    // radiants and the unlisted radiants' association; the listed showers already move.
    std::optional<RadiantDrift> Drift;
    // Runs the radiants' random and resampled nights on several cores (RadiantSettings::Runner);
    // the answer does not depend on it.
    const ParallelRunner* Runner = nullptr;
    // A first answer, quick, to be followed by the whole one: the radiants' places, names and
    // meteors, without errors (no resampling) or the listed showers' own tests, each radiant's
    // chance read from KnownNullPeaks (NightAnalysis::NullPeaks of a last answer of nearly the
    // same trails) instead of new random nights, and the whole sky's measure made from
    // KnownMeasure (NightAnalysis::WholeSkyMeasure of that answer, when it has one) by the trails
    // that changed.
    bool FirstAnswer = false;
    std::vector<std::vector<double>> KnownNullPeaks;
    std::shared_ptr<const SkyMeasure> KnownMeasure;
};

// One meteor of the night and the shower it belongs to.
struct MeteorVerdict {
    int Slot = 0;  // counted from 1, as in the data file
    MeteorRecord Record;
    const Shower* Match = nullptr;  // null for a sporadic meteor and one of an unlisted radiant
    // The radiant of NightAnalysis::Radiants it is given (index), whether a listed shower names it
    // or not; empty for a sporadic meteor and one of a listed shower not found as a radiant.
    std::optional<std::size_t> Radiant;
    double Miss = 0.0;  // degrees; meaningful only with a match or a radiant
    double P = 1.0;     // the probability of the verdict
    SkyTrail Trail;     // the trail on the sky through the calibration
};

// The test a radiant stood out by.
enum class RadiantTest {
    None,      // it does not stand out
    WholeSky,  // against the best convergence anywhere on the sky of random-direction nights
    Listed,    // where the shower table expects a shower, against random-direction nights there
};

// One of the radiants of a night, named when it is a listed shower's.
struct FoundRadiant {
    RadiantSolution Solution;
    ChartPoint Pixel;
    // The active shower whose radiant on the middle date of the trails (with a drift, the
    // reference date) lies within three times the radiant's one-sigma error plus the shower's own
    // size (ListedRadiantSpread and its extent), the nearest; null for a radiant not on the list.
    const Shower* Match = nullptr;
    RadiantTest Test = RadiantTest::None;
};

// The radiant of a night's trails, or why there is none, and the shower of each meteor.
struct NightAnalysis {
    // The strongest radiant, whether it stands out (Significant) or not, or where none stands out
    // over the whole sky, the likeliest listed shower that stands out where the table puts it;
    // the only one the window draws so far.
    std::optional<RadiantSolution> Radiant;
    std::string Problem;                 // why there is no radiant (Russian); empty with one
    ChartPoint RadiantPixel;             // meaningful with a radiant
    int ZeroLength = 0;                  // selected trails left out because their ends coincide
    std::vector<MeteorVerdict> Meteors;  // the selected trails of non-zero length, in file order
    // Every radiant that stands out over the whole sky, strongest first (FindRadiants), then
    // every active listed shower that stands out where the table puts it and no radiant before
    // names (TestExpectedRadiants, paid for the showers tried by their rates), likeliest first,
    // then the strongest peak that does not stand out when one remains and is not one of those;
    // only those above the chart's horizon. With a Radiant, the first is it.
    std::vector<FoundRadiant> Radiants;
    RadiantMap Map;  // with AnalysisSettings::Map, else empty
    // With a drift, the date the radiants and the map stand on.
    std::optional<DriftDate> Reference;
    // The best contrasts of the random nights the whole-sky search set each radiant against
    // (RadiantSearch::NullPeaks), for a first answer of the next slider step.
    std::vector<std::vector<double>> NullPeaks;
    // The whole sky's measure the search started from (RadiantSearch::Measure), for a first
    // answer of the next slider step.
    std::shared_ptr<const SkyMeasure> WholeSkyMeasure;
};

// A record's trail on the sky through the calibration.
SkyTrail TrailOnSky(const MeteorRecord& record, const ChartCalibration& calibration,
                    const ChartSize& size);

// Finds the radiants of the records inside the window (all of them without one), names them after
// the listed showers, tests each active listed shower that none names where the table puts it
// (a shower with an area of its own, the antihelion source, is left to the whole-sky test; with a
// site, one whose radiant stays down on the middle day is not tried), and associates each record
// with the showers and the unlisted radiants by the same rule: an unlisted radiant weighs
// SporadicRate times its members over the sporadic meteors left. No radiant, with the reason, when
// fewer than two usable trails remain, when they lie on one line, when they are parallel on the
// chart (the radiant 90° from its centre), or when they converge ahead of their ends instead of
// behind their starts; the meteors are given their showers all the same.
NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers,
                           const AnalysisSettings& settings = {});

// The same with each record's trail on the sky through the calibration given by trailOf(index),
// for a caller that keeps them; asked only for the records analysed. With the map of the caller's
// last analysis (previousMap), the map is made from it (MakeRadiantMap).
NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const std::function<SkyTrail(std::size_t)>& trailOf,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers,
                           const AnalysisSettings& settings = {},
                           const RadiantMap* previousMap = nullptr);

}  // namespace trailvane
