// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/Calendar.h"
#include "sky/Calibration.h"

namespace trailvane {

// True when the day lies from `from` to `to` inclusive, crossing the new year when `from` comes
// later in the year than `to`. Days are compared by month, then day.
bool InDayRange(CalendarDate day, CalendarDate from, CalendarDate to);

// One position of a shower's radiant in the course of the year.
struct TrackPoint {
    double Longitude = 0.0;  // the Sun's, degrees, J2000, on the position's date of 2025 at 0h
    SkyPoint Radiant;
};

// One meteor shower of the table.
struct Shower {
    std::string Code;  // IMO three-letter code, e.g. "PER"
    std::string Name;  // English name
    std::string RussianName;
    CalendarDate ActiveFrom;
    CalendarDate ActiveTo;
    CalendarDate Maximum;
    double MaximumLongitude = 0.0;  // solar longitude of the maximum, degrees, J2000
    SkyPoint Radiant;               // at the maximum
    double Extent = 0.0;            // radius of the radiant's area beyond a point, degrees
    double Speed = 0.0;             // V∞, km/s
    double PopulationIndex = 0.0;   // r
    std::optional<int> Zhr;         // empty when the rate varies from year to year
    // The radiant's positions in the order of the shower's activity: the longitudes rise, going
    // from 360° on to 0° where the activity crosses the new year. Empty when none are given.
    std::vector<TrackPoint> Track;
};

using ShowerTable = std::vector<Shower>;

// The working list kept in showers/showers.txt with the radiant positions of
// showers/shower-radiants.txt, built into the library.
const ShowerTable& BuiltInShowers();

// The text of showers/showers.txt as built in.
std::string_view BuiltInShowerText();

// The text of showers/shower-radiants.txt as built in.
std::string_view BuiltInRadiantText();

// Parses a shower table (format in the file's header), without radiant positions. Throws
// ShowerTableError naming the line.
ShowerTable ParseShowerTable(std::string_view text);

// Parses a shower table and a table of its radiant positions (format in the headers of the two
// files) into showers with their tracks. Throws ShowerTableError naming the line and its table.
ShowerTable ParseShowerTable(std::string_view text, std::string_view positions);

// The Sun's geometric ecliptic longitude, mean equinox and ecliptic of J2000, in degrees 0..360,
// at 0h TT of the date. Empty for a date that is not a real calendar date.
std::optional<double> SolarLongitude(int year, int month, int day);

// The direction of the Sun from the Earth (ICRS axes) at 0h TT of the date, from ERFA's Earth
// series; empty for a date that is not a real calendar date.
std::optional<Eigen::Vector3d> SunDirection(int year, int month, int day);

// True when the shower is active on the day, its activity possibly crossing the new year.
bool IsActive(const Shower& shower, CalendarDate day);

// The shower's radiant when the Sun stands at the given longitude: linear in the longitude between
// the two positions of its track around it (α taken the short way through 0°); before the first
// and after the last position (whichever lies nearer in longitude) it goes on along the nearest
// two. The one position of a track of one; the radiant at the maximum without a track or without
// a longitude. Positions are keyed by the longitude, so the year does not matter.
SkyPoint RadiantAtLongitude(const Shower& shower, std::optional<double> solarLongitude);

// The same on a calendar date, at 0h.
SkyPoint RadiantOnDate(const Shower& shower, int year, int month, int day);

// The IMO's effective radiant diameter in degrees for a meteor whose beginning lies D degrees from
// the radiant: 14° at 15°, 17° at 30°, 20° at 50°, 23° at 70°, linear between; nearer than 15° the
// first step's slope goes on (11° at 0°), beyond 70° it holds at 23°.
double EffectiveRadiantDiameter(double distance);

}  // namespace trailvane
