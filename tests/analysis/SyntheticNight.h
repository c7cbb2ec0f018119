// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <erfa.h>
#include <erfam.h>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/MeteorRecord.h"
#include "showers/Showers.h"
#include "sky/Calibration.h"

namespace trailvane::support {

// The built-in table's shower of the code; a test naming a shower the table lacks fails.
inline const Shower& ShowerByCode(const std::string& code) {
    for (const Shower& shower : BuiltInShowers()) {
        if (shower.Code == code) {
            return shower;
        }
    }
    throw std::runtime_error("no shower " + code);
}

inline Eigen::Vector3d Unit(SkyPoint sky) {
    double c[3];
    eraS2c(sky.Ra * ERFA_DD2R, sky.Dec * ERFA_DD2R, c);
    return {c[0], c[1], c[2]};
}

inline SkyPoint Sky(const Eigen::Vector3d& v) {
    double c[3] = {v.x(), v.y(), v.z()};
    double ra = 0.0;
    double dec = 0.0;
    eraC2s(c, &ra, &dec);
    return {eraAnp(ra) / ERFA_DD2R, dec / ERFA_DD2R};
}

// Degrees between two places, by ERFA.
inline double Separation(SkyPoint a, SkyPoint b) {
    return eraSeps(a.Ra * ERFA_DD2R, a.Dec * ERFA_DD2R, b.Ra * ERFA_DD2R, b.Dec * ERFA_DD2R) /
           ERFA_DD2R;
}

// A night drawn from known answers: shower trails from a radiant that drifts from day to day,
// sporadic trails from random radiants, each end plotted with Gaussian noise and rounded to a
// whole pixel as an observer's double-click would be.
struct NightPlan {
    ChartCalibration Calibration;
    ChartSize Size{641, 481};
    SkyPoint Radiant;      // on the first day
    double DriftRa = 0.0;  // degrees a day
    double DriftDec = 0.0;
    int Year = 2025;
    int Month = 8;
    int FirstDay = 12;
    int Days = 1;  // dates FirstDay .. FirstDay + Days - 1
    int ShowerMeteors = 150;
    int SporadicMeteors = 50;
    double NoisePixels = 1.0;
    unsigned Seed = 1;
};

struct SyntheticMeteor {
    MeteorRecord Record;
    bool FromShower = false;
    SkyPoint Radiant;  // the radiant it was drawn from
};

inline SkyPoint RadiantOnDay(const NightPlan& plan, int dayIndex) {
    return {plan.Radiant.Ra + plan.DriftRa * dayIndex, plan.Radiant.Dec + plan.DriftDec * dayIndex};
}

inline std::vector<SyntheticMeteor> MakeNight(const NightPlan& plan) {
    std::mt19937 random(plan.Seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, plan.NoisePixels);
    std::vector<SyntheticMeteor> night;
    const int total = plan.ShowerMeteors + plan.SporadicMeteors;
    while (static_cast<int>(night.size()) < total) {
        const bool fromShower = static_cast<int>(night.size()) < plan.ShowerMeteors;
        const int dayIndex = static_cast<int>(unit(random) * plan.Days);
        SkyPoint radiant = RadiantOnDay(plan, dayIndex);
        if (!fromShower) {
            radiant = {360.0 * unit(random), std::asin(2.0 * unit(random) - 1.0) / ERFA_DD2R};
        }
        const ChartPoint startPixel{unit(random) * (plan.Size.Width - 1),
                                    unit(random) * (plan.Size.Height - 1)};
        const Eigen::Vector3d start = Unit(PixelToSky(plan.Calibration, plan.Size, startPixel));
        const Eigen::Vector3d r = Unit(radiant);
        // A visual trail near its radiant is too short to plot; the generator keeps clear of it.
        const double distance = std::acos(std::clamp(start.dot(r), -1.0, 1.0)) / ERFA_DD2R;
        if (distance < 8.0 || distance > 150.0) {
            continue;
        }
        // Away from the radiant along the great circle through both.
        const Eigen::Vector3d away = (start * start.dot(r) - r).normalized();
        const double length = (4.0 + 10.0 * unit(random)) * ERFA_DD2R;
        const Eigen::Vector3d end = start * std::cos(length) + away * std::sin(length);
        const std::optional<ChartPoint> endPixel =
            SkyToPixel(plan.Calibration, plan.Size, Sky(end));
        if (!endPixel || endPixel->X < 0 || endPixel->Y < 0 || endPixel->X > plan.Size.Width - 1 ||
            endPixel->Y > plan.Size.Height - 1) {
            continue;
        }
        const auto plot = [&](double v) {
            return static_cast<std::int32_t>(std::lround(v + noise(random)));
        };
        MeteorRecord record{plot(startPixel.X), plot(startPixel.Y),       plot(endPixel->X),
                            plot(endPixel->Y),  plan.FirstDay + dayIndex, plan.Month,
                            plan.Year};
        if (record.StartX == record.EndX && record.StartY == record.EndY) {
            continue;
        }
        night.push_back({record, fromShower, radiant});
    }
    return night;
}

inline std::vector<MeteorRecord> Records(const std::vector<SyntheticMeteor>& night) {
    std::vector<MeteorRecord> records;
    for (const SyntheticMeteor& meteor : night) {
        records.push_back(meteor.Record);
    }
    return records;
}

}  // namespace trailvane::support
