// SPDX-License-Identifier: GPL-3.0-or-later
// Typed right ascensions and declinations as atlases print them, against values worked out by
// hand, and the messages for text that is malformed or out of range.

#include <gtest/gtest.h>

#include <string>

#include "analysis/AnalysisSession.h"
#include "base/AnalysisErrors.h"
#include "sky/AngleText.h"

namespace trailvane {
namespace {

// Runs tables of typed angle texts through the right ascension and declination parsers, then
// checks the formatters and the functions that build a calibration, a star position and a chart
// request from typed fields. The reading tables compare degrees within 1e-9, while the refusal
// tables go through ExpectRefused, which checks the wording of the error. This label is handed to
// both parsers as the field's name, even for declinations, and a refusal must begin with it.
constexpr std::string_view Field = "Прямое восхождение звезды";

struct Reading {
    std::string Text;
    double Degrees;
};

TEST(AngleText, ReadsRightAscensionInDegreesAndHours) {
    // A number without a unit or colon counts as degrees, one with either as hours: "51.08" stays
    // 51.08, while "3:24.3" becomes (3 + 0.405) × 15 = 51.075. The last unit may be left out, as
    // in "3h24". 360 is accepted and kept, not turned into 0.
    const Reading cases[] = {
        {"51.08", 51.08},
        {" 51,08 ", 51.08},
        {"0", 0.0},
        {"360", 360.0},
        {"3h24.3m", (3 + 24.3 / 60) * 15},
        {"3h24,3m", (3 + 24.3 / 60) * 15},
        {"3h24m19s", (3 + 24 / 60.0 + 19 / 3600.0) * 15},
        {"3h 24m 19.4s", (3 + 24 / 60.0 + 19.4 / 3600.0) * 15},
        {"3ч24м19с", (3 + 24 / 60.0 + 19 / 3600.0) * 15},
        {"3ʰ24ᵐ19ˢ", (3 + 24 / 60.0 + 19 / 3600.0) * 15},
        {"3h", 45.0},
        {"3h24", (3 + 24 / 60.0) * 15},
        {"3:24:19", (3 + 24 / 60.0 + 19 / 3600.0) * 15},
        {"3:24.3", (3 + 24.3 / 60) * 15},
        {"18:36:56.3", (18 + 36 / 60.0 + 56.3 / 3600.0) * 15},
        {"23:59:59.9", (23 + 59 / 60.0 + 59.9 / 3600.0) * 15},
    };
    for (const Reading& reading : cases) {
        SCOPED_TRACE(reading.Text);
        EXPECT_NEAR(ParseRightAscension(reading.Text, Field), reading.Degrees, 1e-9);
    }
}

TEST(AngleText, ReadsDeclinationInDegreesAndMinutes) {
    // The sign covers the whole value, not just the degrees: "-16:42:58" is -(16 + 0.7 + 0.0161) =
    // -16.7161, where adding the minutes to -16 would give -15.2839. The typographic minus, a
    // space after the sign and two apostrophes as the seconds mark are accepted too.
    const Reading cases[] = {
        {"49.86", 49.86},
        {"+49,86", 49.86},
        {"-16.7", -16.7},
        {"−16.7", -16.7},
        {"+49°51'", 49 + 51 / 60.0},
        {"+49°51′40″", 49 + 51 / 60.0 + 40 / 3600.0},
        {"+49°51'40\"", 49 + 51 / 60.0 + 40 / 3600.0},
        {"+49° 51' 40''", 49 + 51 / 60.0 + 40 / 3600.0},
        {"49d51m", 49 + 51 / 60.0},
        {"49°51", 49 + 51 / 60.0},
        {"49:51", 49 + 51 / 60.0},
        {"-16:42:58", -(16 + 42 / 60.0 + 58 / 3600.0)},
        {"- 16:42:58", -(16 + 42 / 60.0 + 58 / 3600.0)},
        // Zero degrees keep the sign for the minutes after them.
        {"-0:30", -0.5},
        {"-0°30'", -0.5},
        {"+0:30", 0.5},
        {"90", 90.0},
        {"-90:00", -90.0},
    };
    for (const Reading& reading : cases) {
        SCOPED_TRACE(reading.Text);
        EXPECT_NEAR(ParseDeclination(reading.Text, Field), reading.Degrees, 1e-9);
    }
}

struct Refusal {
    std::string Text;
    std::string MessagePart;
};

// Takes either parser as a function pointer, since both share one signature. Only CalibrationError
// is caught; another exception leaves the helper and fails the whole test, so the remaining rows
// are not tried.
void ExpectRefused(double (*parse)(std::string_view, std::string_view), const Refusal& refusal) {
    SCOPED_TRACE(refusal.Text);
    try {
        parse(refusal.Text, Field);
        // Reached only when the parser returned a value. The failure is recorded without throwing,
        // so the caller's loop goes on to the next row.
        ADD_FAILURE() << "accepted";
    } catch (const CalibrationError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with(std::string(Field))) << message;
        EXPECT_NE(message.find(refusal.MessagePart), std::string::npos) << message;
    }
}

TEST(AngleText, RefusesMalformedAndOutOfRangeRightAscensions) {
    // Hours stop short of 24, while degrees may reach 360 itself. A fraction is allowed only in
    // the last part, so "3h24.5m10s" is refused, and units can be neither mixed with colons nor
    // replaced by spaces. A sign is refused even before a value in range, as in "+3h".
    const Refusal cases[] = {
        {"", "не указано"},
        {"  ", "не указано"},
        {"abc", "«abc»: нужно градусы от 0 до 360 или часы"},
        {"-5", "нужно градусы"},
        {"+3h", "нужно градусы"},
        {"360.5", "градусов должно быть от 0 до 360"},
        {"24h", "часов должно быть меньше 24"},
        {"24:00", "часов должно быть меньше 24"},
        {"3h60m", "меньше 60"},
        {"3:24:60", "меньше 60"},
        {"3:24:19:5", "нужно градусы"},
        {"3h24.5m10s", "нужно градусы"},
        {"3.5:10", "нужно градусы"},
        {"3m24h", "нужно градусы"},
        {"3h:24", "нужно градусы"},
        {"3:24m", "нужно градусы"},
        {"3:", "нужно градусы"},
        {":24", "нужно градусы"},
        {"3 24 19", "нужно градусы"},
        {"3°24'", "нужно градусы"},
    };
    for (const Refusal& refusal : cases) {
        ExpectRefused(ParseRightAscension, refusal);
    }
}

TEST(AngleText, RefusesMalformedAndOutOfRangeDeclinations) {
    // The limit applies to the finished angle: in "-90:30" the degrees alone would pass, but with
    // the minutes the value is -90.5. Hour marks are refused here, as degree marks are for right
    // ascension.
    const Refusal cases[] = {
        {"", "не указано"},
        {"north", "нужно градусы от -90 до +90"},
        {"+-5", "нужно градусы"},
        {"90.5", "склонение должно быть от -90° до +90°"},
        {"-90:30", "склонение должно быть"},
        {"+91°", "склонение должно быть"},
        {"49°60'", "меньше 60"},
        {"49:51:75", "меньше 60"},
        {"49°51'40'10", "нужно градусы"},
        {"49'51°", "нужно градусы"},
        {"49h51m", "нужно градусы"},
        {"49.5:10", "нужно градусы"},
    };
    for (const Refusal& refusal : cases) {
        ExpectRefused(ParseDeclination, refusal);
    }
}

TEST(AngleText, WritesHoursAndDegreesAsAtlasesDo) {
    // Mirfak: 3h24m19.4s, +49°51'40".
    EXPECT_EQ(FormatRightAscension((3 + 24 / 60.0 + 19.4 / 3600.0) * 15), "3h24,3m");
    // 51′40″ is 51.67 minutes, which rounds to 52.
    EXPECT_EQ(FormatDeclination(49 + 51 / 60.0 + 40 / 3600.0), "+49°52′");
    // Minutes that round up carry into the hour and the degree; zero minutes keep two digits.
    EXPECT_EQ(FormatRightAscension(59.9999), "4h00,0m");
    // 23h59.9996m rounds up to 24h, which has to wrap to 0h because the hours must stay below 24.
    EXPECT_EQ(FormatRightAscension(359.9999), "0h00,0m");
    EXPECT_EQ(FormatRightAscension(-15.0), "23h00,0m");
    EXPECT_EQ(FormatDeclination(-16.999), "-17°00′");
    EXPECT_EQ(FormatDeclination(-0.5), "-0°30′");
    // 0.06′ rounds to zero, and a zero result takes the plus sign.
    EXPECT_EQ(FormatDeclination(-0.001), "+0°00′");
    // What is written reads back.
    for (const double ra : {0.0, 51.0808, 101.2871, 279.2346, 359.0}) {
        const std::string text = FormatRightAscension(ra);
        // A tenth of a minute of time is 0.025°; rounding to it loses at most half of that.
        EXPECT_NEAR(ParseRightAscension(text, Field), ra, 0.1 / 60 * 15) << text;
    }
    for (const double dec : {-89.5, -16.7161, -0.25, 0.0, 49.8611, 89.2642}) {
        const std::string text = FormatDeclination(dec);
        // Rounding to whole minutes loses at most half a minute, which is exactly this bound.
        EXPECT_NEAR(ParseDeclination(text, Field), dec, 0.5 / 60) << text;
    }
}

TEST(AngleText, TypedCalibrationAndStarsTakeHoursAndMinutes) {
    const ChartCalibration c = TypedCalibration({.CentreRa = "3h24,3m",
                                                 .CentreDec = "+49°51'",
                                                 .Scale = "430",
                                                 .Rotation = "0",
                                                 .SiteLatitude = "",
                                                 .EastLeft = true});
    EXPECT_NEAR(c.Centre.Ra, 51.075, 1e-9);
    EXPECT_NEAR(c.Centre.Dec, 49.85, 1e-9);
    const SkyPoint star = TypedSkyPoint("18:36:56.3", "+38:47:01");
    // The expected values are rounded to seven decimals, so the 1e-9 used above would be too
    // tight.
    EXPECT_NEAR(star.Ra, 279.2345833, 1e-6);
    EXPECT_NEAR(star.Dec, 38.7836111, 1e-6);
    EXPECT_THROW(TypedSkyPoint("25h", "0"), CalibrationError);
}

TEST(AngleText, TypedChartRequestReadsTheFieldsOfANewChart) {
    const ChartRequest request = TypedChartRequest({.CentreRa = "3h24,3m",
                                                    .CentreDec = "+49°51'",
                                                    .PixelsPerDegree = "12,5",
                                                    .Width = " 1200 ",
                                                    .Height = "900",
                                                    .LimitingMagnitude = "6,5"});
    EXPECT_NEAR(request.Centre.Ra, 51.075, 1e-9);
    EXPECT_NEAR(request.Centre.Dec, 49.85, 1e-9);
    EXPECT_EQ(request.PixelsPerDegree, 12.5);
    EXPECT_EQ(request.Size, (ChartSize{1200, 900}));
    EXPECT_EQ(request.LimitingMagnitude, 6.5);
    // Valid as it stands. Each row below changes just one of its fields, so a refusal can be put
    // down to that field.
    const ChartRequestTexts good{"51", "49", "12", "1200", "900", "6"};
    // The last row fails on a combination: 1200 pixels at 2 per degree would span 600°.
    const struct {
        const char* Why;
        ChartRequestTexts Fields;
        const char* MessagePart;
    } cases[] = {
        {"fractional width", {"51", "49", "12", "1200.5", "900", "6"}, "Ширина карты «1200.5»"},
        {"narrow", {"51", "49", "12", "99", "900", "6"}, "целое число пикселей от 100 до 10000"},
        {"tall", {"51", "49", "12", "1200", "10001", "6"}, "Высота карты"},
        {"scale", {"51", "49", "0", "1200", "900", "6"}, "Масштаб карты «0»"},
        {"limit", {"51", "49", "12", "1200", "900", "9"}, "Предельная звёздная величина «9»"},
        {"no limit", {"51", "49", "12", "1200", "900", ""}, "не указано"},
        {"ra", {"25h", "49", "12", "1200", "900", "6"}, "часов должно быть меньше 24"},
        {"too wide", {"51", "49", "2", "1200", "900", "6"}, "Карта слишком широка"},
    };
    EXPECT_NO_THROW(TypedChartRequest(good));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        try {
            TypedChartRequest(c.Fields);
            ADD_FAILURE() << "accepted";
        } catch (const TrailvaneError& error) {
            EXPECT_NE(std::string(error.what()).find(c.MessagePart), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace trailvane
