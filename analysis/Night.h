// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/Association.h"
#include "analysis/Calibration.h"
#include "analysis/RadiantSolver.h"
#include "analysis/Showers.h"
#include "model/MeteorRecord.h"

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
};

// One meteor of the night and the shower it belongs to.
struct MeteorVerdict {
    int Slot = 0;  // counted from 1, as in the data file
    MeteorRecord Record;
    const Shower* Match = nullptr;  // null for a sporadic meteor
    double Miss = 0.0;              // degrees; meaningful only with a match
    double P = 1.0;                 // the probability of the verdict
    SkyTrail Trail;                 // the trail on the sky through the calibration
};

// The radiant of a night's trails, or why there is none, and the shower of each meteor.
struct NightAnalysis {
    std::optional<RadiantSolution> Radiant;
    std::string Problem;                 // why there is no radiant (Russian); empty with one
    ChartPoint RadiantPixel;             // meaningful with a radiant
    int ZeroLength = 0;                  // selected trails left out because their ends coincide
    std::vector<MeteorVerdict> Meteors;  // the selected trails of non-zero length, in file order
};

// A record's trail on the sky through the calibration.
SkyTrail TrailOnSky(const MeteorRecord& record, const ChartCalibration& calibration,
                    const ChartSize& size);

// Solves the radiant of the records inside the window (all of them without one) and associates
// each with the showers. No radiant, with the reason, when fewer than two usable trails remain,
// when they lie on one line, when they are parallel on the chart (the radiant 90° from its
// centre), or when they converge ahead of their ends instead of behind their starts; the meteors
// are given their showers all the same.
NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers,
                           const AnalysisSettings& settings = {});

// The same with each record's trail on the sky through the calibration given by trailOf(index),
// for a caller that keeps them; asked only for the records analysed.
NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const std::function<SkyTrail(std::size_t)>& trailOf,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers,
                           const AnalysisSettings& settings = {});

}  // namespace trailvane
