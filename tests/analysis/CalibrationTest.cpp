// SPDX-License-Identifier: GPL-3.0-or-later
// Chart calibration against ERFA's own projection, star fits against a known calibration, the
// calibration file, and chart sizes against Qt's BMP reader.

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <QImageReader>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "SyntheticNight.h"
#include "base/AnalysisErrors.h"
#include "base/Files.h"
#include "sky/BmpSize.h"
#include "sky/Calibration.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

using support::Separation;
using support::TempFolderTest;
using support::WriteBytes;

// Checks the chart projection in both directions against ERFA, the star fit against calibrations
// it should recover, the calibration file through a write and a read, and the BMP size reader
// against Qt. Sample() supplies the calibration that the projection, fit and file tests start
// from; Stars() turns such a calibration into star matches, from which FitCalibration must find it
// again. The odd sides here put the middle pixel at the whole position (320, 240), which the
// hand-written formulas below rely on.
const ChartSize SampleSize{641, 481};

// Scale is pixels per unit of the tangent plane, that is per radian near the centre: 430 makes
// about 7.5 pixels a degree there. Rotation, mirroring and tangent pixel keep the struct's
// defaults, which the tests below take to be north up, east left and the middle of the chart.
ChartCalibration Sample() {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    return calibration;
}

TEST(Projection, AgreesWithErfaBothWays) {
    // The sample chart: east to the left, north up, tangent point at the middle pixel (320, 240).
    // Standard coordinates from pixels by hand, the sky from ERFA, and back.
    const ChartCalibration calibration = Sample();
    for (int y = 0; y <= 480; y += 40) {
        for (int x = 0; x <= 640; x += 40) {
            // Right ascension grows to the left and pixel rows count downwards, so both offsets
            // change sign: pixel (0, 0) gives xi = 320/430 = 0.744 and eta = 240/430 = 0.558.
            const double xi = -(x - 320.0) / 430.0;
            const double eta = (240.0 - y) / 430.0;
            double ra = 0.0;
            double dec = 0.0;
            eraTpsts(xi, eta, 40.0 * ERFA_DD2R, 50.0 * ERFA_DD2R, &ra, &dec);
            const SkyPoint sky = PixelToSky(calibration, SampleSize, {double(x), double(y)});
            // eraAnp brings the angle into 0 to 2π, so PixelToSky has to wrap as well: the top
            // right corner lies about 74° below the centre's right ascension and must come out
            // near 326°, not -34°.
            EXPECT_NEAR(sky.Ra, eraAnp(ra) / ERFA_DD2R, 1e-9);
            EXPECT_NEAR(sky.Dec, dec / ERFA_DD2R, 1e-9);

            double xiBack = 0.0;
            double etaBack = 0.0;
            ASSERT_EQ(eraTpxes(ra, dec, 40.0 * ERFA_DD2R, 50.0 * ERFA_DD2R, &xiBack, &etaBack), 0);
            const auto pixel = SkyToPixel(calibration, SampleSize, sky);
            ASSERT_TRUE(pixel.has_value());
            EXPECT_NEAR(pixel->X, 320.0 - 430.0 * xiBack, 1e-9);
            EXPECT_NEAR(pixel->Y, 240.0 - 430.0 * etaBack, 1e-9);
            EXPECT_NEAR(pixel->X, x, 1e-9);
            EXPECT_NEAR(pixel->Y, y, 1e-9);
        }
    }
    // The Perseid radiant of the sample night lies where its notes put it.
    const auto radiant = SkyToPixel(calibration, SampleSize, {48.2, 58.1});
    ASSERT_TRUE(radiant.has_value());
    EXPECT_NEAR(radiant->X, 288.0, 1.0);
    EXPECT_NEAR(radiant->Y, 177.0, 1.0);
    // The far hemisphere has no place on the plane.
    EXPECT_FALSE(SkyToPixel(calibration, SampleSize, {220.0, -50.0}).has_value());
}

TEST(Projection, TurnsAndMirrorsAsDescribed) {
    // North turned 90° towards the left: a star due north of the centre appears to its left.
    ChartCalibration turned = Sample();
    turned.Rotation = 90.0;
    const auto north = SkyToPixel(turned, SampleSize, {40.0, 60.0});
    ASSERT_TRUE(north.has_value());
    // Ten degrees from the centre is tan 10° × 430 = 75.8 pixels, which puts the star near X =
    // 244, just beyond this bound.
    EXPECT_LT(north->X, 320.0 - 70.0);
    EXPECT_NEAR(north->Y, 240.0, 1e-9);
    // Mirrored: east to the right.
    ChartCalibration mirrored = Sample();
    mirrored.EastLeft = false;
    const auto east = SkyToPixel(mirrored, SampleSize, {50.0, 50.0});
    ASSERT_TRUE(east.has_value());
    // At declination 50 ten degrees of right ascension shrink to about 48 pixels, so X is near
    // 368.
    EXPECT_GT(east->X, 320.0 + 40.0);
    // A chosen tangent pixel instead of the middle, and both ways round for a turned, mirrored
    // chart.
    ChartCalibration odd = Sample();
    odd.Rotation = -33.0;
    odd.EastLeft = false;
    odd.CentrePixel = ChartPoint{100.5, 400.25};
    for (const ChartPoint pixel : {ChartPoint{0, 0}, ChartPoint{640, 13}, ChartPoint{321, 480}}) {
        const auto back = SkyToPixel(odd, SampleSize, PixelToSky(odd, SampleSize, pixel));
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->X, pixel.X, 1e-9);
        EXPECT_NEAR(back->Y, pixel.Y, 1e-9);
    }
    EXPECT_NEAR(PixelToSky(odd, SampleSize, {100.5, 400.25}).Dec, 50.0, 1e-12);
}

std::vector<StarMatch> Stars(const ChartCalibration& truth, int count, bool wholePixels,
                             unsigned seed) {
    // A seed repeats the same stars with the same standard library only: the standard leaves the
    // distribution's algorithm open, so another library may place them elsewhere and the
    // tolerances must hold there too.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> across(20.0, 620.0);
    std::uniform_real_distribution<double> down(20.0, 460.0);
    std::vector<StarMatch> stars;
    for (int i = 0; i < count; ++i) {
        ChartPoint pixel{across(random), down(random)};
        const SkyPoint sky = PixelToSky(truth, SampleSize, pixel);
        if (wholePixels) {
            // Rounded after the sky position was worked out, so that position stays exact and the
            // pixel is off by up to half a pixel each way. Rounding before would make the pair
            // agree exactly and leave the fit no error to cope with.
            pixel = {std::round(pixel.X), std::round(pixel.Y)};
        }
        stars.push_back({pixel, sky});
    }
    return stars;
}

TEST(CalibrationFit, RecoversATypedCalibrationFromThreeAndSixStars) {
    struct Case {
        double Rotation;
        bool EastLeft;
        int Stars;
        bool WholePixels;
        double Tolerance;  // degrees for centre and rotation, fraction for scale
    };
    // Exact pixels must give the calibration back almost to rounding error. Whole pixels get a
    // looser bound, wider for three stars than for six, which have more points to share the error.
    const std::vector<Case> cases{
        {0.0, true, 3, false, 1e-8},    {0.0, true, 6, false, 1e-8}, {17.0, false, 3, false, 1e-8},
        {-140.0, true, 6, false, 1e-8}, {0.0, true, 3, true, 0.15},  {25.0, true, 6, true, 0.1},
    };
    for (const Case& c : cases) {
        ChartCalibration truth = Sample();
        truth.Rotation = c.Rotation;
        truth.EastLeft = c.EastLeft;
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const auto stars = Stars(truth, c.Stars, c.WholePixels, seed);
            const CalibrationFit fit = FitCalibration(stars, SampleSize);
            SCOPED_TRACE(::testing::Message()
                         << c.Stars << " stars, rotation " << c.Rotation << ", seed " << seed);
            EXPECT_LT(Separation(fit.Calibration.Centre, truth.Centre), c.Tolerance);
            EXPECT_NEAR(fit.Calibration.Scale / truth.Scale, 1.0, c.Tolerance / 20.0);
            // remainder folds the difference into -180 to 180°, so a fitted 220° counts as equal
            // to -140°.
            EXPECT_NEAR(std::remainder(fit.Calibration.Rotation - truth.Rotation, 360.0), 0.0,
                        c.Tolerance * 2.0);
            EXPECT_EQ(fit.Calibration.EastLeft, truth.EastLeft);
            // Rounding moves a star by at most √(0.5² + 0.5²) = 0.71 pixels, so 0.8 leaves a
            // little room.
            EXPECT_LE(fit.RmsResidual, c.WholePixels ? 0.8 : 1e-6);
            EXPECT_GE(fit.MaxResidual, fit.RmsResidual);
        }
    }
}

TEST(CalibrationFit, RefusesTooFewBadlyPlacedOrMisidentifiedStars) {
    const ChartCalibration truth = Sample();
    auto stars = Stars(truth, 6, true, 9);
    struct Case {
        const char* Name;
        std::vector<StarMatch> Stars;
        const char* Message;
    };
    auto wrong = stars;
    wrong[2].Pixel.X += 25.0;
    auto onALine = stars;
    for (std::size_t i = 0; i < onALine.size(); ++i) {
        // Six points from (100, 100) to (350, 250), with sky positions taken from these very
        // pixels. Pixels and sky agree, so only the layout can be the reason for the refusal.
        onALine[i].Pixel = {100.0 + 50.0 * i, 100.0 + 30.0 * i};
        onALine[i].Sky = PixelToSky(truth, SampleSize, onALine[i].Pixel);
    }
    auto together = stars;
    for (StarMatch& star : together) {
        star.Pixel = stars[0].Pixel;
    }
    const std::vector<Case> cases{
        {"two stars", {stars[0], stars[1]}, "хотя бы три звезды"},
        {"one misidentified star", wrong, "Калибровка отклонена"},
        {"stars on a line", onALine, "на одной прямой"},
        {"stars at one pixel", together, "слишком близко"},
    };
    for (const Case& c : cases) {
        try {
            FitCalibration(c.Stars, SampleSize);
            ADD_FAILURE() << c.Name;
        } catch (const CalibrationError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos)
                << c.Name << ": " << error.what();
        }
    }
}

class CalibrationFile : public TempFolderTest {};

TEST_F(CalibrationFile, KeepsEveryValueThroughWritingAndReading) {
    ChartCalibration calibration = Sample();
    // Compared below with EXPECT_EQ, so the file has to hold enough digits to bring back the same
    // double; six digits, a stream's default, would turn this into 359.123.
    calibration.Centre = {359.123456789012, -12.5};
    calibration.Rotation = -3.25;
    calibration.CentrePixel = ChartPoint{300.5, 200.0};
    calibration.EastLeft = false;
    const auto chart = Folder() / "night chart.bmp";
    const auto file = CalibrationPathFor(chart);
    EXPECT_EQ(file, Folder() / "night chart.cal");
    WriteCalibration(file, calibration);
    const ChartCalibration back = ReadCalibration(file);
    EXPECT_EQ(back.Centre.Ra, calibration.Centre.Ra);
    EXPECT_EQ(back.Centre.Dec, calibration.Centre.Dec);
    EXPECT_EQ(back.Scale, calibration.Scale);
    EXPECT_EQ(back.Rotation, calibration.Rotation);
    ASSERT_TRUE(back.CentrePixel.has_value());
    EXPECT_EQ(back.CentrePixel->X, 300.5);
    EXPECT_EQ(back.CentrePixel->Y, 200.0);
    EXPECT_FALSE(back.EastLeft);
    // Nothing but the calibration file is left beside the chart.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()),
                            std::filesystem::directory_iterator()),
              1);

    // The shortest file: centre and scale; the rest takes its defaults.
    WriteBytes(file, "# sample chart\ncentre 40 +50\r\nscale 430  # px\n");
    // The text above also mixes line endings and has a plus sign, a comment line and a comment
    // after a value; none of these may disturb the reading.
    const ChartCalibration least = ReadCalibration(file);
    EXPECT_EQ(least.Centre.Dec, 50.0);
    EXPECT_EQ(least.Rotation, 0.0);
    EXPECT_FALSE(least.CentrePixel.has_value());
    EXPECT_TRUE(least.EastLeft);
}

TEST_F(CalibrationFile, RefusesWhatItCannotReadNamingTheLine) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    // A comma does not separate numbers here, so "40,50" fails to supply the two that are needed.
    // "4з0" holds a Cyrillic letter that looks like a 3: the word must be refused as a whole, not
    // read as 4. That the centre or the scale is missing can be known only at the end of the file,
    // so those rows expect no line number.
    const std::vector<Case> cases{
        {"centre 40 50\nscale 430\nzoom 2\n", "строка 3: неизвестный параметр «zoom»"},
        {"centre 40,50\nscale 430\n", "строка 1: после «centre» нужно два числа."},
        {"centre 40 50\nscale\n", "строка 2: после «scale» нужно одно число."},
        {"centre 40 50\nscale 4з0\n", "строка 2: «4з0» не является числом"},
        {"centre 40 50\nscale -430\n", "масштаб должен быть больше нуля"},
        {"centre 40 95\nscale 430\n", "склонение центра"},
        {"centre 40 50\nscale 430\neast up\n", "«left» или «right»"},
        {"scale 430\n", "не указаны центр карты"},
        {"centre 40 50\n", "не указаны масштаб"},
    };
    const auto file = Folder() / "chart.cal";
    for (const Case& c : cases) {
        WriteBytes(file, c.Text);
        try {
            ReadCalibration(file);
            ADD_FAILURE() << c.Text;
        } catch (const CalibrationError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
    // A path that cannot be read as a file, a folder included, raises FileError; CalibrationError
    // is kept for text that is wrong.
    EXPECT_THROW(ReadCalibration(Folder() / "missing.cal"), FileError);
    EXPECT_THROW(ReadCalibration(Folder()), FileError);
}

class ChartSizeTest : public TempFolderTest {};

TEST_F(ChartSizeTest, AgreesWithQtOnEveryGoodBmpAndRefusesOtherFiles) {
    const std::filesystem::path suite = std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "bmpsuite";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite / "g")) {
        QImageReader reader(QString::fromStdString(PathText(entry.path())), "bmp");
        // Qt decodes the whole picture here; if it failed, the size would be 0 × 0 and the
        // comparison would show it.
        const QSize expected = reader.read().size();
        const ChartSize size = ReadBmpSize(entry.path());
        EXPECT_EQ(size.Width, expected.width()) << entry.path();
        EXPECT_EQ(size.Height, expected.height()) << entry.path();
        ++compared;
    }
    // Keeps the test from passing with hardly a comparison made when the folder is nearly empty.
    EXPECT_GT(compared, 20);
    // Broken files either give a size or a clear refusal, nothing else.
    for (const auto& entry : std::filesystem::directory_iterator(suite / "b")) {
        try {
            const ChartSize size = ReadBmpSize(entry.path());
            EXPECT_GT(size.Width, 0);
            EXPECT_GT(size.Height, 0);
        } catch (const PictureError&) {
        }
    }
    const ChartSize sample =
        ReadBmpSize(std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "sky" / "perseids-chart.bmp");
    EXPECT_EQ(sample.Width, 641);
    EXPECT_EQ(sample.Height, 481);

    WriteBytes(Folder() / "chart.bmp", "Trailvane file\r\n1\r\n");
    try {
        ReadBmpSize(Folder() / "chart.bmp");
        ADD_FAILURE() << "a data file read as a chart";
    } catch (const PictureError& error) {
        EXPECT_NE(std::string(error.what()).find("это не рисунок BMP"), std::string::npos);
    }
    WriteBytes(Folder() / "short.bmp", "BM\x10");
    EXPECT_THROW(ReadBmpSize(Folder() / "short.bmp"), PictureError);
    EXPECT_THROW(ReadBmpSize(Folder() / "missing.bmp"), FileError);
}

// Little-endian bytes of a value, for hand-made headers.
std::string Le(std::uint32_t value, int bytes) {
    // The lowest byte goes first: 300 = 0x012C in two bytes is 2C 01. The count may be at most 4,
    // as shifting a 32-bit value by 32 is undefined.
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// The chart's size was once read by three header readers that disagreed on the first OS/2 header's
// sides (unsigned there, signed in the picture reader) and on information headers of sizes BMP does
// not define (32-bit sides there, the OS/2 layout in the picture reader). Qt's reader is the
// answer.
TEST_F(ChartSizeTest, AgreesWithQtWhereTheOldHeaderReadersDiffered) {
    struct Case {
        const char* Name;
        std::string Info;  // the information header, from its size on
    };
    // Rows enough for every declared size here but the one Qt refuses.
    const std::string pixels(300 * 200 * 4, '\0');
    // The 12-byte header has 16-bit sides: 40000 read as signed would be -25536, and 0xFFFE is
    // 65534 unsigned but -2 signed, which means two rows stored top down. The zeros at the end of
    // some headers fill them to the size they declare, such as 16 + 40 = 56.
    const std::vector<Case> cases{
        {"os2-wide", Le(12, 4) + Le(40000, 2) + Le(2, 2) + Le(1, 2) + Le(24, 2)},
        {"os2-tall-top-down", Le(12, 4) + Le(3, 2) + Le(0xFFFE, 2) + Le(1, 2) + Le(24, 2)},
        {"os2-small", Le(12, 4) + Le(300, 2) + Le(200, 2) + Le(1, 2) + Le(24, 2)},
        {"info-56",
         Le(56, 4) + Le(300, 4) + Le(200, 4) + Le(1, 2) + Le(24, 2) + std::string(40, '\0')},
        {"info-16", Le(16, 4) + Le(300, 4) + Le(200, 4) + Le(1, 2) + Le(24, 2)},
        {"info-40-top-down", Le(40, 4) + Le(300, 4) + Le(static_cast<std::uint32_t>(-200), 4) +
                                 Le(1, 2) + Le(24, 2) + std::string(24, '\0')},
    };
    for (const Case& c : cases) {
        // The pixels follow the 14-byte file header and the information header, so a 12-byte
        // header puts them at byte 26.
        const std::string offset = Le(static_cast<std::uint32_t>(14 + c.Info.size()), 4);
        const std::string body = c.Info + pixels;
        const std::filesystem::path file = Folder() / (std::string(c.Name) + ".bmp");
        WriteBytes(file, "BM" + Le(static_cast<std::uint32_t>(14 + body.size()), 4) +
                             std::string(4, '\0') + offset + body);
        const QSize expected =
            QImageReader(QString::fromStdString(PathText(file)), "bmp").read().size();
        // A picture Qt refused has an empty size; the reader must then refuse too instead of
        // giving the declared sides.
        if (!expected.isEmpty()) {
            const ChartSize size = ReadBmpSize(file);
            EXPECT_EQ(size.Width, expected.width()) << c.Name;
            EXPECT_EQ(size.Height, expected.height()) << c.Name;
        } else {
            EXPECT_THROW(ReadBmpSize(file), PictureError) << c.Name;
        }
    }
}

}  // namespace
}  // namespace trailvane
