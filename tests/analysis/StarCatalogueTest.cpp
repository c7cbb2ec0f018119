// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in star catalogue against positions and magnitudes published for well-known stars, its
// designations, and its searches against a plain search over every star.

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/AnalysisErrors.h"
#include "sky/StarCatalogue.h"

namespace trailvane {
namespace {

// Positions go in and come out in degrees, while eraSeps works in radians, so the inputs are
// multiplied by ERFA_DD2R and the result is divided by it. Callers that need seconds of arc
// multiply by 3600.
double Separation(SkyPoint a, SkyPoint b) {
    return eraSeps(a.Ra * ERFA_DD2R, a.Dec * ERFA_DD2R, b.Ra * ERFA_DD2R, b.Dec * ERFA_DD2R) /
           ERFA_DD2R;
}

// A star as an almanac prints it: J2000 right ascension in hours, minutes and seconds,
// declination in degrees, minutes and seconds, V magnitude.
struct Published {
    // The sign of the declination is a field of its own, because an integer degree field cannot
    // hold minus zero and a place between 0° and -1° would lose its sign.
    int Hr;
    const char* Name;
    int RaH, RaM;
    double RaS;
    int DecSign, DecD, DecM;
    double DecS;
    double V;
};

TEST(StarCatalogue, HoldsPublishedPlacesAndMagnitudes) {
    const Published stars[] = {
        {7001, "Вега", 18, 36, 56.3, +1, 38, 47, 1, 0.03},
        {1017, "Мирфак", 3, 24, 19.4, +1, 49, 51, 40, 1.79},
        {424, "Полярная", 2, 31, 49.1, +1, 89, 15, 51, 2.02},
        {2491, "Сириус", 6, 45, 8.9, -1, 16, 42, 58, -1.46},
        {936, "Алголь", 3, 8, 10.1, +1, 40, 57, 20, 2.12},
        {2061, "Бетельгейзе", 5, 55, 10.3, +1, 7, 24, 25, 0.50},
    };
    const StarCatalogue& catalogue = BrightStars();
    for (const Published& p : stars) {
        SCOPED_TRACE(p.Name);
        const Star* star = catalogue.ByHr(p.Hr);
        // ASSERT rather than EXPECT, as the lines below dereference the pointer; a missing star
        // ends the whole test.
        ASSERT_NE(star, nullptr);
        // An hour of right ascension is 15 degrees. For Вега: 18 + 36/60 + 56.3/3600 = 18.61564 h,
        // which gives 279.2346°.
        const double ra = (p.RaH + p.RaM / 60.0 + p.RaS / 3600.0) * 15.0;
        // The sign applies to the whole sum. Сириус gives -(16 + 42/60 + 58/3600) = -16.7161°; a
        // sign on the degrees alone would give -15.2839°.
        const double dec = p.DecSign * (p.DecD + p.DecM / 60.0 + p.DecS / 3600.0);
        // The catalogue's copy gives right ascension to 0.0001 h (0.36 s of time) and
        // declination to 0.0001°; a few seconds of arc on the sky.
        EXPECT_LT(Separation(star->Sky, {ra, dec}) * 3600.0, 3.0);
        // Published magnitudes have two decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(star->Magnitude, p.V, 0.005);
        EXPECT_EQ(star->RussianName, p.Name);
        // Compares addresses, not contents: a search by name must return the same entry as ByHr,
        // not a copy.
        EXPECT_EQ(catalogue.Find(p.Name), star);
    }
    // The fifth edition's 9110 entries less its 14 novae and other objects that are not stars.
    EXPECT_EQ(catalogue.Stars().size(), 9096U);
}

TEST(StarCatalogue, FindsStarsByEveryDesignation) {
    const StarCatalogue& catalogue = BrightStars();
    // Besides letter case and spacing, the table covers characters that look alike but differ in
    // code: ϑ beside θ, and the micro sign µ beside the Greek μ. Superscript and plain digits
    // after a letter must mean the same component.
    const struct {
        const char* Text;
        int Hr;
    } cases[] = {
        {"α Per", 1017},
        {"alf Per", 1017},
        {"alp per", 1017},
        {"Alpha Per", 1017},
        {"ALPHA PER", 1017},
        {"  α   Per ", 1017},
        {"33 Per", 1017},
        {"33 α Per", 1017},
        {"HR 1017", 1017},
        {"hr1017", 1017},
        {"Мирфак", 1017},
        {"мирфак", 1017},
        {"МИРФАК", 1017},
        {"β Per", 936},
        {"Алголь", 936},
        {"α Lyr", 7001},
        {"3 Lyr", 7001},
        {"α UMi", 424},
        {"Полярная", 424},
        {"α CMa", 2491},
        {"θ UMa", 3775},
        {"tet UMa", 3775},
        {"the UMa", 3775},
        {"ϑ UMa", 3775},
        {"ξ UMa", 4375},
        {"ksi UMa", 4375},
        {"xi UMa", 4375},
        {"μ Cep", 8316},
        {"µ Cep", 8316},
        {"mu Cep", 8316},
        // Mizar and Alcor: ζ UMa names two stars, the brighter is Mizar.
        {"ζ UMa", 5054},
        {"Мицар", 5054},
        {"80 UMa", 5062},
        {"Алькор", 5062},
        // Zubenelgenubi: α¹ and α² Lib; α alone names the brighter.
        {"α2 Lib", 5531},
        {"alf2 Lib", 5531},
        {"α² Lib", 5531},
        {"α Lib", 5531},
        {"α1 Lib", 5530},
        {"α¹ Lib", 5530},
        {"alpha1 lib", 5530},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const Star* star = catalogue.Find(c.Text);
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->Hr, c.Hr);
    }
    // These must give a null pointer, not a near match: empty or incomplete text, two numbers or
    // two letters at once, numbers and components the catalogue lacks, a misspelt name, a
    // constellation written out in full, and bytes that are not valid UTF-8.
    for (const char* unknown :
         {"", "   ", "Per", "α", "α Xyz", "ω Lyr", "0 Per", "34 33 Per", "α β Per", "HR", "HR 0",
          "HR 99999", "HR x", "Мирфакк", "Alpha Persei", "α3 Lib", "\xff\xfe Per"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(catalogue.Find(unknown), nullptr);
    }
    // Identify differs from Find in how it fails: it throws StarError where Find returns null.
    EXPECT_EQ(catalogue.Identify("α Per").Hr, 1017);
    try {
        catalogue.Identify("α Xyz");
        ADD_FAILURE() << "identified";
    } catch (const StarError& error) {
        // rfind with position 0 can match only at the start, so this is a prefix test; the message
        // may go on after this sentence.
        EXPECT_EQ(std::string(error.what()).rfind("Звезды «α Xyz» нет в каталоге.", 0), 0U);
    }
}

TEST(StarCatalogue, WritesDesignationsForDisplay) {
    const StarCatalogue& catalogue = BrightStars();
    // The four cases fix the order of preference. HR 1017 is also 33 Per, yet the Bayer letter
    // wins; a star without a letter shows its Flamsteed number, and one with neither its HR
    // number.
    EXPECT_EQ(FormatDesignation(*catalogue.ByHr(1017)), "α Per");
    EXPECT_EQ(FormatDesignation(*catalogue.ByHr(5531)), "α² Lib");
    EXPECT_EQ(FormatDesignation(*catalogue.ByHr(5062)), "80 UMa");
    EXPECT_EQ(FormatDesignation(*catalogue.ByHr(2671)), "HR 2671");
    // Magnitudes are rounded to one decimal and written with a decimal comma: 1.79 becomes 1,8 and
    // -1.46 becomes -1,5. A star with no Russian name gets no parentheses, as with α² Lib.
    EXPECT_EQ(DescribeStar(*catalogue.ByHr(1017)), "α Per (Мирфак), 1,8ᵐ");
    EXPECT_EQ(DescribeStar(*catalogue.ByHr(2491)), "α CMa (Сириус), -1,5ᵐ");
    EXPECT_EQ(DescribeStar(*catalogue.ByHr(5531)), "α² Lib, 2,8ᵐ");
    // Every designation written for display finds its star again.
    for (const Star& star : catalogue.Stars()) {
        // The star found need not be the same one. Stars can share a designation, and Find then
        // returns the brightest, so the check is only that the result is no fainter than the star
        // it was asked for.
        const Star* found = catalogue.Find(FormatDesignation(star));
        ASSERT_NE(found, nullptr) << star.Hr;
        EXPECT_LE(found->Magnitude, star.Magnitude) << star.Hr;
    }
}

TEST(StarCatalogue, NearFindsWhatAPlainSearchFinds) {
    const StarCatalogue& catalogue = BrightStars();
    const struct {
        SkyPoint Place;
        double Radius;
        double Faintest;
    } cases[] = {
        {{51.08, 49.86}, 3.0, 6.5},   // α Per cluster
        {{0.5, 10.0}, 8.0, 9.0},      // across right ascension 0
        {{359.5, -5.0}, 8.0, 5.0},    // and from the other side
        {{37.9, 89.3}, 6.0, 9.0},     // the north pole, every right ascension
        {{200.0, -88.0}, 10.0, 9.0},  // the south pole
        {{120.0, 0.0}, 0.0, 9.0},     // nothing within no radius
        {{10.0, 20.0}, 180.0, 2.0},   // the whole sky
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Place.Ra << " " << c.Place.Dec << " " << c.Radius);
        std::vector<int> expected;
        for (const Star& star : catalogue.Stars()) {
            // Both limits are inclusive, so Near has to keep stars exactly on the radius or
            // exactly at the faintest magnitude.
            if (star.Magnitude <= c.Faintest && Separation(star.Sky, c.Place) <= c.Radius) {
                expected.push_back(star.Hr);
            }
        }
        const std::vector<const Star*> near = catalogue.Near(c.Place, c.Radius, c.Faintest);
        std::vector<int> found;
        for (std::size_t i = 0; i < near.size(); ++i) {
            found.push_back(near[i]->Hr);
            // Near returns the brightest first, with ties allowed. The order is checked here
            // because the sort below destroys it; the first element has no predecessor, and i - 1
            // would wrap round for an unsigned index.
            if (i > 0) {
                EXPECT_LE(near[i - 1]->Magnitude, near[i]->Magnitude);
            }
        }
        // One list is in order of magnitude and the other in catalogue order, so both are sorted
        // by HR number. Equal vectors then also rule out duplicates.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
    const std::vector<const Star*> all = catalogue.Near({10.0, 20.0}, 180.0, 2.0);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front()->Hr, 2491);  // Sirius, the brightest
}

TEST(StarCatalogue, OnChartPutsStarsWhereTheProjectionDoes) {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    const ChartSize size{641, 481};
    const std::vector<ChartStar> onChart = BrightStars().OnChart(calibration, size, 5.5, 10.0);
    std::size_t expected = 0;
    for (const Star& star : BrightStars().Stars()) {
        // SkyToPixel may give no pixel, so the condition tests the optional before reading X and
        // Y. Pixels of a 641 by 481 chart run from 0 to 640 and 0 to 480; the margin of 10 widens
        // that to -10..650 and -10..490.
        const auto pixel = SkyToPixel(calibration, size, star.Sky);
        if (star.Magnitude <= 5.5 && pixel && pixel->X >= -10 && pixel->X <= 650 &&
            pixel->Y >= -10 && pixel->Y <= 490) {
            ++expected;
        }
    }
    EXPECT_EQ(onChart.size(), expected);
    const auto mirfak = std::find_if(onChart.begin(), onChart.end(),
                                     [](const ChartStar& s) { return s.Entry->Hr == 1017; });
    ASSERT_NE(mirfak, onChart.end());
    // Exact equality is meant: OnChart must give the very pixel SkyToPixel gives for the same
    // calibration and size.
    EXPECT_EQ(mirfak->Pixel, *SkyToPixel(calibration, size, mirfak->Entry->Sky));
}

TEST(StarCatalogue, PicksTheStarNearestAClick) {
    ChartCalibration calibration;
    calibration.Centre = {40.0, 50.0};
    calibration.Scale = 430.0;
    const ChartSize size{641, 481};
    const StarCatalogue& catalogue = BrightStars();
    const Star& mirfak = *catalogue.ByHr(1017);
    const ChartPoint place = *SkyToPixel(calibration, size, mirfak.Sky);
    // The click is 2 pixels right and 1 up from the star, about 2.24 pixels away, within the reach
    // of 5.
    const auto picked =
        catalogue.LikeliestOnChart(calibration, size, {place.X + 2, place.Y - 1}, 5.0, 6.5);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->Entry, &mirfak);
    // The result carries the star's own place, not the place clicked.
    EXPECT_EQ(picked->Pixel, place);
    // Near a corner, where the chart is stretched, and where no star is that near.
    const Star& capella = *catalogue.ByHr(1708);
    const ChartPoint corner = *SkyToPixel(calibration, size, capella.Sky);
    const auto far =
        catalogue.LikeliestOnChart(calibration, size, {corner.X - 3, corner.Y}, 4.0, 6.5);
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(far->Entry, &capella);
    // The same click with a reach of 1 pixel, less than the 2.24 to the star, finds nothing.
    EXPECT_FALSE(
        catalogue.LikeliestOnChart(calibration, size, {place.X + 2, place.Y - 1}, 1.0, 6.5));
    // A star fainter than asked is not picked.
    const auto faintest = catalogue.LikeliestOnChart(calibration, size, place, 5.0, 1.0);
    EXPECT_FALSE(faintest.has_value());
}

TEST(StarCatalogue, ABrightStarsDiscIsNotTakenForTheFaintStarBesideIt) {
    // Procyon (0.4 mag) and HR 2950 (6.0 mag) stand 0.2° apart: 8 pixels on a chart of 40 pixels
    // a degree. A click on Procyon's disc with a calibration 6 pixels off towards its neighbour
    // names Procyon; a click right on the faint star's own dot names it.
    ChartCalibration calibration;
    calibration.Centre = {115.0, 5.0};
    // Scale is in pixels per radian, so 40 pixels a degree becomes 40 × 57.2958, about 2291.8.
    calibration.Scale = 40.0 * 180.0 / std::numbers::pi;
    const ChartSize size{641, 481};
    const StarCatalogue& catalogue = BrightStars();
    const Star& procyon = *catalogue.ByHr(2943);
    const Star& neighbour = *catalogue.ByHr(2950);
    const ChartPoint bright = *SkyToPixel(calibration, size, procyon.Sky);
    const ChartPoint faint = *SkyToPixel(calibration, size, neighbour.Sky);
    const double apart = std::hypot(faint.X - bright.X, faint.Y - bright.Y);
    // Checks the premise of the test before it is used, and keeps the division by apart below away
    // from zero.
    ASSERT_NEAR(apart, 8.0, 1.0);
    // A point 6 pixels from Procyon on the line to its neighbour, hence only about 2 pixels from
    // the neighbour. Picking by distance alone would name the wrong star.
    const ChartPoint rough{bright.X + 6.0 / apart * (faint.X - bright.X),
                           bright.Y + 6.0 / apart * (faint.Y - bright.Y)};
    // A reach of 12 pixels takes in both stars, so the choice rests on weighing brightness against
    // distance. Procyon must win at 6 pixels against 2, and lose at 8 against 0 in the next call;
    // a change to the weighting has to keep both.
    const auto onDisc = catalogue.LikeliestOnChart(calibration, size, rough, 12.0, 6.5);
    ASSERT_TRUE(onDisc.has_value());
    EXPECT_EQ(onDisc->Entry, &procyon);
    const auto onFaintDot = catalogue.LikeliestOnChart(calibration, size, faint, 12.0, 6.5);
    ASSERT_TRUE(onFaintDot.has_value());
    EXPECT_EQ(onFaintDot->Entry, &neighbour);
}

TEST(StarCatalogue, RefusesLinesItCannotRead) {
    const struct {
        const char* Text;
        const char* MessagePart;
    } cases[] = {
        {"# head\n1 1.0 2.0 3.0 - - -\n", "строка 2: нужно 8 полей"},
        {"1 x 2.0 3.0 - - - -\n", "строка 1: «x» не является числом"},
        {"1 360 2.0 3.0 - - - -\n", "строка 1: прямое восхождение должно быть"},
        {"1 1.0 91 3.0 - - - -\n", "строка 1: прямое восхождение должно быть"},
        {"1 1.0 2.0 3.0 -4 - Per -\n", "«-4» не является числом"},
        {"1 1.0 2.0 3.0 - zzz Per -\n", "«zzz» не является буквой Байера"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseStarCatalogue(c.Text);
            ADD_FAILURE() << "read";
        } catch (const StarError& error) {
            EXPECT_NE(std::string(error.what()).find(c.MessagePart), std::string::npos)
                << error.what();
        }
    }
    // Covers CRLF line ends, a blank line, a last line without a line end, and a name with spaces,
    // which takes the rest of the line after the seventh field.
    const StarCatalogue two = ParseStarCatalogue(
        "# a comment\r\n\r\n5 10.5 -20.25 4.5 33 alf2 Per Имя из двух слов\r\n6 1 2 3 - - - -");
    ASSERT_EQ(two.Stars().size(), 2U);
    const Star& first = two.Stars()[0];
    EXPECT_EQ(first.Hr, 5);
    // The values chosen are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(first.Sky, (SkyPoint{10.5, -20.25}));
    EXPECT_EQ(first.Magnitude, 4.5);
    EXPECT_EQ(first.Flamsteed, 33);
    EXPECT_EQ(first.Bayer, GreekLetter::Alpha);
    EXPECT_EQ(first.BayerIndex, 2);
    EXPECT_EQ(first.Constellation, "Per");
    EXPECT_EQ(first.RussianName, "Имя из двух слов");
    // Name searches ignore case and extra spaces between words, and return a pointer into this
    // catalogue's own list.
    EXPECT_EQ(two.Find("имя из двух  слов"), &first);
    // A hyphen in the file is read as an empty constellation, not kept as text.
    EXPECT_EQ(two.Stars()[1].Constellation, "");
}

}  // namespace
}  // namespace trailvane
