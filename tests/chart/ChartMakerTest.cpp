// SPDX-License-Identifier: GPL-3.0-or-later
// Made charts read back as a user's program would: the BMP by Qt's reader and the star dots found
// in it, against the catalogue's own places through the written calibration; the PDF rendered by
// poppler's pdftoppm at a known resolution, its stated scale read by pdftotext; and a rough
// calibration of a made chart refined back to the written one.

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/AnalysisErrors.h"
#include "base/Files.h"
#include "chart/ChartPainter.h"
#include "model/BmpReader.h"
#include "sky/ChartPlan.h"
#include "sky/StarCatalogue.h"
#include "sky/StarRefinement.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

// Stars whose discs may touch another's lie within this many pixels of it: twice the largest
// disc and a gap.
constexpr double Crowded = 16.0;

struct MadeCase {
    const char* Name;
    ChartRequest Request;
    Paper Sheet;
};

// Perseus and Cassiopeia; and the north pole, where lines of right ascension meet and right
// ascension 0 crosses the chart.
const MadeCase Cases[] = {
    {"perseus", {{51.08, 49.86}, 20.0, {800, 600}, 6.5}, Paper::A4},
    {"pole", {{10.0, 85.0}, 15.0, {500, 700}, 6.0}, Paper::A3},
};

class MadeChart : public support::TempFolderTest, public ::testing::WithParamInterface<MadeCase> {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        const MadeCase& made = GetParam();
        written =
            WriteChart(PlanChart(made.Request, BrightStars()), made.Sheet, Folder() / made.Name);
        picture = QImage(QString::fromStdString(PathText(written.Bmp)));
        ASSERT_FALSE(picture.isNull());
        calibration = ReadCalibration(written.Calibration);
    }

    // The catalogue's stars to the chart's limit that the written calibration puts on the chart,
    // away from its edges and from other stars, so that each has a disc of its own.
    std::vector<ChartStar> LoneStars() const {
        const ChartSize size{picture.width(), picture.height()};
        const double limit = GetParam().Request.LimitingMagnitude;
        const std::vector<ChartStar> all = BrightStars().OnChart(calibration, size, limit, Crowded);
        std::vector<ChartStar> lone;
        for (const ChartStar& star : all) {
            const bool inside = star.Pixel.X >= Crowded && star.Pixel.Y >= Crowded &&
                                star.Pixel.X <= size.Width - 1 - Crowded &&
                                star.Pixel.Y <= size.Height - 1 - Crowded;
            const bool alone = std::none_of(all.begin(), all.end(), [&](const ChartStar& other) {
                return &other != &star && std::hypot(other.Pixel.X - star.Pixel.X,
                                                     other.Pixel.Y - star.Pixel.Y) < Crowded;
            });
            if (inside && alone) {
                lone.push_back(star);
            }
        }
        return lone;
    }

    WrittenChart written;
    QImage picture;
    ChartCalibration calibration;
};

TEST_P(MadeChart, WritesACalibratedChartWhoseStarsLandOnTheirDots) {
    const MadeCase& made = GetParam();
    // The BMP is a plain 24-bit chart of the asked size, as the entry page reads it itself.
    const std::string bytes = support::ReadBytes(written.Bmp);
    const auto layout =
        ReadBmpLayout(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->BitsPerPixel, 24);
    EXPECT_TRUE(layout->Dedicated);
    EXPECT_EQ(picture.width(), made.Request.Size.Width);
    EXPECT_EQ(picture.height(), made.Request.Size.Height);
    // The calibration: the asked centre, north up, east left, the tangent point in the middle, and
    // a degree at the centre spanning the asked pixels.
    EXPECT_EQ(calibration.Centre, made.Request.Centre);
    EXPECT_EQ(calibration.Rotation, 0.0);
    EXPECT_TRUE(calibration.EastLeft);
    EXPECT_FALSE(calibration.CentrePixel.has_value());
    const ChartSize size{picture.width(), picture.height()};
    double ra = 0.0;
    double dec = 0.0;
    eraTpsts(0.0, std::tan(0.5 * ERFA_DD2R), made.Request.Centre.Ra * ERFA_DD2R,
             made.Request.Centre.Dec * ERFA_DD2R, &ra, &dec);
    const SkyPoint halfNorth{ra / ERFA_DD2R, dec / ERFA_DD2R};
    eraTpsts(0.0, -std::tan(0.5 * ERFA_DD2R), made.Request.Centre.Ra * ERFA_DD2R,
             made.Request.Centre.Dec * ERFA_DD2R, &ra, &dec);
    const SkyPoint halfSouth{ra / ERFA_DD2R, dec / ERFA_DD2R};
    const auto north = SkyToPixel(calibration, size, halfNorth);
    const auto south = SkyToPixel(calibration, size, halfSouth);
    ASSERT_TRUE(north && south);
    EXPECT_NEAR(south->Y - north->Y, made.Request.PixelsPerDegree, 1e-3);
    EXPECT_NEAR(north->X, (size.Width - 1) / 2.0, 1e-9);

    // Every lone star of the catalogue has a dot within half a pixel of its place.
    const std::vector<StarDot> dots = FindStarDots(picture);
    const std::vector<ChartStar> lone = LoneStars();
    ASSERT_GT(lone.size(), 50U);
    double largest = 0.0;
    for (const ChartStar& star : lone) {
        const StarDot* dot = NearestStarDot(dots, star.Pixel, 0.5);
        ASSERT_NE(dot, nullptr) << FormatDesignation(*star.Entry) << " at " << star.Pixel.X << " "
                                << star.Pixel.Y;
        largest = std::max(largest,
                           std::hypot(dot->Centre.X - star.Pixel.X, dot->Centre.Y - star.Pixel.Y));
    }
    RecordProperty("largest_miss_pixels", std::to_string(largest));
    // And no more dots than the catalogue has stars there: the grid and the labels make none.
    const std::size_t stars =
        BrightStars().OnChart(calibration, size, made.Request.LimitingMagnitude).size();
    EXPECT_LE(dots.size(), stars);
}

TEST_P(MadeChart, PrintsThePdfAtItsStatedScaleWithTheStarsWhereTheBmpHasThem) {
#ifdef _WIN32
    GTEST_SKIP() << "the PDF is read back by poppler's tools, which are Linux programs here";
#endif
    const MadeCase& made = GetParam();
    // The stated scale, as the margin prints it.
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QString::fromStdString(PathText(written.Pdf)), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString legend = QString::fromUtf8(text.readAllStandardOutput());
    const QRegularExpressionMatch stated =
        QRegularExpression(QStringLiteral("Масштаб в центре карты: ([0-9]+(,[0-9]+)?) мм на 1°"))
            .match(legend);
    ASSERT_TRUE(stated.hasMatch()) << legend.toStdString();
    const double millimetres = stated.captured(1).replace(',', '.').toDouble();
    EXPECT_NEAR(millimetres, written.MillimetresPerDegree, 1e-12);
    EXPECT_TRUE(legend.contains(QStringLiteral("Звёзды до ")));

    // The page rendered at a known resolution; a chart pixel spans this many rendered pixels.
    constexpr double Dpi = 300.0;
    const std::filesystem::path rendered = Folder() / "page";
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"),
                  QStringLiteral("-singlefile"), QString::fromStdString(PathText(written.Pdf)),
                  QString::fromStdString(PathText(rendered))});
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(QString::fromStdString(PathText(rendered) + ".pgm"));
    ASSERT_FALSE(page.isNull());
    // The paper and its turn.
    const double longSide = made.Sheet == Paper::A4 ? 297.0 : 420.0;
    const double shortSide = made.Sheet == Paper::A4 ? 210.0 : 297.0;
    const bool landscape = made.Request.Size.Width > made.Request.Size.Height;
    // Within a point, the PDF's unit of page size.
    EXPECT_NEAR(page.width(), (landscape ? longSide : shortSide) / 25.4 * Dpi, Dpi / 72.0);
    EXPECT_NEAR(page.height(), (landscape ? shortSide : longSide) / 25.4 * Dpi, Dpi / 72.0);

    const double factor = millimetres / made.Request.PixelsPerDegree / 25.4 * Dpi;
    const std::vector<StarDot> bmpDots = FindStarDots(picture);
    const std::vector<StarDot> pdfDots = FindStarDots(page);
    ASSERT_GT(pdfDots.size(), bmpDots.size() / 2);
    // Where the chart lies on the page: the shift on which most of the brightest dots agree.
    const auto scaled = [&](const StarDot& dot) {
        // A chart pixel's centre lies half a pixel in from its corner.
        return ChartPoint{(dot.Centre.X + 0.5) * factor, (dot.Centre.Y + 0.5) * factor};
    };
    ChartPoint shift;
    std::size_t bestVotes = 0;
    const std::size_t bright = std::min<std::size_t>(20, bmpDots.size());
    for (std::size_t i = 0; i < bright; ++i) {
        for (std::size_t j = 0; j < std::min<std::size_t>(40, pdfDots.size()); ++j) {
            const ChartPoint candidate{pdfDots[j].Centre.X - scaled(bmpDots[i]).X,
                                       pdfDots[j].Centre.Y - scaled(bmpDots[i]).Y};
            std::size_t votes = 0;
            for (std::size_t k = 0; k < bright; ++k) {
                const ChartPoint p = scaled(bmpDots[k]);
                votes +=
                    NearestStarDot(pdfDots, {p.X + candidate.X, p.Y + candidate.Y}, 2.0) ? 1 : 0;
            }
            if (votes > bestVotes) {
                bestVotes = votes;
                shift = candidate;
            }
        }
    }
    ASSERT_GE(bestVotes, bright * 8 / 10);
    // Every dot of the BMP away from others has its dot on the page, at the stated scale.
    std::size_t matched = 0;
    std::size_t considered = 0;
    double sum = 0.0;
    for (const StarDot& dot : bmpDots) {
        const bool alone = std::none_of(bmpDots.begin(), bmpDots.end(), [&](const StarDot& other) {
            return &other != &dot && std::hypot(other.Centre.X - dot.Centre.X,
                                                other.Centre.Y - dot.Centre.Y) < Crowded;
        });
        if (!alone) {
            continue;
        }
        ++considered;
        const ChartPoint p = scaled(dot);
        if (const StarDot* on = NearestStarDot(pdfDots, {p.X + shift.X, p.Y + shift.Y}, factor)) {
            ++matched;
            sum += std::pow(on->Centre.X - p.X - shift.X, 2) +
                   std::pow(on->Centre.Y - p.Y - shift.Y, 2);
        }
    }
    ASSERT_GT(considered, 50U);
    EXPECT_GE(matched, considered * 97 / 100) << matched << " of " << considered;
    // Within a third of a chart pixel.
    const double rms = std::sqrt(sum / static_cast<double>(matched));
    RecordProperty("rms_miss_chart_pixels", std::to_string(rms / factor));
    EXPECT_LT(rms, factor / 3.0);
    // The chart hangs from the page's margin, 10 mm from the top (within a point).
    EXPECT_NEAR(shift.Y, 10.0 / 25.4 * Dpi, Dpi / 72.0);
}

TEST_P(MadeChart, RefinementFromARoughCalibrationConvergesToTheWrittenOne) {
    const std::vector<StarDot> dots = FindStarDots(picture);
    const ChartSize size{picture.width(), picture.height()};
    const struct {
        double Angle, Off, Factor, Turn;
    } errors[] = {{30.0, 2.0, 1.03, 2.0}, {160.0, 2.0, 0.97, -2.0}, {250.0, 2.0, 1.03, -2.0}};
    for (const auto& error : errors) {
        SCOPED_TRACE(error.Angle);
        ChartCalibration rough = calibration;
        double ra = 0.0;
        double dec = 0.0;
        eraTpsts(std::sin(error.Angle * ERFA_DD2R) * std::tan(error.Off * ERFA_DD2R),
                 std::cos(error.Angle * ERFA_DD2R) * std::tan(error.Off * ERFA_DD2R),
                 calibration.Centre.Ra * ERFA_DD2R, calibration.Centre.Dec * ERFA_DD2R, &ra, &dec);
        rough.Centre = {eraAnp(ra) / ERFA_DD2R, dec / ERFA_DD2R};
        rough.Scale *= error.Factor;
        rough.Rotation += error.Turn;
        const StarRefinement refined = RefineCalibration(rough, dots, BrightStars(), size);
        const ChartCalibration& found = refined.Fit.Calibration;
        EXPECT_LT(eraSeps(found.Centre.Ra * ERFA_DD2R, found.Centre.Dec * ERFA_DD2R,
                          calibration.Centre.Ra * ERFA_DD2R, calibration.Centre.Dec * ERFA_DD2R) /
                      ERFA_DD2R,
                  0.003);
        EXPECT_NEAR(found.Scale / calibration.Scale, 1.0, 5e-4);
        EXPECT_NEAR(std::remainder(found.Rotation - calibration.Rotation, 360.0), 0.0, 0.02);
        EXPECT_TRUE(found.EastLeft);
        EXPECT_LT(refined.Fit.RmsResidual, 0.3);
        EXPECT_GT(refined.Matches.size(), dots.size() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, MadeChart, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ChartPlan, NamesTheFileByItsCentre) {
    const std::pair<SkyPoint, const char*> cases[] = {
        {{40.6, 50.2}, "chart-ra041-dec+50.bmp"},
        {{359.7, -4.6}, "chart-ra000-dec-05.bmp"},
        {{5.0, -0.3}, "chart-ra005-dec+00.bmp"},
        {{120.0, 90.0}, "chart-ra120-dec+90.bmp"},
    };
    for (const auto& [centre, name] : cases) {
        EXPECT_EQ(ChartFileName({centre, 20.0, {800, 600}, 6.0}), name);
    }
}

TEST(ChartPlan, RefusesChartsThatCannotBeMade) {
    const struct {
        const char* Why;
        ChartRequest Request;
        const char* MessagePart;
    } cases[] = {
        {"no scale", {{10, 10}, 0.0, {800, 600}, 6.0}, "Масштаб карты должен быть больше нуля"},
        {"tiny", {{10, 10}, 20.0, {99, 600}, 6.0}, "Размер карты 99 × 600"},
        {"huge", {{10, 10}, 20.0, {800, 10001}, 6.0}, "каждая сторона должна быть"},
        {"too wide", {{10, 10}, 5.0, {2000, 2000}, 6.0}, "Карта слишком широка: её углы в 79°"},
        {"dec", {{10, 91}, 20.0, {800, 600}, 6.0}, "Склонение центра"},
        {"limit", {{10, 10}, 20.0, {800, 600}, 8.5}, "Предельная звёздная величина"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        try {
            PlanChart(c.Request, BrightStars());
            ADD_FAILURE() << "planned";
        } catch (const ChartError& error) {
            EXPECT_NE(std::string(error.what()).find(c.MessagePart), std::string::npos)
                << error.what();
        }
    }
}

// A chart around Boötes and Draco, 230° +50°, as "Новая карта…" offers by default in scale and
// size.
ChartPlan BootesPlan() {
    return PlanChart({{230.0, 50.0}, 12.0, {1200, 900}, 6.0}, BrightStars());
}

// As atlases do, the brightest stars are named first, and a label that does not fit beside its
// star moves aside rather than goes: judged by the catalogue's own magnitudes.
TEST(ChartPlan, LabelsTheBrightestStarsFirst) {
    const ChartPlan plan = BootesPlan();
    // A star is named by a label of its designation beside it: within a few letters of its disc
    // (two stars may share a designation, a double's parts).
    const auto labelled = [&plan](const PlannedStar& star) {
        const std::string text = FormatDesignation(*star.Entry);
        return std::any_of(plan.Labels.begin(), plan.Labels.end(), [&](const PlannedLabel& l) {
            return l.Text == text &&
                   std::hypot(l.Origin.X - star.Pixel.X, l.Origin.Y - star.Pixel.Y) <
                       star.Radius + 8 * plan.LabelPixels;
        });
    };
    const auto planned = [&plan](const char* name) {
        const Star* wanted = &BrightStars().Identify(name);
        const auto found = std::find_if(plan.Stars.begin(), plan.Stars.end(),
                                        [&](const PlannedStar& s) { return s.Entry == wanted; });
        return found != plan.Stars.end() ? std::optional(*found) : std::nullopt;
    };
    // Vega by the chart's left edge, Alkaid among the Plough's stars, Draco's head by Hercules.
    for (const char* name : {"α Lyr", "η UMa", "η Dra", "β Dra", "α Boo", "α CrB"}) {
        const std::optional<PlannedStar> star = planned(name);
        ASSERT_TRUE(star.has_value()) << name;
        EXPECT_TRUE(labelled(*star)) << name << " (" << star->Entry->Magnitude << "ᵐ) is not named";
    }
    // Every named star well inside the chart and brighter by a magnitude than the faintest one
    // labelled is labelled itself.
    double faintestLabelled = -2.0;
    for (const PlannedStar& star : plan.Stars) {
        // A double's fainter part shares the brighter one's label.
        const bool fainterPart =
            std::any_of(plan.Stars.begin(), plan.Stars.end(), [&](const PlannedStar& other) {
                return other.Entry->Magnitude < star.Entry->Magnitude &&
                       FormatDesignation(*other.Entry) == FormatDesignation(*star.Entry);
            });
        if (labelled(star) && !fainterPart) {
            faintestLabelled = std::max(faintestLabelled, star.Entry->Magnitude);
        }
    }
    EXPECT_GT(faintestLabelled, 3.0);
    constexpr double Inside = 40.0;
    for (const PlannedStar& star : plan.Stars) {
        const Star& entry = *star.Entry;
        const bool named = entry.Bayer != GreekLetter::None || entry.Flamsteed != 0;
        const bool inside = star.Pixel.X > Inside && star.Pixel.Y > Inside &&
                            star.Pixel.X < plan.Request.Size.Width - Inside &&
                            star.Pixel.Y < plan.Request.Size.Height - Inside;
        if (named && inside && entry.Magnitude < faintestLabelled - 1.0) {
            EXPECT_TRUE(labelled(star))
                << FormatDesignation(entry) << " " << entry.Magnitude << "ᵐ unnamed while stars of "
                << faintestLabelled << "ᵐ are named";
        }
    }
}

}  // namespace
}  // namespace trailvane
