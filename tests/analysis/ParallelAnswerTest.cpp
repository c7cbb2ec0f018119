// SPDX-License-Identifier: GPL-3.0-or-later
// The answer does not depend on how many threads work on it: a real night analysed in turn, on
// Qt's thread pool, on the window's own pool below the GUI thread's priority, and on four threads
// taking the nights in reverse order, gives the same radiants, errors, chances, showers and map
// (made beside the search on a runner) to the last bit.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/Night.h"
#include "model/DataFile.h"
#include "parallel/BackgroundPool.h"
#include "parallel/ThreadPoolRunner.h"
#include "sky/BmpSize.h"

namespace trailvane {
namespace {

// Four threads, each taking the next index from the last down, so that the order differs from
// the serial one and items run at once.
class ReverseThreads final : public ParallelRunner {
public:
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) const override {
        std::atomic<std::size_t> left{count};
        const auto work = [&] {
            for (std::size_t n = left.fetch_sub(1); n > 0 && n <= count; n = left.fetch_sub(1)) {
                body(n - 1);
            }
        };
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(work);
        }
    }
};

struct Night {
    std::vector<MeteorRecord> Records;
    ChartCalibration Calibration;
    ChartSize Size;
};

Night PerseidNight() {
    const std::filesystem::path folder =
        std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "real" / "real-gmn-perseids-2021";
    Night night;
    DataFileReader reader(folder / "real-gmn-perseids-2021.tvd");
    auto table = std::make_unique<MeteorTable>();
    std::int32_t count = 0;
    reader.ReadRecords(*table, count, {});
    night.Records.assign(table->begin(), table->begin() + count);
    night.Calibration = ReadCalibration(folder / "real-gmn-perseids-2021-chart.cal");
    night.Size = ReadBmpSize(folder / "real-gmn-perseids-2021-chart.bmp");
    return night;
}

void ExpectSameSolution(const RadiantSolution& a, const RadiantSolution& b) {
    EXPECT_EQ(a.Direction, b.Direction);
    EXPECT_EQ(a.Error.Major, b.Error.Major);
    EXPECT_EQ(a.Error.Minor, b.Error.Minor);
    EXPECT_EQ(a.Error.Angle, b.Error.Angle);
    EXPECT_EQ(a.Weights, b.Weights);
    EXPECT_EQ(a.Used, b.Used);
    EXPECT_EQ(a.P, b.P);
    EXPECT_EQ(a.Significant, b.Significant);
}

TEST(ParallelAnswer, IsTheSameOnOneThreadAndOnSeveral) {
    const Night night = PerseidNight();
    const ReverseThreads reverse;
    const BackgroundPool background;
    const std::vector<const ParallelRunner*> runners{nullptr, &ThreadPoolRunner(),
                                                     &background.Runner(), &reverse};
    const std::array<const char*, 4> names{"in turn", "Qt's thread pool", "the window's own pool",
                                           "four threads in reverse"};
    std::vector<NightAnalysis> answers;
    for (const ParallelRunner* runner : runners) {
        AnalysisSettings settings;
        settings.Runner = runner;
        settings.Map = true;
        answers.push_back(AnalyseNight(night.Records, night.Calibration, night.Size, std::nullopt,
                                       BuiltInShowers(), settings));
    }
    const NightAnalysis& serial = answers.front();
    // A night with radiants that stand out, so that every random and resampled night is drawn.
    ASSERT_TRUE(serial.Radiant && serial.Radiant->Significant);
    ASSERT_FALSE(serial.Map.Empty());
    ASSERT_GE(serial.Radiants.size(), 2U);
    for (std::size_t r = 1; r < answers.size(); ++r) {
        SCOPED_TRACE(names[r]);
        const NightAnalysis& other = answers[r];
        EXPECT_EQ(other.Map.Values, serial.Map.Values);
        ASSERT_EQ(other.Radiants.size(), serial.Radiants.size());
        for (std::size_t k = 0; k < serial.Radiants.size(); ++k) {
            ExpectSameSolution(other.Radiants[k].Solution, serial.Radiants[k].Solution);
            EXPECT_EQ(other.Radiants[k].Match, serial.Radiants[k].Match);
            EXPECT_EQ(other.Radiants[k].Test, serial.Radiants[k].Test);
        }
        ASSERT_EQ(other.Meteors.size(), serial.Meteors.size());
        for (std::size_t i = 0; i < serial.Meteors.size(); ++i) {
            EXPECT_EQ(other.Meteors[i].Match, serial.Meteors[i].Match);
            EXPECT_EQ(other.Meteors[i].Radiant, serial.Meteors[i].Radiant);
            EXPECT_EQ(other.Meteors[i].P, serial.Meteors[i].P);
        }
    }
}

}  // namespace
}  // namespace trailvane
