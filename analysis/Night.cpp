// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Night.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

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
                           const AnalysisSettings& settings) {
    NightAnalysis night;
    std::vector<SkyTrail> trails;
    ShowerAssociator associator(showers, {settings.Rule, settings.EndError, settings.SiteLatitude});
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
        const ShowerVerdict association = associator.Associate(trails.back(), record);
        night.Meteors.push_back({static_cast<int>(i) + 1, record, association.Match,
                                 association.Miss, association.P, trails.back()});
    }
    RadiantSettings radiantSettings;
    radiantSettings.EndError = settings.EndError;
    RadiantOutcome outcome = SolveRadiant(trails, radiantSettings);
    if (!outcome.Radiant) {
        night.Problem = std::move(outcome.Problem);
        return night;
    }
    const double height =
        std::asin(
            std::clamp(outcome.Radiant->Direction.dot(UnitVector(calibration.Centre)), -1.0, 1.0)) /
        ERFA_DD2R;
    // Where most trails do not meet says nothing: that they do not converge is the answer.
    const bool most = 2 * outcome.Radiant->Used >= static_cast<int>(trails.size());
    if (!outcome.Radiant->Significant && !most && height <= HorizonMargin) {
        night.Problem = texts::NotDistinctWhy(outcome.Radiant->P);
        return night;
    }
    if (height < -HorizonMargin) {
        night.Problem = texts::ConvergeAhead;
        return night;
    }
    if (height <= HorizonMargin) {
        night.Problem = texts::TrailsParallel;
        return night;
    }
    night.RadiantPixel = SkyToPixel(calibration, size, outcome.Radiant->Sky).value();
    night.Radiant = std::move(outcome.Radiant);
    return night;
}

}  // namespace trailvane
