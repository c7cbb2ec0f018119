// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/MeteorRecord.h"
#include "radiant/RadiantSolver.h"
#include "showers/Showers.h"

namespace trailvane {

// How a radiant moves from day to day, to bring the trails of several nights together.
struct RadiantDrift {
    // Degrees a day in right ascension and declination; not used with a shower.
    double Ra = 0.0;
    double Dec = 0.0;
    // The shower of the table whose positions through the year (Table 6) give the motion instead;
    // null for the rates above.
    const Shower* Source = nullptr;
    // The date the radiant is reported for; the middle of the trails' dates when empty.
    std::optional<CalendarDate> Reference;
};

// A drift as typed: degrees a day "RA,DEC" (a point before decimals), or the code of a listed
// shower, whose own positions then give the motion. Empty when the text is neither.
std::optional<RadiantDrift> ParseDrift(std::string_view text, const ShowerTable& showers);

// A calendar date with its year, as a drift counts days.
struct DriftDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;

    bool operator==(const DriftDate&) const = default;
};

// The reference date of a drift for the records: its own day and month in the year that puts it
// nearest the middle of the records' days (DaysOfRecords, a run that may cross the new year), or
// that middle itself. Empty without a record whose day and month name a day of the year.
std::optional<DriftDate> DriftReference(const RadiantDrift& drift,
                                        std::span<const MeteorRecord> records);

// Days from one date to the other's day and month in whichever year around the other's lies
// nearest: the dates of one season count the short way round the year, whichever years they were
// typed with. 0 when either is not a real calendar date.
double DaysBetween(const DriftDate& from, const DriftDate& to);

// The rotation of the sky about the axis square to both that carries `from` onto `to`.
Eigen::Matrix3d Carrying(const Eigen::Vector3d& from, const Eigen::Vector3d& to);

// Where the drifting radiant stands on a date, given where it stands on the reference date (with
// rates; a shower's own positions ignore it).
SkyPoint DriftingRadiant(const RadiantDrift& drift, SkyPoint onReference,
                         const DriftDate& reference, const DriftDate& date);

// Each trail turned by the rotation that carries the drifting radiant from its place on the
// trail's date (its record's) to its place on the reference date, `onReference`.
std::vector<SkyTrail> TurnedForDrift(std::span<const SkyTrail> trails,
                                     std::span<const MeteorRecord> records,
                                     const RadiantDrift& drift, SkyPoint onReference,
                                     const DriftDate& reference);

// Turns the trails for the drift to the reference date, finding first where the radiant stands
// then when the drift is given by rates: the strongest radiant of the trails as they are stands
// on their mean date; moved to the reference date by the rates, it is turned for, and the
// strongest radiant of the turned trails is turned for again, twice. The radiant on the
// reference date is returned with the trails.
struct DriftTurn {
    std::vector<SkyTrail> Trails;
    SkyPoint OnReference;
};
DriftTurn TurnForDrift(std::span<const SkyTrail> trails, std::span<const MeteorRecord> records,
                       const RadiantDrift& drift, const DriftDate& reference, double endError);

}  // namespace trailvane
