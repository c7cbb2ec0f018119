// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Showers.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "analysis/AnalysisErrors.h"
#include "analysis/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace detail {
extern const std::string_view ShowerText;
}  // namespace detail

namespace {

constexpr double Degree = ERFA_DD2R;
// The Sun's mean motion in ecliptic longitude, degrees a day.
constexpr double SunDegreesPerDay = 360.0 / 365.2422;

constexpr std::array<int, 12> DaysInMonth{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The rotation from ICRS to the mean ecliptic and equinox of J2000, made once.
const Eigen::Matrix3d& EclipticJ2000() {
    static const Eigen::Matrix3d matrix = [] {
        double m[3][3];
        eraEcm06(ERFA_DJ00, 0.0, m);
        Eigen::Matrix3d rotation;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                rotation(i, j) = m[i][j];
            }
        }
        return rotation;
    }();
    return matrix;
}

int DayKey(DayMonth day) {
    return day.Month * 100 + day.Day;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

Eigen::Vector3d UnitVector(SkyPoint sky) {
    double c[3];
    eraS2c(sky.Ra * Degree, sky.Dec * Degree, c);
    return {c[0], c[1], c[2]};
}

// The Sun's longitude at 0h TT of the date from ERFA's Earth series; empty for a date that is not
// real.
std::optional<double> ComputeSolarLongitude(int year, int month, int day) {
    double djm0 = 0.0;
    double djm = 0.0;
    if (eraCal2jd(year, month, day, &djm0, &djm) != 0) {
        return std::nullopt;
    }
    double heliocentric[2][3];
    double barycentric[2][3];
    // A status of 1 only warns that the date is outside 1900-2100, where the series is less exact.
    eraEpv00(djm0, djm, heliocentric, barycentric);
    const Eigen::Vector3d sun(-heliocentric[0][0], -heliocentric[0][1], -heliocentric[0][2]);
    const Eigen::Vector3d ecliptic = EclipticJ2000() * sun;
    return eraAnp(std::atan2(ecliptic.y(), ecliptic.x())) / Degree;
}

}  // namespace

bool InDayRange(DayMonth day, DayMonth from, DayMonth to) {
    const int key = DayKey(day);
    if (DayKey(from) <= DayKey(to)) {
        return key >= DayKey(from) && key <= DayKey(to);
    }
    return key >= DayKey(from) || key <= DayKey(to);
}

std::string_view BuiltInShowerText() {
    return detail::ShowerText;
}

const ShowerTable& BuiltInShowers() {
    static const ShowerTable table = ParseShowerTable(BuiltInShowerText());
    return table;
}

ShowerTable ParseShowerTable(std::string_view text) {
    ShowerTable table;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        const auto fail = [&](const std::string& why) {
            return ShowerTableError(texts::ShowerTableLine(lineNumber, why));
        };
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> fields;
        while (true) {
            const auto bar = line.find('|');
            fields.emplace_back(Trim(line.substr(0, bar)));
            if (bar == std::string_view::npos) {
                break;
            }
            line = line.substr(bar + 1);
        }
        if (fields.size() != 13) {
            throw fail(texts::FieldCount(fields.size()));
        }
        const auto number = [&](std::size_t at) {
            const std::optional<double> value = ParseNumber(fields[at]);
            if (!value) {
                throw fail(texts::NotANumber(fields[at]));
            }
            return *value;
        };
        const auto date = [&](std::size_t at) {
            const std::string& field = fields[at];
            const auto dot = field.find('.');
            const std::optional<double> day = ParseNumber(field.substr(0, dot));
            const std::optional<double> month =
                dot == std::string::npos ? std::nullopt : ParseNumber(field.substr(dot + 1));
            if (!day || !month || *month < 1 || *month > 12 || *day < 1 ||
                *day > DaysInMonth[static_cast<std::size_t>(*month) - 1] ||
                *day != std::floor(*day) || *month != std::floor(*month)) {
                throw fail(texts::NotADayMonth(field));
            }
            return DayMonth{static_cast<int>(*day), static_cast<int>(*month)};
        };
        Shower shower;
        shower.Code = fields[0];
        shower.Name = fields[1];
        shower.RussianName = fields[2];
        const bool codeLetters = shower.Code.size() >= 2 && shower.Code.size() <= 4 &&
                                 std::all_of(shower.Code.begin(), shower.Code.end(), [](char c) {
                                     return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                                 });
        if (!codeLetters || shower.Name.empty() || shower.RussianName.empty()) {
            throw fail(std::string(texts::BadShowerCode));
        }
        shower.ActiveFrom = date(3);
        shower.ActiveTo = date(4);
        shower.Maximum = date(5);
        shower.MaximumLongitude = number(6);
        shower.Radiant = {number(7), number(8)};
        shower.DriftRa = number(9);
        shower.DriftDec = number(10);
        shower.Speed = number(11);
        if (fields[12] != "var") {
            const double zhr = number(12);
            if (zhr < 0 || zhr > 100000 || zhr != std::floor(zhr)) {
                throw fail(std::string(texts::ZhrNotWhole));
            }
            shower.Zhr = static_cast<int>(zhr);
        }
        if (std::abs(shower.Radiant.Dec) > 90.0) {
            throw fail(std::string(texts::RadiantDecOutOfRange));
        }
        table.push_back(std::move(shower));
    }
    return table;
}

std::optional<double> SolarLongitude(int year, int month, int day) {
    // ERFA's Earth series takes a tenth of a millisecond, and a night's dates come back at every
    // recomputation: each date is worked out once per process.
    static std::mutex guard;
    static std::map<std::tuple<int, int, int>, std::optional<double>> known;
    const auto key = std::make_tuple(year, month, day);
    {
        const std::lock_guard lock(guard);
        if (const auto it = known.find(key); it != known.end()) {
            return it->second;
        }
    }
    const std::optional<double> longitude = ComputeSolarLongitude(year, month, day);
    const std::lock_guard lock(guard);
    known.emplace(key, longitude);
    return longitude;
}

bool IsActive(const Shower& shower, DayMonth day) {
    return InDayRange(day, shower.ActiveFrom, shower.ActiveTo);
}

SkyPoint RadiantAtLongitude(const Shower& shower, std::optional<double> longitude) {
    if (!longitude) {
        return shower.Radiant;
    }
    const double days =
        std::remainder(*longitude - shower.MaximumLongitude, 360.0) / SunDegreesPerDay;
    const double ra = std::fmod(shower.Radiant.Ra + shower.DriftRa * days + 720.0, 360.0);
    const double dec = std::clamp(shower.Radiant.Dec + shower.DriftDec * days, -90.0, 90.0);
    return {ra, dec};
}

SkyPoint RadiantOnDate(const Shower& shower, int year, int month, int day) {
    return RadiantAtLongitude(shower, SolarLongitude(year, month, day));
}

namespace {

// The IMO's effective radiant diameters: the meteor's distance from the radiant, the diameter.
constexpr std::array<std::pair<double, double>, 4> DiameterPoints{
    {{15.0, 14.0}, {30.0, 17.0}, {50.0, 20.0}, {70.0, 23.0}}};

}  // namespace

double EffectiveRadiantDiameter(double distance) {
    // Nearer than the table goes, the first step's slope carries on: a trail's direction error
    // shifts its backward extension by less at the radiant the closer the trail starts to it.
    for (std::size_t i = 1; i < DiameterPoints.size(); ++i) {
        if (distance <= DiameterPoints[i].first) {
            const auto [d0, w0] = DiameterPoints[i - 1];
            const auto [d1, w1] = DiameterPoints[i];
            return w0 + (w1 - w0) * (distance - d0) / (d1 - d0);
        }
    }
    return DiameterPoints.back().second;
}

std::vector<ActiveRadiant> ActiveRadiants(DayMonth day, std::optional<double> solarLongitude,
                                          const ShowerTable& showers) {
    std::vector<ActiveRadiant> radiants;
    for (const Shower& shower : showers) {
        if (IsActive(shower, day)) {
            radiants.push_back({&shower, UnitVector(RadiantAtLongitude(shower, solarLongitude))});
        }
    }
    return radiants;
}

std::span<const ActiveRadiant> RadiantsByDate::On(int year, int month, int day) {
    const auto key = std::make_tuple(year, month, day);
    auto it = m_known.find(key);
    if (it == m_known.end()) {
        it = m_known
                 .emplace(key,
                          ActiveRadiants({day, month}, SolarLongitude(year, month, day), m_showers))
                 .first;
    }
    return it->second;
}

Association Associate(const SkyTrail& trail, std::span<const ActiveRadiant> radiants) {
    Association best;
    const Eigen::Vector3d normal = TrailNormal(trail);
    const double length = normal.norm();
    // No radiant passes farther from a great circle than half the widest diameter: the rest are
    // turned away before any angle is worked out.
    const double widest = std::sin(DiameterPoints.back().second / 2.0 * Degree) * length;
    for (const ActiveRadiant& radiant : radiants) {
        if (std::abs(normal.dot(radiant.Direction)) > widest ||
            !LiesBehindStart(trail, radiant.Direction)) {
            continue;
        }
        const double miss = MissAngle(trail, radiant.Direction);
        // The IMO measures a meteor's radiant distance from its beginning point.
        const double distance = std::atan2(radiant.Direction.cross(trail.Start).norm(),
                                           radiant.Direction.dot(trail.Start)) /
                                Degree;
        if (miss <= EffectiveRadiantDiameter(distance) / 2.0 &&
            (best.Match == nullptr || miss < best.Miss)) {
            best = {radiant.Source, miss};
        }
    }
    return best;
}

}  // namespace trailvane
