// SPDX-License-Identifier: GPL-3.0-or-later
// The sample Perseid night of the fixtures, against its truth file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "model/DataFile.h"
#include "sky/BmpSize.h"

namespace trailvane {
namespace {

const std::filesystem::path Sky = std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "sky";

std::vector<MeteorRecord> SampleRecords() {
    DataFileReader reader(Sky / "perseids.tvd");
    auto table = std::make_unique<MeteorTable>();
    std::int32_t count = 0;
    reader.ReadRecords(*table, count, {});
    return {table->begin(), table->begin() + count};
}

// The source of each record, in file order: "main", "other" or "sporadic".
std::vector<std::string> Sources() {
    std::ifstream in(Sky / "perseids-truth.txt");
    std::vector<std::string> sources;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream words(line);
        int slot = 0;
        std::string source;
        words >> slot >> source;
        sources.push_back(source);
    }
    return sources;
}

ChartCalibration SampleCalibration() {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    return calibration;
}

TEST(SampleNight, PerseidRadiantBetweenElevenAndThirteenAugust) {
    const ChartSize size = ReadBmpSize(Sky / "perseids-chart.bmp");
    const NightAnalysis night = AnalyseNight(SampleRecords(), SampleCalibration(), size,
                                             DayWindow{{11, 8}, {13, 8}}, BuiltInShowers());
    ASSERT_TRUE(night.Radiant.has_value());
    EXPECT_TRUE(night.Radiant->Significant);
    const double error = support::Separation(night.Radiant->Sky, {48.2, 58.1});
    RecordProperty("radiant_error", std::to_string(error));
    EXPECT_LT(error, 1.0);
    EXPECT_NEAR(night.RadiantPixel.X, 288.0, 8.0);
    EXPECT_NEAR(night.RadiantPixel.Y, 177.0, 8.0);
    EXPECT_EQ(night.Meteors.size(), 16u);
    EXPECT_GE(night.Radiant->Used, 12);
}

TEST(SampleNight, PerseidsAndSouthernDeltaAquariidsAreLabelled) {
    const std::vector<MeteorRecord> records = SampleRecords();
    const std::vector<std::string> sources = Sources();
    ASSERT_EQ(records.size(), sources.size());
    // The sample's δ-Aquariids come twelve days after their maximum, when the shower's rate is a
    // tenth of the sporadic one: the likelihood rule rightly calls most of them sporadic, so the
    // labels are checked by the IMO's plain rule, which goes by the radiant alone. Most of them
    // start farther than the IMO's rule reaches from their radiant, low in the south: only those
    // within it are counted.
    AnalysisSettings settings;
    settings.Rule = AssociationRule::Imo;
    const NightAnalysis night = AnalyseNight(records, SampleCalibration(), {641, 481}, std::nullopt,
                                             BuiltInShowers(), settings);
    ASSERT_EQ(night.Meteors.size(), records.size());
    std::map<std::string, int> total;
    std::map<std::string, int> labelled;
    const Shower& aquariids = *std::find_if(BuiltInShowers().begin(), BuiltInShowers().end(),
                                            [](const Shower& s) { return s.Code == "SDA"; });
    for (const MeteorVerdict& meteor : night.Meteors) {
        const std::string& source = sources[static_cast<std::size_t>(meteor.Slot) - 1];
        const MeteorRecord& r = meteor.Record;
        if (source == "other" &&
            support::Separation(support::Sky(meteor.Trail.Start),
                                RadiantOnDate(aquariids, r.Year, r.Month, r.Day)) >
                MaxAssociationDistance) {
            continue;
        }
        const std::string code = meteor.Match ? meteor.Match->Code : "SPO";
        ++total[source];
        labelled[source] +=
            (source == "main" && code == "PER") || (source == "other" && code == "SDA") ? 1 : 0;
    }
    RecordProperty("per_labelled",
                   std::to_string(labelled["main"]) + "/" + std::to_string(total["main"]));
    RecordProperty("sda_labelled",
                   std::to_string(labelled["other"]) + "/" + std::to_string(total["other"]));
    EXPECT_GE(labelled["main"], total["main"] * 9 / 10);
    EXPECT_GE(labelled["other"], total["other"] * 9 / 10);
}

}  // namespace
}  // namespace trailvane
