// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/NightTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "base/NumberText.h"

namespace trailvane {

// Turns a night's analysis into table rows, and the rows into counts by shower, code texts and
// CSV. Rows are built first, and the counts and the CSV read only them. A row names a listed
// shower or an unlisted radiant, never both as built here, and one with neither counts as
// sporadic. Sporadic meteors are tallied apart and appended after the sort, so they stay last even
// when they outnumber every shower: 5 of a listed shower, 5 of R1 and 9 sporadic come out in that
// order.
std::vector<ShowerCount> CountByShower(std::span<const MeteorRow> rows) {
    std::vector<ShowerCount> counts;
    int sporadic = 0;
    for (const MeteorRow& row : rows) {
        if (row.Match == nullptr && !row.UnlistedRadiant) {
            ++sporadic;
            continue;
        }
        const auto found = std::find_if(counts.begin(), counts.end(), [&](const ShowerCount& c) {
            return c.Source == row.Match && c.UnlistedRadiant == row.UnlistedRadiant;
        });
        if (found == counts.end()) {
            counts.push_back({row.Match, row.UnlistedRadiant, 1});
        } else {
            ++found->Count;
        }
    }
    // Table entries lie in one array, so their addresses keep the table's order.
    const auto rank = [](const ShowerCount& c) {
        return std::tuple(-c.Count, c.Source == nullptr, c.UnlistedRadiant.value_or(0));
    };
    std::sort(counts.begin(), counts.end(), [&](const ShowerCount& a, const ShowerCount& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : std::less<>()(a.Source, b.Source);
    });
    if (sporadic > 0) {
        counts.push_back({nullptr, std::nullopt, sporadic});
    }
    return counts;
}

std::string ShowerCountCode(const ShowerCount& count) {
    if (count.Source != nullptr) {
        return count.Source->Code;
    }
    return count.UnlistedRadiant ? UnlistedRadiantCode(*count.UnlistedRadiant)
                                 : std::string(SporadicCode);
}

std::string UnlistedRadiantCode(int number) {
    return "R" + std::to_string(number);
}

std::string ShowerCodeText(const MeteorRow& row, bool calibrated) {
    // Without a calibration an unmatched row means unknown, not sporadic, so this test must come
    // before the fallback to SporadicCode.
    if (!calibrated) {
        return {};
    }
    if (row.UnlistedRadiant) {
        return UnlistedRadiantCode(*row.UnlistedRadiant);
    }
    return row.Match ? row.Match->Code : std::string(SporadicCode);
}

std::vector<MeteorRow> MeteorRows(const NightAnalysis& night, bool calibrated) {
    std::vector<MeteorRow> rows;
    rows.reserve(night.Meteors.size());
    for (std::size_t i = 0; i < night.Meteors.size(); ++i) {
        const MeteorVerdict& meteor = night.Meteors[i];
        MeteorRow& row = rows.emplace_back();
        row.Slot = meteor.Slot;
        row.Record = meteor.Record;
        row.Match = meteor.Match;
        // A listed shower takes precedence: a meteor whose radiant is named by one gets no
        // unlisted number. Otherwise the radiant's index becomes a number from 1, so index 1 reads
        // as R2. A sporadic meteor keeps an empty miss.
        if (meteor.Match != nullptr) {
            row.Miss = meteor.Miss;
        } else if (meteor.Radiant) {
            row.UnlistedRadiant = static_cast<int>(*meteor.Radiant) + 1;
            row.Miss = meteor.Miss;
        }
        if (calibrated) {
            row.P = meteor.P;
            const SkyTrail& trail = meteor.Trail;
            // The arctangent of the cross and dot products stays accurate for short trails, where
            // an arccosine of the dot product alone would lose digits.
            row.Length =
                std::atan2(trail.Start.cross(trail.End).norm(), trail.Start.dot(trail.End)) *
                180.0 / std::numbers::pi;
        }
        // Weights run parallel to the night's meteors, hence the shared index; they are read only
        // when the radiant is significant, and a list too short throws.
        row.Member =
            night.Radiant && night.Radiant->Significant && night.Radiant->Weights.at(i) >= 0.5;
    }
    return rows;
}

std::string MeteorCsv(std::span<const MeteorRow> rows, bool calibrated) {
    std::string out = "slot,day,month,year,shower,miss,p\n";
    for (const MeteorRow& row : rows) {
        // Missing values leave their field empty but keep the comma, so each line has seven
        // fields.
        out += std::to_string(row.Slot) + "," + std::to_string(row.Record.Day) + "," +
               std::to_string(row.Record.Month) + "," + std::to_string(row.Record.Year) + "," +
               ShowerCodeText(row, calibrated) + "," +
               (row.Miss ? FormatNumber(*row.Miss, 3) : std::string()) + "," +
               (row.P ? FormatNumber(*row.P, 3) : std::string()) + "\n";
    }
    return out;
}

}  // namespace trailvane
