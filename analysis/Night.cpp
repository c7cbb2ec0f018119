// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Night.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "analysis/AnalysisErrors.h"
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
                           const std::optional<DayWindow>& window, const ShowerTable& showers) {
    return AnalyseNight(
        records, [&](std::size_t index) { return TrailOnSky(records[index], calibration, size); },
        calibration, size, window, showers);
}

NightAnalysis AnalyseNight(std::span<const MeteorRecord> records,
                           const std::function<SkyTrail(std::size_t)>& trailOf,
                           const ChartCalibration& calibration, const ChartSize& size,
                           const std::optional<DayWindow>& window, const ShowerTable& showers) {
    NightAnalysis night;
    std::vector<SkyTrail> trails;
    RadiantsByDate radiants(showers);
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
        const Association association =
            Associate(trails.back(), radiants.On(record.Year, record.Month, record.Day));
        night.Meteors.push_back(
            {static_cast<int>(i) + 1, record, association.Match, association.Miss, trails.back()});
    }
    night.Radiant = SolveRadiant(trails);

    const double height =
        std::asin(
            std::clamp(night.Radiant.Direction.dot(UnitVector(calibration.Centre)), -1.0, 1.0)) /
        ERFA_DD2R;
    if (height < -HorizonMargin) {
        throw RadiantError(std::string(texts::ConvergeAhead));
    }
    if (height <= HorizonMargin) {
        throw RadiantError(std::string(texts::TrailsParallel));
    }
    night.RadiantPixel = SkyToPixel(calibration, size, night.Radiant.Sky).value();
    return night;
}

}  // namespace trailvane
