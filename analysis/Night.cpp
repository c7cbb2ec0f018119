// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Night.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "analysis/NightGeometry.h"
#include "base/Parallel.h"
#include "base/Texts.h"
#include "radiant/RadiantSearch.h"
#include "showers/NightDays.h"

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
// A radiant this close to one that stands out already is that one found again.
constexpr double SameRadiantDistance = 10.0;  // degrees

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

// The showers active on the records' days, each where it stands on the middle one (with a drift,
// on the reference date).
std::vector<ShowerMark> NightShowerMarks(std::span<const MeteorRecord> records,
                                         const ShowerTable& showers,
                                         const ChartCalibration& calibration, const ChartSize& size,
                                         const std::optional<DriftDate>& reference) {
    std::vector<ShowerMark> marks = ActiveShowerMarks(records, showers, calibration, size);
    if (reference) {
        for (ShowerMark& mark : marks) {
            mark.Radiant =
                RadiantOnDate(*mark.Source, reference->Year, reference->Month, reference->Day);
        }
    }
    return marks;
}

// How far from a listed shower's radiant a radiant found may lie and still be the shower's.
double NamingReach(const RadiantSolution& radiant, const Shower& shower) {
    return NamingSigmas * radiant.Error.Major + ListedRadiantSpread + shower.Extent;
}

// Names each radiant that stands out after the nearest active shower within reach, each shower
// naming one radiant, the strongest first.
void NameRadiants(std::vector<FoundRadiant>& radiants, std::span<const ShowerMark> marks) {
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
            if (distance <= NamingReach(radiant.Solution, *mark.Source) &&
                (radiant.Match == nullptr || distance < nearest)) {
                radiant.Match = mark.Source;
                nearest = distance;
            }
        }
        if (radiant.Match != nullptr) {
            taken.push_back(radiant.Match);
        }
    }
}

// What a listed shower's own test needs of the night.
struct ListedContext {
    std::span<const SkyTrail> Turned;       // the trails the radiants are found from
    std::span<const MeteorRecord> Records;  // the records analysed, as the trails
    const ChartCalibration& Calibration;
    const ChartSize& Size;
    const RadiantSettings& Settings;
    std::optional<double> SiteLatitude;
};

// Tests each active listed shower that no radiant standing out names, where the table puts it,
// on what the radiants standing out leave of each trail; adds those that stand out (and whose fit
// stays within the shower's reach, 10° or more from every radiant before) after the radiants
// standing out, likeliest first, and makes the first the night's radiant when none stood out
// before.
void AddListedShowers(NightAnalysis& night, std::span<const ShowerMark> marks,
                      const ListedContext& context) {
    std::vector<double> free(context.Turned.size(), 1.0);
    std::vector<const Shower*> named;
    for (const FoundRadiant& radiant : night.Radiants) {
        if (!radiant.Solution.Significant) {
            continue;
        }
        for (std::size_t i = 0; i < free.size() && i < radiant.Solution.Weights.size(); ++i) {
            free[i] = std::max(free[i] - radiant.Solution.Weights[i], 0.0);
        }
        named.push_back(radiant.Match);
    }
    const Eigen::Vector3d centre = UnitVector(context.Calibration.Centre);
    const std::optional<RecordDays> days = DaysOfRecords(context.Records);
    // The rates on the middle day, as the meteors are associated.
    const std::optional<double> longitude =
        days ? SolarLongitude(days->MiddleYear, days->Middle.Month, days->Middle.Day)
             : std::nullopt;
    std::vector<const ShowerMark*> tried;
    std::vector<Eigen::Vector3d> places;
    std::vector<double> rates;
    for (const ShowerMark& mark : marks) {
        const Eigen::Vector3d place = UnitVector(mark.Radiant);
        const bool risen =
            !context.SiteLatitude || !days ||
            RadiantRisesAtNight(mark.Radiant, *context.SiteLatitude, days->MiddleYear,
                                days->Middle.Month, days->Middle.Day);
        if (mark.Source->Extent > 0.0 ||
            std::find(named.begin(), named.end(), mark.Source) != named.end() || !risen ||
            std::asin(std::clamp(place.dot(centre), -1.0, 1.0)) / ERFA_DD2R <= HorizonMargin) {
            continue;
        }
        tried.push_back(&mark);
        places.push_back(place);
        rates.push_back(
            ExpectedZhr(*mark.Source, longitude.value_or(mark.Source->MaximumLongitude)));
    }
    const std::vector<ExpectedTest> tests =
        TestExpectedRadiants(context.Turned, free, places, rates, context.Settings);
    std::vector<FoundRadiant> listed;
    for (std::size_t k = 0; k < tests.size(); ++k) {
        if (!tests[k].Radiant) {
            continue;
        }
        const RadiantSolution& solution = *tests[k].Radiant;
        const bool taken = std::any_of(
            night.Radiants.begin(), night.Radiants.end(), [&](const FoundRadiant& radiant) {
                return radiant.Solution.Significant &&
                       SkySeparation(radiant.Solution.Sky, solution.Sky) < SameRadiantDistance;
            });
        const std::optional<ChartPoint> pixel =
            SkyToPixel(context.Calibration, context.Size, solution.Sky);
        if (taken || !pixel || Height(solution, centre) <= HorizonMargin ||
            SkySeparation(tried[k]->Radiant, solution.Sky) >
                NamingReach(solution, *tried[k]->Source)) {
            continue;
        }
        listed.push_back({solution, *pixel, tried[k]->Source, RadiantTest::Listed});
    }
    if (listed.empty()) {
        return;
    }
    // Likeliest first, then by support; two showers whose fits meet are one radiant, the first's.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        return a.Solution.P != b.Solution.P ? a.Solution.P < b.Solution.P
                                            : a.Solution.Used > b.Solution.Used;
    });
    for (std::size_t k = 1; k < listed.size();) {
        const bool again = std::any_of(listed.begin(), listed.begin() + k, [&](const auto& kept) {
            return SkySeparation(kept.Solution.Sky, listed[k].Solution.Sky) < SameRadiantDistance;
        });
        if (again) {
            listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
    // The peak that did not stand out goes last, unless it is one of the showers found now.
    std::optional<FoundRadiant> weak;
    if (!night.Radiants.empty() && !night.Radiants.back().Solution.Significant) {
        weak = std::move(night.Radiants.back());
        night.Radiants.pop_back();
    }
    const bool first = night.Radiants.empty();
    night.Radiants.insert(night.Radiants.end(), listed.begin(), listed.end());
    if (weak && std::none_of(listed.begin(), listed.end(), [&](const FoundRadiant& radiant) {
            return SkySeparation(radiant.Solution.Sky, weak->Solution.Sky) < SameRadiantDistance;
        })) {
        night.Radiants.push_back(std::move(*weak));
    }
    if (first) {
        night.Radiant = night.Radiants.front().Solution;
        night.RadiantPixel = night.Radiants.front().Pixel;
        night.Problem.clear();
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
    RadiantSettings radiantSettings;
    radiantSettings.EndError = settings.EndError;
    radiantSettings.Runner = settings.Runner;
    if (settings.FirstAnswer) {
        radiantSettings.BootstrapNights = 0;
        radiantSettings.KnownNullPeaks = &settings.KnownNullPeaks;
    }
    radiantSettings.ChartTangent = UnitVector(calibration.Centre);
    RadiantSearch search;
    // The map and the search read the same trails and nothing of each other: on a runner the map
    // is made beside the search, which takes the other cores whenever the map leaves them.
    ForEachIndex(settings.Runner, settings.Map ? 2 : 1, [&](std::size_t part) {
        if (part == 1) {
            night.Map = MakeRadiantMap(turned, calibration, size, settings.EndError, previousMap);
            return;
        }
        search = FindRadiants(turned, radiantSettings,
                              settings.FirstAnswer ? settings.KnownMeasure.get() : nullptr);
    });
    night.NullPeaks = std::move(search.NullPeaks);
    night.WholeSkyMeasure = std::move(search.Measure);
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
        const RadiantTest test = solution.Significant ? RadiantTest::WholeSky : RadiantTest::None;
        night.Radiants.push_back({std::move(solution), pixel, nullptr, test});
    }
    const std::vector<ShowerMark> marks =
        NightShowerMarks(analysed, showers, calibration, size, night.Reference);
    NameRadiants(night.Radiants, marks);
    if (!settings.FirstAnswer) {
        AddListedShowers(
            night, marks,
            {turned, analysed, calibration, size, radiantSettings, settings.SiteLatitude});
    }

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
