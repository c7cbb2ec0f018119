// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis page's Qt-free logic: which trails it analyses and under which slots, the table and
// its CSV text, the extensions, outlines and shower marks it draws.

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

#include "analysis/AnalysisSession.h"
#include "analysis/NightGeometry.h"
#include "analysis/NightTable.h"
#include "base/AnalysisErrors.h"
#include "model/DataFile.h"
#include "support/Numbered.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

const ChartSize SampleSize{641, 481};

ChartCalibration SampleCalibration() {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    return calibration;
}

std::vector<MeteorRecord> SampleRecords() {
    MeteorTable table{};
    std::int32_t count = 0;
    DataFileReader reader(std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "sky" / "perseids.tvd");
    reader.ReadRecords(table, count, {});
    return {table.begin(), table.begin() + count};
}

bool Aug11To13(const MeteorRecord& r) {
    return r.Month == 8 && r.Day >= 11 && r.Day <= 13;
}

const Shower& Find(const char* code) {
    for (const Shower& shower : BuiltInShowers()) {
        if (shower.Code == code) {
            return shower;
        }
    }
    throw std::runtime_error(code);
}

// A trail from (x0, y0) to (x1, y1) on a date.
MeteorRecord Trail(int x0, int y0, int x1, int y1, int day = 12, int month = 8, int year = 2025) {
    return {x0, y0, x1, y1, day, month, year};
}

MeteorRow Row(int slot, const MeteorRecord& record, const Shower* match = nullptr,
              std::optional<double> miss = std::nullopt) {
    MeteorRow row;
    row.Slot = slot;
    row.Record = record;
    row.Match = match;
    row.Miss = miss;
    return row;
}

struct ExtensionCase {
    MeteorRecord Record;
    ChartPoint Towards;
    std::optional<ChartSegment> Expected;
};

TEST(BackwardExtension, RunsBackFromTheStartAlongTheTrail) {
    const ExtensionCase cases[] = {
        // Straight back to a point on the line.
        {Trail(10, 0, 20, 0), {0, 0}, ChartSegment{{10, 0}, {0, 0}}},
        // A point beside the line: as far back as it lies across, on the trail's own line.
        {Trail(10, 0, 20, 0), {0, 5}, ChartSegment{{10, 0}, {0, 0}}},
        {Trail(0, 0, 30, 40), {-30, -40}, ChartSegment{{0, 0}, {-30, -40}}},
        // Ahead of the start, or beside it: nothing behind.
        {Trail(10, 0, 20, 0), {30, 0}, std::nullopt},
        {Trail(10, 0, 20, 0), {10, 7}, std::nullopt},
        // No direction.
        {Trail(5, 5, 5, 5), {0, 0}, std::nullopt},
    };
    for (const ExtensionCase& c : cases) {
        const auto found = BackwardExtension(c.Record, c.Towards);
        ASSERT_EQ(found.has_value(), c.Expected.has_value()) << c.Towards.X << ", " << c.Towards.Y;
        if (found) {
            EXPECT_NEAR(found->From.X, c.Expected->From.X, 1e-9);
            EXPECT_NEAR(found->From.Y, c.Expected->From.Y, 1e-9);
            EXPECT_NEAR(found->To.X, c.Expected->To.X, 1e-9);
            EXPECT_NEAR(found->To.Y, c.Expected->To.Y, 1e-9);
        }
    }
}

TEST(SkyEllipseOutline, LiesAtItsRadiiOnTheSkyAsErfaMeasures) {
    const ChartCalibration calibration = SampleCalibration();
    const SkyPoint centre{48.2, 58.1};
    const auto measure = [&](ChartPoint pixel) {
        const SkyPoint sky = PixelToSky(calibration, SampleSize, pixel);
        const double a = centre.Ra * ERFA_DD2R;
        const double b = centre.Dec * ERFA_DD2R;
        return std::pair{eraSeps(a, b, sky.Ra * ERFA_DD2R, sky.Dec * ERFA_DD2R) / ERFA_DD2R,
                         eraAnp(eraPas(a, b, sky.Ra * ERFA_DD2R, sky.Dec * ERFA_DD2R)) / ERFA_DD2R};
    };
    const auto circle = SkyEllipseOutline(calibration, SampleSize, centre, 7.0, 7.0, 0.0, 36);
    ASSERT_EQ(circle.size(), 36U);
    for (const ChartPoint& p : circle) {
        EXPECT_NEAR(measure(p).first, 7.0, 1e-6);
    }
    // The first point lies along the major axis, at its position angle from north through east.
    const auto ellipse = SkyEllipseOutline(calibration, SampleSize, centre, 2.0, 1.0, 30.0, 4);
    ASSERT_EQ(ellipse.size(), 4U);
    EXPECT_NEAR(measure(ellipse[0]).first, 2.0, 1e-6);
    EXPECT_NEAR(measure(ellipse[0]).second, 30.0, 1e-4);
    EXPECT_NEAR(measure(ellipse[1]).first, 1.0, 1e-6);
    EXPECT_NEAR(measure(ellipse[1]).second, 120.0, 1e-4);
}

TEST(ActiveShowerMarks, ShowersOfTheDatesWithTheirRadiantsOnTheMiddleDay) {
    std::vector<MeteorRecord> records = SampleRecords();
    std::erase_if(records, [](const MeteorRecord& r) { return !Aug11To13(r); });
    ASSERT_GE(records.size(), 10U);
    const auto marks =
        ActiveShowerMarks(records, BuiltInShowers(), SampleCalibration(), SampleSize);
    const auto mark = [&](const char* code) -> const ShowerMark* {
        for (const ShowerMark& m : marks) {
            if (m.Source->Code == code) {
                return &m;
            }
        }
        return nullptr;
    };
    for (const char* active : {"PER", "SDA", "CAP", "KCG"}) {
        EXPECT_NE(mark(active), nullptr) << active;
    }
    for (const char* inactive : {"GEM", "LYR", "ORI", "AUR"}) {
        EXPECT_EQ(mark(inactive), nullptr) << inactive;
    }
    // 12 August, the middle day, is the Perseids' maximum: the table's radiant, within the day's
    // drift (the maximum falls late on the 12th), on the chart where the sample night puts it.
    const ShowerMark& perseids = *mark("PER");
    EXPECT_NEAR(SkySeparation(perseids.Radiant, Find("PER").Radiant), 0.0, 1.0);
    ASSERT_TRUE(perseids.Pixel.has_value());
    EXPECT_NEAR(perseids.Pixel->X, 288.0, 8.0);
    EXPECT_NEAR(perseids.Pixel->Y, 177.0, 8.0);
    EXPECT_GE(perseids.Diameter, 11.0);
    EXPECT_LE(perseids.Diameter, 17.0);
    EXPECT_TRUE(ActiveShowerMarks({}, BuiltInShowers(), SampleCalibration(), SampleSize).empty());
}

TEST(NightTable, CountsAndCsv) {
    const Shower& perseids = Find("PER");
    const Shower& aquariids = Find("SDA");
    std::vector<MeteorRow> rows = {
        Row(3, Trail(0, 0, 1, 1, 12, 8, 2025), &aquariids, 1.23456),
        Row(5, Trail(0, 0, 1, 1, 11, 8, 2025)),
        Row(9, Trail(0, 0, 1, 1, 2, 8, 2024), &perseids, 0.5),
        Row(10, Trail(0, 0, 1, 1, 13, 8, 2025), &perseids, 0.0004),
    };
    rows[0].P = 0.8;
    rows[1].P = 1.0;
    const auto counts = CountByShower(rows);
    ASSERT_EQ(counts.size(), 3U);
    EXPECT_EQ(counts[0].Source, &perseids);
    EXPECT_EQ(counts[0].Count, 2);
    EXPECT_EQ(counts[1].Source, &aquariids);
    EXPECT_EQ(counts[2].Source, nullptr);
    EXPECT_EQ(counts[2].Count, 1);
    {
        // The meteors of a radiant not on the list are counted as theirs, not as sporadic ones.
        std::vector<MeteorRow> unlisted = rows;
        unlisted.push_back(Row(11, Trail(0, 0, 1, 1, 13, 8, 2025)));
        unlisted.push_back(Row(12, Trail(0, 0, 1, 1, 13, 8, 2025)));
        unlisted[4].UnlistedRadiant = 2;
        unlisted[5].UnlistedRadiant = 2;
        const auto withUnlisted = CountByShower(unlisted);
        ASSERT_EQ(withUnlisted.size(), 4U);
        EXPECT_EQ(ShowerCountCode(withUnlisted[0]), "PER");
        EXPECT_EQ(ShowerCountCode(withUnlisted[1]), "R2");
        EXPECT_EQ(withUnlisted[1].Count, 2);
        EXPECT_EQ(ShowerCountCode(withUnlisted[2]), "SDA");
        EXPECT_EQ(ShowerCountCode(withUnlisted[3]), "SPO");
        EXPECT_EQ(withUnlisted[3].Count, 1);
    }

    EXPECT_EQ(MeteorCsv(rows, true),
              "slot,day,month,year,shower,miss,p\n"
              "3,12,8,2025,SDA,1.235,0.800\n"
              "5,11,8,2025,SPO,,1.000\n"
              "9,2,8,2024,PER,0.500,\n"
              "10,13,8,2025,PER,0.000,\n");
    // Without a calibration no shower can be told.
    rows = {Row(7, Trail(0, 0, 1, 1, 1, 1, 2025))};
    EXPECT_EQ(MeteorCsv(rows, false), "slot,day,month,year,shower,miss,p\n7,1,1,2025,,,\n");
    EXPECT_EQ(MeteorCsv({}, true), "slot,day,month,year,shower,miss,p\n");
}

TEST(TypedCalibration, ReadsPointsCommasAndSigns) {
    const ChartCalibration c = TypedCalibration({.CentreRa = " 40,5 ",
                                                 .CentreDec = "+50",
                                                 .Scale = "430.25",
                                                 .Rotation = "-3",
                                                 .SiteLatitude = "",
                                                 .EastLeft = false});
    EXPECT_EQ(c.Centre.Ra, 40.5);
    EXPECT_EQ(c.Centre.Dec, 50.0);
    EXPECT_EQ(c.Scale, 430.25);
    EXPECT_EQ(c.Rotation, -3.0);
    EXPECT_FALSE(c.EastLeft);
    EXPECT_FALSE(c.CentrePixel.has_value());
    EXPECT_FALSE(c.Site.has_value());
    const ChartCalibration sited = TypedCalibration({.CentreRa = "40",
                                                     .CentreDec = "50",
                                                     .Scale = "430",
                                                     .Rotation = "0",
                                                     .SiteLatitude = " 45,5 ",
                                                     .EastLeft = true});
    ASSERT_TRUE(sited.Site.has_value());
    EXPECT_EQ(sited.Site->Latitude, 45.5);
    EXPECT_THROW(TypedCalibration({.CentreRa = "40",
                                   .CentreDec = "50",
                                   .Scale = "430",
                                   .Rotation = "0",
                                   .SiteLatitude = "91",
                                   .EastLeft = true}),
                 CalibrationError);
    EXPECT_EQ(TypedPlotError("0,7"), 0.7);
    EXPECT_THROW(TypedPlotError("0"), CalibrationError);
    EXPECT_THROW(TypedSkyPoint("10", "90.5"), CalibrationError);
    EXPECT_THROW(TypedPixel("641", "10", SampleSize), CalibrationError);
    EXPECT_NO_THROW(TypedPixel("640", "480", SampleSize));
}

class AnalysisSessionTest : public support::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        chart = Folder() / "chart.bmp";
    }

    std::filesystem::path chart;
    AnalysisSession session;
    std::vector<MeteorRecord> records = SampleRecords();
};

TEST_F(AnalysisSessionTest, KeepsTheSlotsOfTheTrailsInRange) {
    WriteCalibration(CalibrationPathFor(chart), SampleCalibration());
    session.SetChart(chart, SampleSize);
    ASSERT_TRUE(session.Calibration().has_value());
    session.SetTrails(support::Numbered(records, Aug11To13));
    const AnalysisResult& result = session.Recompute();
    ASSERT_TRUE(result.Calibrated);
    ASSERT_TRUE(result.Radiant.has_value()) << result.Problem;
    for (const MeteorRow& row : result.Rows) {
        EXPECT_EQ(row.Record, records.at(static_cast<std::size_t>(row.Slot - 1)));
        EXPECT_TRUE(Aug11To13(row.Record));
        ASSERT_TRUE(row.Length.has_value());
        EXPECT_GT(*row.Length, 0.0);
        EXPECT_EQ(row.Miss.has_value(), row.Match != nullptr);
    }
    const auto inRange = std::count_if(records.begin(), records.end(), Aug11To13);
    EXPECT_EQ(static_cast<long>(result.Rows.size()) + result.ZeroLength, inRange);
    EXPECT_FALSE(result.ErrorOutline.empty());
    EXPECT_FALSE(result.ActiveShowers.empty());
}

TEST_F(AnalysisSessionTest, LaterRecomputationsMatchAFreshSession) {
    WriteCalibration(CalibrationPathFor(chart), SampleCalibration());
    session.SetChart(chart, SampleSize);
    session.SetTrails(support::Numbered(records, Aug11To13));
    session.Recompute();
    // What the first recomputation worked out must not outlive a new calibration, a changed
    // record or a wider range.
    ChartCalibration turned = SampleCalibration();
    turned.Rotation = 10.0;
    session.ApplyCalibration(turned);
    const auto all = [](const MeteorRecord&) { return true; };
    session.SetTrails(support::Numbered(records, all));
    session.Recompute();
    const auto firstInRange = std::find_if(records.begin(), records.end(), Aug11To13);
    ASSERT_NE(firstInRange, records.end());
    firstInRange->EndX += 15;
    session.SetTrails(support::Numbered(records, all));
    const AnalysisResult& later = session.Recompute();

    AnalysisSession fresh;
    fresh.SetChart(chart, SampleSize);
    fresh.SetTrails(support::Numbered(records, all));
    const AnalysisResult& expected = fresh.Recompute();
    ASSERT_TRUE(later.Radiant.has_value() && expected.Radiant.has_value());
    EXPECT_EQ(later.Radiant->Sky, expected.Radiant->Sky);
    ASSERT_EQ(later.Rows.size(), expected.Rows.size());
    for (std::size_t i = 0; i < later.Rows.size(); ++i) {
        EXPECT_EQ(later.Rows[i].Slot, expected.Rows[i].Slot);
        EXPECT_EQ(later.Rows[i].Match, expected.Rows[i].Match) << later.Rows[i].Slot;
        EXPECT_EQ(later.Rows[i].Miss, expected.Rows[i].Miss) << later.Rows[i].Slot;
        EXPECT_EQ(later.Rows[i].Length, expected.Rows[i].Length) << later.Rows[i].Slot;
    }
}

TEST_F(AnalysisSessionTest, AFirstAnswerAfterAStepStandsWhereTheWholeOneDoes) {
    WriteCalibration(CalibrationPathFor(chart), SampleCalibration());
    session.SetChart(chart, SampleSize);
    session.SetTrails(support::Numbered(records, Aug11To13));
    // Nothing to judge a first answer by before a whole one.
    EXPECT_FALSE(RunFirstAnswer(session.Job()).has_value());
    session.Recompute();
    // A day's step: 12-14 August.
    session.SetTrails(support::Numbered(
        records, [](const MeteorRecord& r) { return r.Month == 8 && r.Day >= 12 && r.Day <= 14; }));
    const AnalysisJob job = session.Job();
    const std::optional<AnalysisResult> first = RunFirstAnswer(job);
    const AnalysisResult whole = RunAnalysis(job);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->FirstAnswer);
    EXPECT_FALSE(whole.FirstAnswer);
    ASSERT_TRUE(first->HasFoundRadiant() && whole.HasFoundRadiant());
    // The same fit from the same peak, the Perseids, named so; its error still to come. A first
    // answer's fit stops within a fifth of an arcsecond, far below any error it could state.
    EXPECT_LT(SkySeparation(first->Radiant->Sky, whole.Radiant->Sky), 1.0 / 3600.0);
    ASSERT_NE(first->Radiants.front().Match, nullptr);
    EXPECT_EQ(first->Radiants.front().Match->Code, "PER");
    EXPECT_EQ(first->Radiants.front().Match, whole.Radiants.front().Match);
    EXPECT_EQ(first->Radiant->Error.Major, 0.0);
    EXPECT_TRUE(first->ErrorOutline.empty());
    EXPECT_FALSE(whole.ErrorOutline.empty());
    // Each meteor's shower as the whole answer gives it.
    ASSERT_EQ(first->Rows.size(), whole.Rows.size());
    for (std::size_t i = 0; i < whole.Rows.size(); ++i) {
        EXPECT_EQ(first->Rows[i].Match, whole.Rows[i].Match) << whole.Rows[i].Slot;
    }
}

TEST_F(AnalysisSessionTest, WithoutACalibrationOnlyTheConvergencePixel) {
    session.SetChart(chart, SampleSize);
    EXPECT_FALSE(session.Calibration().has_value());
    session.SetTrails(support::Numbered(records, Aug11To13));
    const AnalysisResult& result = session.Recompute();
    EXPECT_FALSE(result.Calibrated);
    ASSERT_TRUE(result.Radiant.has_value()) << result.Problem;
    EXPECT_NEAR(result.RadiantPixel.X, 288.0, 6.0);
    EXPECT_NEAR(result.RadiantPixel.Y, 177.0, 6.0);
    EXPECT_TRUE(result.ActiveShowers.empty());
    for (const MeteorRow& row : result.Rows) {
        EXPECT_EQ(row.Match, nullptr);
        EXPECT_FALSE(row.Length.has_value());
    }
}

TEST_F(AnalysisSessionTest, TooFewTrailsStillListsThem) {
    session.SetChart(chart, SampleSize);
    const std::vector<MeteorRecord> night = {Trail(100, 100, 150, 120), Trail(200, 200, 200, 200)};
    session.SetTrails(support::Numbered(night, [](const MeteorRecord&) { return true; }));
    const AnalysisResult& result = session.Recompute();
    EXPECT_FALSE(result.Radiant.has_value());
    EXPECT_FALSE(result.Problem.empty());
    ASSERT_EQ(result.Rows.size(), 1U);
    EXPECT_EQ(result.Rows[0].Slot, 1);
    EXPECT_EQ(result.ZeroLength, 1);

    session.SetTrails(support::Numbered(night, [](const MeteorRecord&) { return false; }));
    EXPECT_EQ(session.Recompute().Problem, "В выбранном диапазоне дат нет следов.");
    EXPECT_TRUE(session.Result().Rows.empty());
}

// A job made for one night and finished after the next was set is never taken as the next
// night's answer; the night's own is.
TEST_F(AnalysisSessionTest, AResultOfANightGoneIsRefused) {
    session.SetChart(chart, SampleSize);
    const std::vector<MeteorRecord> night = {Trail(100, 100, 150, 120), Trail(300, 200, 340, 260),
                                             Trail(500, 100, 520, 160)};
    session.SetTrails(support::Numbered(night, [](const MeteorRecord&) { return true; }));
    const AnalysisJob first = session.Job();
    EXPECT_TRUE(session.TakeResult(RunAnalysis(first)));
    EXPECT_TRUE(session.HasResult());

    const AnalysisJob late = session.Job();
    session.SetChart(chart, SampleSize);
    EXPECT_FALSE(session.HasResult());
    EXPECT_TRUE(session.Result().Rows.empty());
    EXPECT_FALSE(session.TakeResult(RunAnalysis(late)));
    EXPECT_FALSE(session.HasResult());

    session.ForgetResult();
    const AnalysisJob own = session.Job();
    EXPECT_TRUE(session.TakeResult(RunAnalysis(own)));
    EXPECT_EQ(session.Result().Rows.size(), 3U);
}

TEST_F(AnalysisSessionTest, AMalformedCalibrationLeavesTheChartUncalibrated) {
    std::ofstream(CalibrationPathFor(chart)) << "centre 40\n";
    EXPECT_THROW(session.SetChart(chart, SampleSize), CalibrationError);
    EXPECT_TRUE(session.HasChart());
    EXPECT_FALSE(session.Calibration().has_value());
}

}  // namespace
}  // namespace trailvane
