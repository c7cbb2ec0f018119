// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Night.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "analysis/NightGeometry.h"
#include "analysis/RadiantSearch.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

Eigen::Vector3d UnitVector(SkyPoint sky) {
    double c[3];
    eraS2c(sky.Ra * ERFA_DD2R, sky.Dec * ERFA_DD2R, c);
    return {c[0], c[1], c[2]};
}

// Within this angle of the chart plane's horizon the trails look parallel on the chart.
constexpr double HorizonMargin = 1.0;  // degrees
// An unlisted radiant is measured from the night itself: its members scatter about it as the
// search lets them (a degree), and it is as uncertain as its error says.
constexpr double UnlistedMemberSpread = 1.0;  // degrees
// A listed shower names a radiant found within this many times its one-sigma error, plus the
// shower's own size: three standard deviations, as far as a radiant plotted by hand may stray.
constexpr double NamingSigmas = 3.0;

// Degrees the radiant stands above the chart plane's horizon, 90° from its centre.
double Height(const RadiantSolution& radiant, const Eigen::Vector3d& centre) {
    return std::asin(std::clamp(radiant.Direction.dot(centre), -1.0, 1.0)) / ERFA_DD2R;
}

// Why the strongest radiant is not the night's, or empty when it is.
std::string StrongestProblem(const RadiantSolution& radiant, std::size_t trails,
                             const ChartCalibration& calibration) {
    const double height = Height(radiant, UnitVector(calibration.Centre));
    // Where most trails do not meet says nothing: that they do not converge is the answer.
    const bool most = 2 * static_cast<std::size_t>(radiant.Used) >= trails;
    if (!radiant.Significant && !most && height <= HorizonMargin) {
        return texts::NotDistinctWhy(radiant.P);
    }
    if (height < -HorizonMargin) {
        return std::string(texts::ConvergeAhead);
    }
    if (height <= HorizonMargin) {
        return std::string(texts::TrailsParallel);
    }
    return {};
}

// Names each radiant that stands out after the nearest active shower within reach, each shower
// naming one radiant, the strongest first.
void NameRadiants(std::vector<FoundRadiant>& radiants, std::span<const MeteorRecord> records,
                  const ShowerTable& showers, const ChartCalibration& calibration,
                  const ChartSize& size, const std::optional<DriftDate>& reference) {
    std::vector<ShowerMark> marks = ActiveShowerMarks(records, showers, calibration, size);
    if (reference) {
        for (ShowerMark& mark : marks) {
            mark.Radiant =
                RadiantOnDate(*mark.Source, reference->Year, reference->Month, reference->Day);
        }
    }
    std::vector<const Shower*> taken;
    for (FoundRadiant& radiant : radiants) {
        if (!radiant.Solution.Significant) {
            continue;
        }
        double nearest = 0.0;
        for (const ShowerMark& mark : marks) {
            if (std::find(taken.begin(), taken.end(), mark.Source) != taken.end()) {
                continue;
            }
            const double distance = SkySeparation(mark.Radiant, radiant.Solution.Sky);
            const double reach = NamingSigmas * radiant.Solution.Error.Major + ListedRadiantSpread +
                                 mark.Source->Extent;
            if (distance <= reach && (radiant.Match == nullptr || distance < nearest)) {
                radiant.Match = mark.Source;
                nearest = distance;
            }
        }
        if (radiant.Match != nullptr) {
            taken.push_back(radiant.Match);
        }
    }
}

// The radiants that stand out and no listed shower names, each weighing SporadicRate times its
// members over the sporadic meteors the radiants leave, its spread that of its members and its
// error.
std::vector<ShowerAssociator::UnlistedRadiant> UnlistedRadiants(
    const std::vector<FoundRadiant>& radiants, std::size_t trails) {
    double members = 0.0;
    for (const FoundRadiant& radiant : radiants) {
        if (radiant.Solution.Significant) {
            members += radiant.Solution.Fraction * static_cast<double>(trails);
        }
    }
    const double sporadic = std::max(static_cast<double>(trails) - members, 1.0);
    std::vector<ShowerAssociator::UnlistedRadiant> unlisted;
    for (std::size_t k = 0; k < radiants.size(); ++k) {
        const RadiantSolution& solution = radiants[k].Solution;
        if (solution.Significant && radiants[k].Match == nullptr) {
            unlisted.push_back(
                {solution.Direction,
                 SporadicRate * solution.Fraction * static_cast<double>(trails) / sporadic,
                 std::hypot(UnlistedMemberSpread, solution.Error.Major), k});
        }
    }
    return unlisted;
}

}  // namespace

SkyTrail TrailOnSky(const MeteorRecord& record, const ChartCalibration& calibration,
                    const ChartSize& size) {
    const auto sky = [&](std::int32_t x, std::int32_t y) {
        return UnitVector(
            PixelToSky(calibration, size, {static_cast<double>(x), static_cast<double>(y)}));
    };
    return {sky(record.StartX, record.StartY), sky(record.EndX, record.EndY)};
}

NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers,
                           const AnalysisSettings& settings) {
    return AnalyseNight(
        records, [&](std::size_t index) { return TrailOnSky(records[index], calibration, size); },
        calibration, size, window, showers, settings);
}

NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const std::function<SkyTrail(std::size_t)>& trailOf,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers,
                           const AnalysisSettings& settings, const RadiantMap* previousMap) {
    NightAnalysis night;
    std::vector<SkyTrail> trails;
    std::vector<MeteorRecord> analysed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const MeteorRecord& record = records[i];
        if (window && !InDayRange({record.Day, record.Month}, window->From, window->To)) {
            continue;
        }
        if (record.StartX == record.EndX && record.StartY == record.EndY) {
            ++night.ZeroLength;
            continue;
        }
        trails.push_back(trailOf(i));
        analysed.push_back(record);
        MeteorVerdict& meteor = night.Meteors.emplace_back();
        meteor.Slot = static_cast<int>(i) + 1;
        meteor.Record = record;
        meteor.Trail = trails.back();
    }
    // The trails the radiants are found from: with a drift, each turned to the reference date.
    std::vector<SkyTrail> turned = trails;
    if (settings.Drift) {
        night.Reference = DriftReference(*settings.Drift, analysed);
        if (night.Reference) {
            turned =
                TurnForDrift(trails, analysed, *settings.Drift, *night.Reference, settings.EndError)
                    .Trails;
        }
    }
    if (settings.Map) {
        night.Map = MakeRadiantMap(turned, calibration, size, settings.EndError, previousMap);
    }
    RadiantSettings radiantSettings;
    radiantSettings.EndError = settings.EndError;
    RadiantSearch search = FindRadiants(turned, radiantSettings);
    if (search.Radiants.empty()) {
        night.Problem = std::move(search.Problem);
    } else {
        night.Problem = StrongestProblem(search.Radiants.front(), trails.size(), calibration);
    }
    const Eigen::Vector3d centre = UnitVector(calibration.Centre);
    for (std::size_t k = 0; k < search.Radiants.size(); ++k) {
        RadiantSolution& solution = search.Radiants[k];
        // The strongest is the night's radiant unless it has a problem; the others must at least
        // lie where the chart can show them.
        if (k == 0 ? !night.Problem.empty() : Height(solution, centre) <= HorizonMargin) {
            continue;
        }
        const ChartPoint pixel = SkyToPixel(calibration, size, solution.Sky).value();
        if (k == 0) {
            night.Radiant = solution;
            night.RadiantPixel = pixel;
        }
        night.Radiants.push_back({std::move(solution), pixel, nullptr});
    }
    NameRadiants(night.Radiants, analysed, showers, calibration, size, night.Reference);

    ShowerAssociator associator(showers, {settings.Rule, settings.EndError, settings.SiteLatitude});
    associator.SetUnlistedRadiants(UnlistedRadiants(night.Radiants, trails.size()));
    for (std::size_t i = 0; i < night.Meteors.size(); ++i) {
        MeteorVerdict& meteor = night.Meteors[i];
        const ShowerVerdict association =
            associator.Associate(meteor.Trail, meteor.Record, turned[i]);
        meteor.Match = association.Match;
        meteor.Miss = association.Miss;
        meteor.P = association.P;
        meteor.Radiant = association.Unlisted;
        for (std::size_t k = 0; k < night.Radiants.size() && meteor.Match != nullptr; ++k) {
            if (night.Radiants[k].Match == meteor.Match) {
                meteor.Radiant = k;
            }
        }
    }
    return night;
}

}  // namespace trailvane
