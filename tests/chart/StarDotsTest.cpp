// SPDX-License-Identifier: GPL-3.0-or-later
// Star dots found in pictures against where they were drawn, and calibrations refined over them
// against the calibration a chart was drawn with: dots painted by Qt at known places among lines
// and letters, and the sample Perseid chart with its published calibration.

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analysis/AnalysisSession.h"
#include "base/AnalysisErrors.h"
#include "base/Files.h"
#include "sky/StarCatalogue.h"
#include "sky/StarDots.h"
#include "sky/StarRefinement.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

const std::filesystem::path Sky = std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "sky";

// One luminance byte a pixel, by Qt's own conversion to grey.
std::vector<std::uint8_t> Luminance(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        bytes.insert(bytes.end(), row, row + grey.width());
    }
    return bytes;
}

std::vector<StarDot> Dots(const QImage& picture) {
    return FindStarDots(picture.width(), picture.height(), Luminance(picture));
}

// The place reached from `from` going `distance` degrees along position angle `angle` (degrees
// from north through east).
SkyPoint Offset(SkyPoint from, double angle, double distance) {
    double ra = 0.0;
    double dec = 0.0;
    eraTpsts(std::sin(angle * ERFA_DD2R) * std::tan(distance * ERFA_DD2R),
             std::cos(angle * ERFA_DD2R) * std::tan(distance * ERFA_DD2R), from.Ra * ERFA_DD2R,
             from.Dec * ERFA_DD2R, &ra, &dec);
    return {eraAnp(ra) / ERFA_DD2R, dec / ERFA_DD2R};
}

// The sample chart's calibration as its README and truth file give it: centre RA 40°, Dec +50°,
// 430 pixels per tangent unit, north up, east left. Its tangent point lies at pixel (320.5, 240.5)
// where pixel (0, 0) is the centre of the top-left pixel: that is where the truth file's peak
// radiant (RA 48.2°, Dec +58.1°) rounds to its stated pixel (288, 177); the chart's middle
// (320, 240) would give (287, 177).
ChartCalibration SampleTruth() {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    calibration.Rotation = 0.0;
    calibration.CentrePixel = ChartPoint{320.5, 240.5};
    calibration.EastLeft = true;
    return calibration;
}

// A calibration off from the truth by the amounts a rough fit from three typed stars may be.
struct RoughError {
    double CentreAngle;  // which way the centre is off, degrees from north
    double CentreOff;    // degrees
    double ScaleFactor;
    double Turn;  // degrees
};

constexpr RoughError RoughErrors[] = {
    {0.0, 2.0, 1.03, 2.0},
    {90.0, 2.0, 0.97, -2.0},
    {200.0, 2.0, 1.03, -2.0},
    {300.0, 2.0, 0.97, 2.0},
};

ChartCalibration Roughened(const ChartCalibration& truth, const RoughError& error) {
    ChartCalibration rough = truth;
    rough.Centre = Offset(truth.Centre, error.CentreAngle, error.CentreOff);
    rough.Scale *= error.ScaleFactor;
    rough.Rotation += error.Turn;
    return rough;
}

// The farthest apart that two calibrations put one place of the sky on a chart, over a grid of
// the chart's pixels.
double Disagreement(const ChartCalibration& a, const ChartCalibration& b, const ChartSize& size) {
    double farthest = 0.0;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const ChartPoint pixel{(size.Width - 1) * i / 10.0, (size.Height - 1) * j / 10.0};
            const auto back = SkyToPixel(b, size, PixelToSky(a, size, pixel));
            farthest = std::max(farthest,
                                back ? std::hypot(back->X - pixel.X, back->Y - pixel.Y) : INFINITY);
        }
    }
    return farthest;
}

// The root mean square of how far apart two calibrations put the catalogue's stars to magnitude 6
// on a chart.
double StarDisagreement(const ChartCalibration& a, const ChartCalibration& b,
                        const ChartSize& size) {
    double sum = 0.0;
    const std::vector<ChartStar> stars = BrightStars().OnChart(a, size, 6.0);
    for (const ChartStar& star : stars) {
        const auto other = SkyToPixel(b, size, star.Entry->Sky);
        sum += other ? std::pow(other->X - star.Pixel.X, 2) + std::pow(other->Y - star.Pixel.Y, 2)
                     : INFINITY;
    }
    return std::sqrt(sum / static_cast<double>(stars.size()));
}

TEST(StarDots, FindsPaintedDotsAtTheirCentresAmongLinesAndLetters) {
#ifdef _WIN32
    // Under Windows, the made charts (MadeChart.WritesACalibratedChartWhoseStarsLandOnTheirDots)
    // still show that labels give no dots.
    GTEST_SKIP() << "Windows draws these letters with its own glyphs, and each label's last "
                    "letter leaves a lone pixel that is read as a one-pixel dot";
#endif
    // Discs of several sizes at places off the pixel grid, painted with Qt's antialiasing over
    // grid lines, with letters and a thick line beside them; light on dark and dark on light.
    struct Painted {
        double X, Y, Radius;
    };
    std::vector<Painted> painted;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int i = 0; i < 60; ++i) {
        painted.push_back({30.0 + (i % 10) * 57.0 + fraction(random),
                           30.0 + (i / 10) * 61.0 + fraction(random), 1.2 + 0.1 * (i % 40)});
    }
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "light on dark" : "dark on light");
        QImage picture(620, 400, QImage::Format_RGB32);
        const QColor ground = dark ? QColor(8, 12, 28) : QColor(Qt::white);
        const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor grid = dark ? QColor(30, 40, 70) : QColor(200, 200, 215);
        picture.fill(ground);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(grid, 1.0));
        for (int x = 10; x < 620; x += 45) {
            painter.drawLine(QPointF(x + 0.3, 0), QPointF(x - 20.7, 400));
        }
        painter.setPen(QPen(ink, 1.5));
        painter.drawLine(QPointF(5, 380), QPointF(600, 350));
        QFont font;
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        for (const Painted& dot : painted) {
            painter.drawEllipse(QPointF(dot.X, dot.Y), dot.Radius, dot.Radius);
        }
        painter.setPen(ink);
        for (std::size_t i = 0; i < painted.size(); i += 3) {
            painter.drawText(QPointF(painted[i].X + painted[i].Radius + 6, painted[i].Y + 4),
                             QStringLiteral("α Per"));
        }
        painter.end();

        const std::vector<StarDot> dots = Dots(picture);
        std::vector<ChartPoint> unmatched;
        for (const StarDot& dot : dots) {
            unmatched.push_back(dot.Centre);
        }
        for (const Painted& dot : painted) {
            // Qt's ellipse centred at (x, y) covers pixel (i, j) by the square from i to i + 1.
            const ChartPoint centre{dot.X - 0.5, dot.Y - 0.5};
            const StarDot* found = NearestStarDot(dots, centre, 3.0);
            ASSERT_NE(found, nullptr) << dot.X << " " << dot.Y;
            EXPECT_NEAR(found->Centre.X, centre.X, 0.1) << dot.Radius;
            EXPECT_NEAR(found->Centre.Y, centre.Y, 0.1) << dot.Radius;
            std::erase(unmatched, found->Centre);
        }
        // Letters and lines give no dots, except the odd round bit of a letter.
        EXPECT_LE(unmatched.size(), 4U);
        // Brightest first: the largest disc leads.
        ASSERT_FALSE(dots.empty());
        EXPECT_GT(dots.front().Pixels, 30);
    }
}

TEST(StarDots, FindsNoneWhereThePictureHasNoDots) {
    const int width = 300;
    const int height = 200;
    std::vector<std::uint8_t> flat(static_cast<std::size_t>(width * height), 90);
    EXPECT_TRUE(FindStarDots(width, height, flat).empty());
    // A smooth photograph-like gradient, and one of grid lines only.
    std::vector<std::uint8_t> gradient(flat.size());
    std::vector<std::uint8_t> lines(flat.size(), 250);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y * width + x);
            gradient[at] = static_cast<std::uint8_t>((x + y) * 255 / (width + height));
            if (x % 25 == 0 || y % 30 == 0 || std::abs(x - 2 * y) < 2) {
                lines[at] = 0;
            }
        }
    }
    EXPECT_TRUE(FindStarDots(width, height, gradient).empty());
    EXPECT_TRUE(FindStarDots(width, height, lines).empty());
    // A real night's chart that shows only its grid.
    const QImage gridOnly(
        QString::fromStdString(PathText(Sky.parent_path() / "real" / "real-gmn-perseids-2021" /
                                        "real-gmn-perseids-2021-chart.bmp")));
    ASSERT_FALSE(gridOnly.isNull());
    EXPECT_LT(Dots(gridOnly).size(), 8U);
    // Sizes that do not fit the bytes.
    EXPECT_TRUE(FindStarDots(width + 1, height, flat).empty());
    EXPECT_TRUE(FindStarDots(0, 0, {}).empty());
    // A picture without dots cannot refine a calibration, and says so.
    try {
        RefineCalibration(SampleTruth(), FindStarDots(width, height, gradient), BrightStars(),
                          {width, height});
        ADD_FAILURE() << "refined";
    } catch (const CalibrationError& error) {
        EXPECT_NE(std::string(error.what()).find("На рисунке нет звёзд-точек"), std::string::npos)
            << error.what();
    }
}

class SampleChart : public support::TempFolderTest {
protected:
    static void SetUpTestSuite() {
        const QImage chart(QString::fromStdString(PathText(Sky / "perseids-chart.bmp")));
        ASSERT_FALSE(chart.isNull());
        size = {chart.width(), chart.height()};
        dots = new std::vector<StarDot>(Dots(chart));
        QImage negative = chart;
        negative.invertPixels();
        negativeDots = new std::vector<StarDot>(Dots(negative));
    }
    static void TearDownTestSuite() {
        delete dots;
        delete negativeDots;
    }

    static inline ChartSize size;
    static inline std::vector<StarDot>* dots = nullptr;
    static inline std::vector<StarDot>* negativeDots = nullptr;
};

TEST_F(SampleChart, DotsLieWhereTheCatalogueAndTheChartsCalibrationPutStars) {
    // Every star to magnitude 5.5 was drawn; those apart from others and from the edges must each
    // have a dot close to where the chart's calibration puts them.
    const std::vector<ChartStar> stars = BrightStars().OnChart(SampleTruth(), size, 5.5, -4.0);
    std::size_t alone = 0;
    std::size_t found = 0;
    double sum = 0.0;
    for (const ChartStar& star : stars) {
        const bool crowded = std::any_of(stars.begin(), stars.end(), [&](const ChartStar& other) {
            return &other != &star &&
                   std::hypot(other.Pixel.X - star.Pixel.X, other.Pixel.Y - star.Pixel.Y) < 8.0;
        });
        if (crowded) {
            continue;
        }
        ++alone;
        if (const StarDot* dot = NearestStarDot(*dots, star.Pixel, 1.0)) {
            ++found;
            sum += std::hypot(dot->Centre.X - star.Pixel.X, dot->Centre.Y - star.Pixel.Y);
        }
    }
    ASSERT_GT(alone, 200U);
    EXPECT_GE(found, alone * 95 / 100) << found << " of " << alone;
    EXPECT_LT(sum / static_cast<double>(found), 0.35);
    // The same chart in negative, dark dots on a light ground, gives the same dots.
    ASSERT_EQ(negativeDots->size(), dots->size());
    for (std::size_t i = 0; i < dots->size(); ++i) {
        // Qt's grey of a negative differs from the negative of its grey by a rounding step.
        EXPECT_NEAR((*negativeDots)[i].Centre.X, (*dots)[i].Centre.X, 0.01);
        EXPECT_NEAR((*negativeDots)[i].Centre.Y, (*dots)[i].Centre.Y, 0.01);
    }
}

TEST_F(SampleChart, RefinementFromARoughCalibrationConvergesToTheChartsOwn) {
    const ChartCalibration truth = SampleTruth();
    for (const RoughError& error : RoughErrors) {
        SCOPED_TRACE(testing::Message() << "centre off towards " << error.CentreAngle);
        const StarRefinement refined =
            RefineCalibration(Roughened(truth, error), *dots, BrightStars(), size);
        // Where the stars are, the refined calibration puts them where the chart's own does.
        EXPECT_LT(StarDisagreement(refined.Fit.Calibration, truth, size), 0.15);
        // Its tangent point is at the chart's middle, half a pixel from the chart's own: gnomonic
        // projections about places 0.09° apart differ by up to half a pixel at the corners of a
        // chart 73° wide.
        EXPECT_LT(Disagreement(refined.Fit.Calibration, truth, size), 0.6);
        EXPECT_EQ(refined.Fit.Calibration.EastLeft, truth.EastLeft);
        EXPECT_GT(refined.Matches.size(), 250U);
        EXPECT_LT(refined.Fit.RmsResidual, 0.3);
        EXPECT_FALSE(refined.Fit.Calibration.Site.has_value());
    }
    // The site of the rough calibration is kept.
    ChartCalibration sited = Roughened(truth, RoughErrors[0]);
    sited.Site = ObservingSite{55.75, 37.62};
    EXPECT_EQ(RefineCalibration(sited, *dots, BrightStars(), size).Fit.Calibration.Site,
              sited.Site);
}

TEST_F(SampleChart, TheAnalysisSessionRefinesItsCalibrationOrItsStarsFit) {
    AnalysisSession session;
    session.SetChart(Folder() / "chart.bmp", size);
    try {
        session.RefineOverDots(*dots);
        ADD_FAILURE() << "refined without a rough calibration";
    } catch (const CalibrationError& error) {
        EXPECT_NE(std::string(error.what()).find("нужна грубая калибровка"), std::string::npos)
            << error.what();
    }
    // Three stars named and clicked a pixel off: their fit is the rough calibration.
    const ChartCalibration truth = SampleTruth();
    for (const char* name : {"Мирфак", "Алголь", "γ And"}) {
        const Star& star = BrightStars().Identify(name);
        const ChartPoint pixel = *SkyToPixel(truth, size, star.Sky);
        session.AddStar({{pixel.X + 0.8, pixel.Y - 0.6}, star.Sky});
    }
    const StarRefinement fromStars = session.RefineOverDots(*dots);
    EXPECT_LT(StarDisagreement(fromStars.Fit.Calibration, truth, size), 0.15);
    // A calibration in use is the rough one.
    session.ApplyCalibration(Roughened(truth, RoughErrors[1]));
    const StarRefinement fromCalibration = session.RefineOverDots(*dots);
    EXPECT_LT(StarDisagreement(fromCalibration.Fit.Calibration, truth, size), 0.15);
}

TEST_F(SampleChart, RefinementRefusesACalibrationThatDoesNotHold) {
    const ChartCalibration truth = SampleTruth();
    const struct {
        const char* Why;
        ChartCalibration Rough;
        const char* MessagePart;
    } cases[] = {
        {"another part of the sky", Roughened(truth, {135.0, 100.0, 1.0, 0.0}),
         "не легли на точки"},
        {"mirrored",
         [&] {
             ChartCalibration c = truth;
             c.EastLeft = false;
             return c;
         }(),
         "не легли на точки"},
        {"scale halved", Roughened(truth, {0.0, 0.0, 0.5, 0.0}), "не легли на точки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        try {
            RefineCalibration(c.Rough, *dots, BrightStars(), size);
            ADD_FAILURE() << "refined";
        } catch (const CalibrationError& error) {
            EXPECT_NE(std::string(error.what()).find(c.MessagePart), std::string::npos)
                << error.what();
        }
    }
    // A chart whose stars stand where no gnomonic projection puts them: the sample chart's dots
    // pushed outwards by a barrel distortion of 6 % at the corners.
    std::vector<StarDot> distorted = *dots;
    const double cx = (size.Width - 1) / 2.0;
    const double cy = (size.Height - 1) / 2.0;
    const double corner = std::hypot(cx, cy);
    for (StarDot& dot : distorted) {
        const double r = std::hypot(dot.Centre.X - cx, dot.Centre.Y - cy) / corner;
        dot.Centre = {cx + (dot.Centre.X - cx) * (1 + 0.06 * r * r),
                      cy + (dot.Centre.Y - cy) * (1 + 0.06 * r * r)};
    }
    try {
        RefineCalibration(truth, distorted, BrightStars(), size);
        ADD_FAILURE() << "refined";
    } catch (const CalibrationError& error) {
        EXPECT_NE(std::string(error.what()).find("Уточнение отклонено"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace trailvane
