// SPDX-License-Identifier: GPL-3.0-or-later
// Real nights measured by the Global Meteor Network (tests/fixtures/real, with their credit),
// against the network's own shower labels and radiants: as recorded, and with every plotted end
// moved by about five pixels, as a careful hand plot is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "model/DataFile.h"
#include "sky/BmpSize.h"

namespace trailvane {
namespace {

// Analyses measured nights and compares the radiants and shower labels it finds with the truth
// stored beside each night. Load gathers one night's files into a RealNight, HandPlotted returns
// blurred copies of its records, and Measure reduces one analysis to Figures, on which the tests
// set their bounds. Records and truths are tied by position alone, so both must keep the same
// order. The blur comes from fixed seeds, so a run repeats exactly with the same standard library.
const std::filesystem::path Real = std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "real";

// One meteor as the network saw it.
struct Truth {
    std::string Code;  // "..." for a sporadic meteor
    SkyPoint Apparent;
};

struct RealNight {
    std::vector<MeteorRecord> Records;
    std::vector<Truth> Truths;  // in the records' order
    ChartCalibration Calibration;
    ChartSize Size;
};

// The night's name is both its folder and the stem of its four files, so a new night needs all
// four named alike.
RealNight Load(const std::string& name) {
    const std::filesystem::path folder = Real / name;
    RealNight night;
    DataFileReader reader(folder / (name + ".tvd"));
    auto table = std::make_unique<MeteorTable>();
    std::int32_t count = 0;
    reader.ReadRecords(*table, count, {});
    // Only the first count entries of the table belong to the night.
    night.Records.assign(table->begin(), table->begin() + count);
    std::ifstream in(folder / (name + "-truth.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                        std::istream_iterator<std::string>()};
        // Words count from 0: the fourth is the shower code, the 17th and 18th the right ascension
        // and declination in degrees. A row with fewer than 18 words makes at() throw, so it
        // cannot drop out quietly and shift the truths after it.
        night.Truths.push_back(
            {fields.at(3), {std::stod(fields.at(16)), std::stod(fields.at(17))}});
    }
    night.Calibration = ReadCalibration(folder / (name + "-chart.cal"));
    night.Size = ReadBmpSize(folder / (name + "-chart.bmp"));
    return night;
}

// Each end moved at random, five pixels from where it was on the root mean square.
std::vector<MeteorRecord> HandPlotted(std::vector<MeteorRecord> records, unsigned seed) {
    std::mt19937 random(seed);
    // The spread is per coordinate: 5 / √2 is about 3.54 pixels in x and as much in y, which
    // together give √(3.54² + 3.54²) = 5.
    std::normal_distribution<double> shift(0.0, 5.0 / std::sqrt(2.0));
    const auto move = [&](std::int32_t& value) {
        // Records hold whole pixels, so the shift is rounded: 100 moved by -3.6 becomes 96, and by
        // 0.4 stays 100. Nothing clamps the result, so an end near the border may leave the chart.
        value = static_cast<std::int32_t>(std::lround(value + shift(random)));
    };
    // All draws come from one generator, so reordering these four calls or adding a record in
    // front changes every later shift for the same seed.
    for (MeteorRecord& r : records) {
        move(r.StartX);
        move(r.StartY);
        move(r.EndX);
        move(r.EndY);
    }
    return records;
}

// What the analysis says of a night against what the network says.
struct Figures {
    // Empty when no radiant was found or no analysed meteor belongs to the major shower.
    std::optional<double> RadiantMiss;  // degrees from the network's mean apparent radiant
    // Stays 0 without a radiant, so it means something only when one was found.
    double StatedError = 0.0;           // one-sigma major axis, degrees
    bool Significant = false;
    // A share from 0 to 1, and 0 when the night has no such members.
    double Recall = 0.0;          // the major shower's members given that shower
    double SporadicsGiven = 0.0;  // sporadic meteors given a shower
};

Figures Measure(const RealNight& real, const std::vector<MeteorRecord>& records,
                const std::string& major) {
    const NightAnalysis night =
        AnalyseNight(records, real.Calibration, real.Size, std::nullopt, BuiltInShowers());
    Figures figures;
    int members = 0;
    int found = 0;
    int sporadic = 0;
    int given = 0;
    std::vector<SkyPoint> apparent;
    for (const MeteorVerdict& meteor : night.Meteors) {
        // Slot is the record's place counted from 1, and it still holds when the analysis leaves
        // out a zero-length trail. With the fourth record left out, the fourth verdict has slot 5
        // and needs Truths[4]; the loop's own index would pick the wrong truth.
        const Truth& truth = real.Truths.at(static_cast<std::size_t>(meteor.Slot) - 1);
        const std::string code = meteor.Match ? meteor.Match->Code : "SPO";
        // Meteors of the network's other showers fall in neither branch and count towards neither
        // share.
        if (truth.Code == major) {
            ++members;
            found += code == major ? 1 : 0;
            apparent.push_back(truth.Apparent);
        } else if (truth.Code == "...") {
            ++sporadic;
            given += code != "SPO" ? 1 : 0;
        }
    }
    figures.Recall = members > 0 ? static_cast<double>(found) / members : 0.0;
    figures.SporadicsGiven = sporadic > 0 ? static_cast<double>(given) / sporadic : 0.0;
    if (night.Radiant) {
        figures.Significant = night.Radiant->Significant;
        figures.StatedError = night.Radiant->Error.Major;
        if (!apparent.empty()) {
            Eigen::Vector3d sum = Eigen::Vector3d::Zero();
            for (const SkyPoint& point : apparent) {
                // Directions are averaged as vectors because right ascension wraps: 359° and 1°
                // would average to 180° as numbers, but point to 0° as a sum.
                sum += support::Unit(point);
            }
            figures.RadiantMiss = support::Separation(night.Radiant->Sky, support::Sky(sum));
        }
    }
    return figures;
}

// The network's mean apparent radiant of a shower's meteors in the night.
SkyPoint NetworkRadiant(const RealNight& real, const std::string& code) {
    // This takes every truth with the code, even for meteors the analysis left out, so it can
    // differ slightly from the mean in Measure. The code must occur in the night, or the sum stays
    // zero and has no direction.
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    for (const Truth& truth : real.Truths) {
        if (truth.Code == code) {
            sum += support::Unit(truth.Apparent);
        }
    }
    return support::Sky(sum);
}

// The text goes to the test report and decides nothing. A key used twice in one test keeps only
// the last value, so each call needs its own.
void Record(const std::string& key, const Figures& f) {
    ::testing::Test::RecordProperty(
        key, "radiant miss " + (f.RadiantMiss ? std::to_string(*f.RadiantMiss) : "-") +
                 ", stated error " + std::to_string(f.StatedError) + ", significant " +
                 (f.Significant ? "yes" : "no") + ", recall " + std::to_string(f.Recall) +
                 ", sporadics given a shower " + std::to_string(f.SporadicsGiven));
}

TEST(RealNights, PerseidMaximum) {
    const RealNight real = Load("real-gmn-perseids-2021");
    const Figures recorded = Measure(real, real.Records, "PER");
    // Recorded before the checks, so the figures reach the report even when an assertion ends the
    // test.
    Record("recorded", recorded);
    ASSERT_TRUE(recorded.RadiantMiss.has_value());
    EXPECT_TRUE(recorded.Significant);
    EXPECT_LT(*recorded.RadiantMiss, 1.0);
    EXPECT_GE(recorded.Recall, 0.9);
    EXPECT_LE(recorded.SporadicsGiven, 0.15);

    const Figures plotted = Measure(real, HandPlotted(real.Records, 1), "PER");
    Record("hand_plotted", plotted);
    ASSERT_TRUE(plotted.RadiantMiss.has_value());
    EXPECT_TRUE(plotted.Significant);
    EXPECT_LT(*plotted.RadiantMiss, 1.5);
    // The stated error is tested too: at 0.3° the miss must stay under 0.9°, while above 0.5° the
    // fixed 1.5° is the tighter limit.
    EXPECT_LT(*plotted.RadiantMiss, 3.0 * plotted.StatedError);
    EXPECT_GE(plotted.Recall, 0.8);
    EXPECT_LE(plotted.SporadicsGiven, 0.15);
}

TEST(RealNights, OrionidsAThirdOfTheNight) {
    const RealNight real = Load("real-gmn-orionids-2022");
    const Figures recorded = Measure(real, real.Records, "ORI");
    Record("recorded", recorded);
    ASSERT_TRUE(recorded.RadiantMiss.has_value());
    EXPECT_TRUE(recorded.Significant);
    EXPECT_LT(*recorded.RadiantMiss, 1.5);
    EXPECT_LT(*recorded.RadiantMiss, 3.0 * recorded.StatedError);
    EXPECT_GE(recorded.Recall, 0.8);
    EXPECT_LE(recorded.SporadicsGiven, 0.15);

    // Short, low Orionids plotted by hand lose much of their direction: the radiant is still
    // there, within what its stated error says.
    const Figures plotted = Measure(real, HandPlotted(real.Records, 1), "ORI");
    Record("hand_plotted", plotted);
    ASSERT_TRUE(plotted.RadiantMiss.has_value());
    EXPECT_TRUE(plotted.Significant);
    EXPECT_LT(*plotted.RadiantMiss, 3.0 * plotted.StatedError);
    EXPECT_GE(plotted.Recall, 0.5);
}

TEST(RealNights, TheMajorShowerIsTheStrongestRadiantAndNamed) {
    struct Case {
        const char* Night;
        const char* Major;
        unsigned Seed;  // 0: as recorded, otherwise hand plotted with this seed
    };
    const std::vector<Case> cases{
        {"real-gmn-perseids-2021", "PER", 0},
        {"real-gmn-perseids-2021", "PER", 1},
        {"real-gmn-orionids-2022", "ORI", 0},
        {"real-gmn-orionids-2022", "ORI", 1},
    };
    for (const Case& c : cases) {
        const RealNight real = Load(c.Night);
        const std::vector<MeteorRecord> records =
            c.Seed == 0 ? real.Records : HandPlotted(real.Records, c.Seed);
        AnalysisSettings settings;
        // The map is asked for here because the check below reads night.Map.
        settings.Map = true;
        const NightAnalysis night = AnalyseNight(records, real.Calibration, real.Size, std::nullopt,
                                                 BuiltInShowers(), settings);
        const std::string name = std::string(c.Night) + " seed " + std::to_string(c.Seed);
        ASSERT_FALSE(night.Radiants.empty()) << name;
        // The map's brightest cell holds the network's radiant, to the cell: a cell of these
        // charts is some 5° across.
        const RadiantMap& map = night.Map;
        // Of equally bright cells the first is taken.
        const auto top = std::max_element(map.Values.begin(), map.Values.end());
        const int cell = static_cast<int>(top - map.Values.begin());
        // Values run row by row: with 12 columns, cell 29 is column 5 of row 2.
        const int column = cell % map.Columns;
        const int row = cell / map.Columns;
        const SkyPoint peak = PixelToSky(real.Calibration, real.Size, map.CellCentre(column, row));
        // The cell's width is measured at the peak itself, since degrees per pixel change over the
        // chart. In the last column the neighbour lies past the edge, but only its position is
        // used, not a value.
        const double across = support::Separation(
            peak, PixelToSky(real.Calibration, real.Size, map.CellCentre(column + 1, row)));
        const double miss = support::Separation(peak, NetworkRadiant(real, c.Major));
        // The corner of a square cell is about 0.71 widths from its centre, so a radiant anywhere
        // in the cell passes.
        EXPECT_LT(miss, across) << name;
        RecordProperty(name + " map peak", std::to_string(miss) +
                                               " degrees from the network's "
                                               "radiant, cells " +
                                               std::to_string(across) + " degrees across");
        const FoundRadiant& strongest = night.Radiants.front();
        EXPECT_TRUE(strongest.Solution.Significant) << name;
        ASSERT_NE(strongest.Match, nullptr) << name;
        EXPECT_EQ(strongest.Match->Code, c.Major) << name;
        std::string found;
        for (const FoundRadiant& radiant : night.Radiants) {
            // Builds a list such as "PER* ? ", where the star marks a significant radiant and the
            // question mark one with no matching shower.
            found += (radiant.Match ? radiant.Match->Code : std::string("?")) +
                     (radiant.Solution.Significant ? "* " : " ");
        }
        RecordProperty(name, found);
    }
}

TEST(RealNights, NoRadiantWithoutAShower) {
    const RealNight real = Load("real-gmn-march-2022");
    for (const unsigned seed : {0U, 1U, 2U}) {
        const std::vector<MeteorRecord> records =
            seed == 0 ? real.Records : HandPlotted(real.Records, seed);
        // With a code that no truth carries, recall is 0 and the miss stays empty, leaving
        // significance as the figure to check.
        const Figures figures = Measure(real, records, "none");
        Record("seed_" + std::to_string(seed), figures);
        EXPECT_FALSE(figures.Significant) << "seed " << seed;
        const NightAnalysis night =
            AnalyseNight(records, real.Calibration, real.Size, std::nullopt, BuiltInShowers());
        // Measure looks at the single main radiant; this goes through the whole list, and an empty
        // list passes.
        for (const FoundRadiant& radiant : night.Radiants) {
            EXPECT_FALSE(radiant.Solution.Significant) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace trailvane
