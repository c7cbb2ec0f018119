// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Night.h"
#include "model/MeteorRecord.h"
#include "showers/Showers.h"

namespace trailvane {

// One meteor of the analysis page's table.
struct MeteorRow {
    int Slot = 0;  // counted from 1, as in the data file
    MeteorRecord Record;
    const Shower* Match =
        nullptr;  // null for a sporadic meteor, and for every one without a calibration
    std::optional<double> Miss;    // degrees from its shower's radiant; empty without a match
    std::optional<double> P;       // the probability of its shower; empty without a calibration
    std::optional<double> Length;  // degrees on the sky; empty without a calibration
    bool Member = false;  // a radiant that stands out rests on it (its probability >= one half)
    // The number (from 1, strongest first, as in NightAnalysis::Radiants) of the unlisted radiant
    // it is given; empty otherwise.
    std::optional<int> UnlistedRadiant;
};

// How many meteors of the table belong to one shower, or to one radiant not on the list.
struct ShowerCount {
    const Shower* Source = nullptr;      // null: an unlisted radiant or the sporadic meteors
    std::optional<int> UnlistedRadiant;  // its number, as in MeteorRow; empty for the others
    int Count = 0;
};

// The showers and unlisted radiants of the rows with their counts, the largest first (among
// equals the listed showers in table order, then the unlisted radiants by number), and the
// sporadic meteors last when there are any.
std::vector<ShowerCount> CountByShower(std::span<const MeteorRow> rows);

// How the tables and pictures name a sporadic meteor beside the showers' IMO codes.
inline constexpr std::string_view SporadicCode = "SPO";

// The code of an unlisted radiant in the shower column: "R" and its number, "R2".
std::string UnlistedRadiantCode(int number);

// The code of a count: the shower's, the unlisted radiant's or SporadicCode.
std::string ShowerCountCode(const ShowerCount& count);

// The shower column of a row: the shower's code, the unlisted radiant's code, SporadicCode for a
// sporadic meteor, empty when the chart has no calibration and no shower can be told.
std::string ShowerCodeText(const MeteorRow& row, bool calibrated);

// The meteors of a night analysis as rows, for the page, its CSV and the command line.
std::vector<MeteorRow> MeteorRows(const NightAnalysis& night, bool calibrated);

// The rows as CSV in the command line's columns (slot,day,month,year,shower,miss,p), a header
// line first, a point for the decimal separator, "\n" line ends.
std::string MeteorCsv(std::span<const MeteorRow> rows, bool calibrated);

}  // namespace trailvane
