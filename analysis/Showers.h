// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "analysis/Calibration.h"
#include "analysis/RadiantSolver.h"

namespace trailvane {

// A calendar day without a year.
struct DayMonth {
    int Day = 0;
    int Month = 0;

    friend bool operator==(const DayMonth&, const DayMonth&) = default;
};

// True when the day lies from `from` to `to` inclusive, crossing the new year when `from` comes
// later in the year than `to`. Days are compared by month, then day.
bool InDayRange(DayMonth day, DayMonth from, DayMonth to);

// One meteor shower of the table.
struct Shower {
    std::string Code;  // IMO three-letter code, e.g. "PER"
    std::string Name;  // English name
    std::string RussianName;
    DayMonth ActiveFrom;
    DayMonth ActiveTo;
    DayMonth Maximum;
    double MaximumLongitude = 0.0;  // solar longitude of the maximum, degrees, J2000
    SkyPoint Radiant;               // at the maximum
    double DriftRa = 0.0;           // degrees a day
    double DriftDec = 0.0;          // degrees a day
    double Speed = 0.0;             // V∞, km/s
    std::optional<int> Zhr;         // empty when the rate varies from year to year
};

using ShowerTable = std::vector<Shower>;

// The working list kept in analysis/showers.txt, built into the library.
const ShowerTable& BuiltInShowers();

// The text of analysis/showers.txt as built in.
std::string_view BuiltInShowerText();

// Parses a shower table (format in the file's header). Throws ShowerTableError naming the line.
ShowerTable ParseShowerTable(std::string_view text);

// The Sun's geometric ecliptic longitude, mean equinox and ecliptic of J2000, in degrees 0..360,
// at 0h TT of the date. Empty for a date that is not a real calendar date.
std::optional<double> SolarLongitude(int year, int month, int day);

// True when the shower is active on the day, its activity possibly crossing the new year.
bool IsActive(const Shower& shower, DayMonth day);

// The shower's radiant when the Sun stands at the given longitude, moved by its daily drift from
// the maximum (days counted by solar longitude, so the year does not matter); the maximum's
// radiant without a longitude.
SkyPoint RadiantAtLongitude(const Shower& shower, std::optional<double> solarLongitude);

// The same on a calendar date, at 0h.
SkyPoint RadiantOnDate(const Shower& shower, int year, int month, int day);

// The IMO's effective radiant diameter in degrees for a meteor whose beginning lies D degrees from
// the radiant: 14° at 15°, 17° at 30°, 20° at 50°, 23° at 70°, linear between; nearer than 15° the
// first step's slope goes on (11° at 0°), beyond 70° it holds at 23°.
double EffectiveRadiantDiameter(double distance);

// Which shower a meteor belongs to.
struct Association {
    const Shower* Match = nullptr;  // null for a sporadic meteor
    double Miss = 0.0;              // degrees between the backward extension and the radiant
};

// A shower active on a date, with its radiant moved to that date.
struct ActiveRadiant {
    const Shower* Source = nullptr;
    Eigen::Vector3d Direction;  // unit vector, J2000
};

// The showers of the table active on the day, with their radiants at the Sun's longitude.
std::vector<ActiveRadiant> ActiveRadiants(DayMonth day, std::optional<double> solarLongitude,
                                          const ShowerTable& showers);

// The active radiants of each calendar date met, each date worked out once: a night's meteors
// share few dates. Keeps a reference to the table.
class RadiantsByDate {
public:
    explicit RadiantsByDate(const ShowerTable& showers) : m_showers(showers) {}
    // Valid until the next call.
    std::span<const ActiveRadiant> On(int year, int month, int day);

private:
    const ShowerTable& m_showers;
    std::map<std::tuple<int, int, int>, std::vector<ActiveRadiant>> m_known;
};

// Among the active radiants, the one that lies behind the trail's start, within half the effective
// diameter (at the start's distance from the radiant) of its great circle; the smallest miss wins.
// Sporadic when none does.
Association Associate(const SkyTrail& trail, std::span<const ActiveRadiant> radiants);

}  // namespace trailvane
