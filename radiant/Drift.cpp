// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/Drift.h"

#include <erfa.h>
#include <erfam.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

#include "base/NumberText.h"
#include "radiant/SolverTerms.h"
#include "showers/NightDays.h"

namespace trailvane {

namespace {

using solver::Degree;

// Passes of finding the radiant and turning the trails for it, with a drift given by rates.
constexpr int AnchorPasses = 3;

// The modified Julian date of a calendar date; empty for a date that is not real.
std::optional<double> ModifiedJulian(const DriftDate& date) {
    double djm0 = 0.0;
    double djm = 0.0;
    if (eraCal2jd(date.Year, date.Month, date.Day, &djm0, &djm) != 0) {
        return std::nullopt;
    }
    return djm;
}

std::optional<double> ModifiedJulian(const MeteorRecord& record) {
    return ModifiedJulian(DriftDate{record.Year, record.Month, record.Day});
}

Eigen::Vector3d UnitVector(SkyPoint sky) {
    double c[3];
    eraS2c(sky.Ra * Degree, sky.Dec * Degree, c);
    return {c[0], c[1], c[2]};
}

}  // namespace

std::optional<DriftDate> DriftReference(const RadiantDrift& drift,
                                        std::span<const MeteorRecord> records) {
    const std::optional<RecordDays> days = DaysOfRecords(records);
    if (!days) {
        return std::nullopt;
    }
    const DriftDate middle{days->MiddleYear, days->Middle.Month, days->Middle.Day};
    if (!drift.Reference) {
        return middle;
    }
    const std::optional<double> middleDay = ModifiedJulian(middle);
    std::optional<DriftDate> nearest;
    double best = 0.0;
    for (const int year : {middle.Year - 1, middle.Year, middle.Year + 1}) {
        const DriftDate date{year, drift.Reference->Month, drift.Reference->Day};
        // 29 February stands only in leap years; a middle that is no real date (29 February of a
        // common year, typed so) leaves the reference in its own year.
        const std::optional<double> day = ModifiedJulian(date);
        const double away = !day        ? 0.0
                            : middleDay ? std::abs(*day - *middleDay)
                                        : std::abs(year - middle.Year);
        if (day && (!nearest || away < best)) {
            nearest = date;
            best = away;
        }
    }
    return nearest;
}

double DaysBetween(const DriftDate& from, const DriftDate& to) {
    const std::optional<double> a = ModifiedJulian(from);
    if (!a || !ModifiedJulian(to)) {
        return 0.0;
    }
    std::optional<double> nearest;
    // The year that puts the day and month nearest; 29 February stands only in leap years.
    for (const int year : {to.Year - 1, to.Year, to.Year + 1}) {
        const std::optional<double> b = ModifiedJulian(DriftDate{year, to.Month, to.Day});
        if (b && (!nearest || std::abs(*b - *a) < std::abs(*nearest))) {
            nearest = *b - *a;
        }
    }
    return nearest.value_or(0.0);
}

Eigen::Matrix3d Carrying(const Eigen::Vector3d& from, const Eigen::Vector3d& to) {
    return Eigen::Quaterniond::FromTwoVectors(from, to).toRotationMatrix();
}

SkyPoint DriftingRadiant(const RadiantDrift& drift, SkyPoint onReference,
                         const DriftDate& reference, const DriftDate& date) {
    if (drift.Source != nullptr) {
        return RadiantOnDate(*drift.Source, date.Year, date.Month, date.Day);
    }
    const double days = DaysBetween(reference, date);
    return {onReference.Ra + drift.Ra * days,
            std::clamp(onReference.Dec + drift.Dec * days, -90.0, 90.0)};
}

std::vector<SkyTrail> TurnedForDrift(std::span<const SkyTrail> trails,
                                     std::span<const MeteorRecord> records,
                                     const RadiantDrift& drift, SkyPoint onReference,
                                     const DriftDate& reference) {
    const Eigen::Vector3d target =
        UnitVector(DriftingRadiant(drift, onReference, reference, reference));
    std::vector<SkyTrail> turned;
    turned.reserve(trails.size());
    for (std::size_t i = 0; i < trails.size(); ++i) {
        const MeteorRecord& record = records[i];
        const DriftDate date{record.Year, record.Month, record.Day};
        if (!ModifiedJulian(date)) {
            turned.push_back(trails[i]);
            continue;
        }
        const Eigen::Matrix3d turn =
            Carrying(UnitVector(DriftingRadiant(drift, onReference, reference, date)), target);
        turned.push_back({turn * trails[i].Start, turn * trails[i].End});
    }
    return turned;
}

DriftTurn TurnForDrift(std::span<const SkyTrail> trails, std::span<const MeteorRecord> records,
                       const RadiantDrift& drift, const DriftDate& reference, double endError) {
    if (drift.Source != nullptr) {
        const SkyPoint onReference =
            RadiantOnDate(*drift.Source, reference.Year, reference.Month, reference.Day);
        return {TurnedForDrift(trails, records, drift, onReference, reference), onReference};
    }
    // Only where the strongest radiant lies matters here: no error, no significance.
    RadiantSettings quick;
    quick.EndError = endError;
    quick.NullNights = 0;
    quick.BootstrapNights = 0;
    // Days from the trails' mean date to the reference, each counted the short way round the year.
    double sum = 0.0;
    int dated = 0;
    for (const MeteorRecord& record : records) {
        if (ModifiedJulian(record)) {
            sum += DaysBetween(reference, {record.Year, record.Month, record.Day});
            ++dated;
        }
    }
    const double away = dated > 0 ? -sum / dated : 0.0;
    DriftTurn turn{std::vector<SkyTrail>(trails.begin(), trails.end()), {}};
    for (int pass = 0; pass < AnchorPasses; ++pass) {
        const RadiantOutcome outcome = SolveRadiant(turn.Trails, quick);
        if (!outcome.Radiant) {
            break;
        }
        // The first pass's radiant stands on the trails' mean date; later ones on the reference.
        const double days = pass == 0 ? away : 0.0;
        turn.OnReference = {outcome.Radiant->Sky.Ra + drift.Ra * days,
                            std::clamp(outcome.Radiant->Sky.Dec + drift.Dec * days, -90.0, 90.0)};
        turn.Trails = TurnedForDrift(trails, records, drift, turn.OnReference, reference);
    }
    return turn;
}

std::optional<RadiantDrift> ParseDrift(std::string_view text, const ShowerTable& showers) {
    RadiantDrift drift;
    const auto shower = std::find_if(showers.begin(), showers.end(),
                                     [&](const Shower& s) { return s.Code == text; });
    if (shower != showers.end()) {
        drift.Source = &*shower;
        return drift;
    }
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<double> ra = ParseNumber(text.substr(0, comma));
    const std::optional<double> dec = ParseNumber(text.substr(comma + 1));
    if (!ra || !dec) {
        return std::nullopt;
    }
    drift.Ra = *ra;
    drift.Dec = *dec;
    return drift;
}

}  // namespace trailvane
