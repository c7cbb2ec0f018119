// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/Association.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace trailvane {

namespace {

constexpr double Degree = ERFA_DD2R;
// The IMO gives a variable shower no ZHR; it counts as a weak one until it shows otherwise.
constexpr double VariableZhr = 5.0;
// How steeply a shower's rate falls away from its maximum: tenfold in this many degrees of solar
// longitude, a middle value of the IMO's published profiles.
constexpr double TenfoldLongitude = 10.0;
// The Sun below the horizon by this much makes it night.
constexpr double NightSunAltitude = -6.0;  // degrees

Eigen::Vector3d UnitVector(SkyPoint sky) {
    double c[3];
    eraS2c(sky.Ra * Degree, sky.Dec * Degree, c);
    return {c[0], c[1], c[2]};
}

double Degrees(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
    return std::atan2(a.cross(b).norm(), a.dot(b)) / Degree;
}

double Altitude(double hourAngle, double dec, double latitude) {
    return std::asin(std::sin(latitude) * std::sin(dec) +
                     std::cos(latitude) * std::cos(dec) * std::cos(hourAngle));
}

}  // namespace

double ExpectedZhr(const Shower& shower, double solarLongitude) {
    const double peak = shower.Zhr ? static_cast<double>(*shower.Zhr) : VariableZhr;
    if (shower.Extent > 0.0) {
        return peak;
    }
    const double away = std::abs(std::remainder(solarLongitude - shower.MaximumLongitude, 360.0));
    return peak * std::pow(10.0, -away / TenfoldLongitude);
}

bool RadiantRisesAtNight(SkyPoint radiant, double latitude, int year, int month, int day) {
    const std::optional<Eigen::Vector3d> direction = SunDirection(year, month, day);
    if (!direction) {
        return true;
    }
    Eigen::Vector3d c = *direction;
    double ra = 0.0;
    double dec = 0.0;
    eraC2s(c.data(), &ra, &dec);
    const SkyPoint sun{ra / Degree, dec / Degree};
    const double phi = latitude * Degree;
    // The hour angles of the Sun and the radiant differ by their right ascensions whatever the
    // longitude: a turn of the sky in steps of two degrees sees every part of the night.
    bool anyNight = false;
    bool risenAtNight = false;
    bool risenWhileSunDown = false;
    for (int step = 0; step < 180; ++step) {
        const double sunHour = step * 2.0 * Degree;
        const double sunAltitude = Altitude(sunHour, sun.Dec * Degree, phi) / Degree;
        const double radiantHour = sunHour + (sun.Ra - radiant.Ra) * Degree;
        const bool risen = Altitude(radiantHour, radiant.Dec * Degree, phi) > 0.0;
        if (sunAltitude <= NightSunAltitude) {
            anyNight = true;
            risenAtNight = risenAtNight || risen;
        }
        if (sunAltitude < 0.0) {
            risenWhileSunDown = risenWhileSunDown || risen;
        }
    }
    return anyNight ? risenAtNight : risenWhileSunDown;
}

ShowerAssociator::ShowerAssociator(const ShowerTable& showers, AssociationSettings settings)
    : m_showers(showers), m_settings(settings) {}

std::span<const ShowerAssociator::Candidate> ShowerAssociator::On(int year, int month, int day) {
    const auto key = std::make_tuple(year, month, day);
    auto it = m_known.find(key);
    if (it == m_known.end()) {
        std::vector<Candidate> candidates;
        const std::optional<double> longitude = SolarLongitude(year, month, day);
        for (const Shower& shower : m_showers) {
            if (!IsActive(shower, {day, month})) {
                continue;
            }
            const SkyPoint radiant = RadiantAtLongitude(shower, longitude);
            if (m_settings.SiteLatitude &&
                !RadiantRisesAtNight(radiant, *m_settings.SiteLatitude, year, month, day)) {
                continue;
            }
            const double rate = longitude ? ExpectedZhr(shower, *longitude)
                                          : ExpectedZhr(shower, shower.MaximumLongitude);
            candidates.push_back({&shower, UnitVector(radiant), rate});
        }
        it = m_known.emplace(key, std::move(candidates)).first;
    }
    return it->second;
}

ShowerVerdict ShowerAssociator::Associate(const SkyTrail& trail, const MeteorRecord& record) {
    return Associate(trail, record, trail);
}

ShowerVerdict ShowerAssociator::Associate(const SkyTrail& trail, const MeteorRecord& record,
                                          const SkyTrail& turned) {
    struct Allowed {
        const Shower* Source;
        std::optional<std::size_t> Unlisted;
        double Miss;
        double Weight;
    };
    std::vector<Allowed> allowed;
    double total = SporadicRate;
    // The IMO's rule, then how likely the direction is from the radiant, the same for a listed
    // shower and an unlisted radiant.
    const auto consider = [&](const SkyTrail& seen, const Eigen::Vector3d& radiant, double extent,
                              double spread, double rate, const Shower* source,
                              std::optional<std::size_t> unlisted) {
        if (!LiesBehindStart(seen, radiant)) {
            return;
        }
        // The IMO measures a meteor's radiant distance from its beginning point.
        const double distance = Degrees(radiant, seen.Start);
        if (distance > MaxAssociationDistance) {
            return;
        }
        const double miss = MissAngle(seen, radiant);
        if (miss > EffectiveRadiantDiameter(distance) / 2.0 + extent) {
            return;
        }
        const double likelihood =
            DirectionLikelihood(seen, radiant, m_settings.EndError, spread + extent / 2.0);
        allowed.push_back({source, unlisted, miss, rate * likelihood});
        total += allowed.back().Weight;
    };
    for (const Candidate& candidate : On(record.Year, record.Month, record.Day)) {
        consider(trail, candidate.Direction, candidate.Source->Extent, ListedRadiantSpread,
                 candidate.Rate, candidate.Source, std::nullopt);
    }
    for (const UnlistedRadiant& radiant : m_unlisted) {
        consider(turned, radiant.Direction, 0.0, radiant.Spread, radiant.Rate, nullptr,
                 radiant.Number);
    }
    ShowerVerdict verdict{nullptr, std::nullopt, 0.0, SporadicRate / total};
    const Allowed* chosen = nullptr;
    for (const Allowed& shower : allowed) {
        const bool better = m_settings.Rule == AssociationRule::Imo
                                ? chosen == nullptr || shower.Miss < chosen->Miss
                                : shower.Weight > (chosen ? chosen->Weight : SporadicRate);
        if (better) {
            chosen = &shower;
        }
    }
    if (chosen != nullptr) {
        verdict = {chosen->Source, chosen->Unlisted, chosen->Miss, chosen->Weight / total};
    }
    return verdict;
}

}  // namespace trailvane
