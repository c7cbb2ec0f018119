// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "viewer/DateRange.h"

namespace trailvane {
namespace {

constexpr std::array<int, 12> MonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

TEST(CalendarTest, EveryRealDateCountsOnAndConvertsBack) {
    for (const bool leap : {false, true}) {
        std::int32_t expected = 0;
        for (int month = 1; month <= 12; ++month) {
            const int length =
                MonthLengths[static_cast<std::size_t>(month - 1)] + (leap && month == 2);
            for (int day = 1; day <= length; ++day) {
                const std::int32_t dayOfYear = DayOfYear(day, month, leap);
                ASSERT_EQ(dayOfYear, ++expected) << day << "." << month << " leap " << leap;
                const FractionalDate back = SplitDayOfYear(dayOfYear, leap);
                ASSERT_EQ(back.Day, day) << dayOfYear << " leap " << leap;
                ASSERT_EQ(back.Month, month) << dayOfYear << " leap " << leap;
            }
        }
        EXPECT_EQ(expected, leap ? 366 : 365);
    }
}

struct SplitCase {
    double Value;
    bool Leap;
    double Day;
    double Month;
};

TEST(CalendarTest, SplitsBoundaryAndFractionalValues) {
    const std::vector<SplitCase> cases{
        {60, false, 1, 3},       {60, true, 29, 2},    {31, false, 31, 1},
        {31, true, 31, 1},       {32, false, 1, 2},    {32, true, 1, 2},
        {31.5, false, 0.5, 2},   {31.5, true, 0.5, 2}, {60.5, true, 0.5, 3},
        {60.5, false, 1.5, 3},   {59, false, 28, 2},   {59.25, false, 0.25, 3},
        {0, false, 0, 1},        {-3, true, -3, 1},    {365, false, 31, 12},
        {365, true, 30, 12},     {366, true, 31, 12},  {366, false, 32, 12},
        {400, false, 66, 12},    {400, true, 65, 12},  {334.5, false, 0.5, 12},
        {334.5, true, 29.5, 11},
    };
    for (const SplitCase& c : cases) {
        const FractionalDate date = SplitDayOfYear(c.Value, c.Leap);
        EXPECT_EQ(date.Day, c.Day) << c.Value << " leap " << c.Leap;
        EXPECT_EQ(date.Month, c.Month) << c.Value << " leap " << c.Leap;
    }
}

TEST(CalendarTest, DayIsNotCheckedAgainstItsMonth) {
    EXPECT_EQ(DayOfYear(29, 2, false), 60);
    EXPECT_EQ(DayOfYear(30, 2, false), 61);
    EXPECT_EQ(DayOfYear(0, 1, true), 0);
    EXPECT_EQ(DayOfYear(-5, 3, false), 54);
}

TEST(CalendarTest, MonthOutsideTheYearCountsFromItsStartOrEnd) {
    struct Case {
        std::int32_t Day, Month;
        bool Leap;
        std::int32_t DayOfYear;
    };
    for (const Case& c : std::vector<Case>{{5, 0, false, 5},
                                           {5, -7, true, 5},
                                           {5, INT32_MIN, false, 5},
                                           {5, 13, false, 370},
                                           {5, 13, true, 371},
                                           {5, INT32_MAX, false, 370}}) {
        EXPECT_EQ(DayOfYear(c.Day, c.Month, c.Leap), c.DayOfYear) << c.Day << "." << c.Month;
    }
}

TEST(CalendarTest, DayOfYearWrapsIn32Bits) {
    EXPECT_EQ(DayOfYear(INT32_MAX, 12, false), INT32_MIN + 333);
    EXPECT_EQ(DayOfYear(INT32_MAX, 13, true), INT32_MIN + 365);
}

TEST(DateRangeTest, SpanWrapsIn32BitsBeforeTheFloatingPointSteps) {
    // INT32_MAX - (-1) wraps to INT32_MIN.
    EXPECT_EQ(RangeDayOfYear(0, 366, -1, INT32_MAX), -1.0);
    EXPECT_EQ(RangeDayOfYear(366, 366, -1, INT32_MAX), -2147483649.0);
    EXPECT_EQ(RangeDayOfYear(183, 366, -1, INT32_MAX), -1073741825.0);
    EXPECT_EQ(RangeDayOfYear(366, 366, INT32_MAX, INT32_MIN), 2147483648.0);
}

TEST(DateRangeTest, RangeLabelsRoundHalvesToEven) {
    struct Case {
        FractionalDate Date;
        const char* Text;
    };
    for (const Case& c : std::vector<Case>{{{4.5, 8}, "4.8"},
                                           {{5.5, 8}, "6.8"},
                                           {{14.6, 8}, "15.8"},
                                           {{0.3, 2}, "0.2"},
                                           {{0.5, 2}, "0.2"},
                                           {{-0.5, 1}, "0.1"},
                                           {{-1.5, 1}, "-2.1"},
                                           {{31, 12}, "31.12"}}) {
        EXPECT_EQ(RangeDateText(c.Date), c.Text) << c.Date.Day << "." << c.Date.Month;
    }
}

TEST(DateRangeTest, EarliestAndLatestLabelsPadToTwoDigits) {
    struct Case {
        CalendarDate Date;
        const char* Text;
    };
    for (const Case& c : std::vector<Case>{{{5, 8}, "05.08"},
                                           {{31, 12}, "31.12"},
                                           {{10, 1}, "10.01"},
                                           {{0, 0}, "00.00"},
                                           {{-5, 13}, "0-5.13"}}) {
        EXPECT_EQ(TwoDigitDateText(c.Date), c.Text);
    }
}

TEST(DateRangeTest, HoverLabelIsUnpadded) {
    EXPECT_EQ(HoverDateText({0, 0, 0, 0, 5, 8, 2003}), "5.8.2003");
    EXPECT_EQ(HoverDateText({0, 0, 0, 0, 5, 8, 3}), "5.8.3");
    EXPECT_EQ(HoverDateText({0, 0, 0, 0, -5, 0, INT32_MIN}), "-5.0.-2147483648");
}

TEST(DateRangeTest, EarliestAndLatestFollowMonthThenDay) {
    struct Case {
        const char* Name;
        std::vector<CalendarDate> Dates;  // in file order
        CalendarDate Earliest, Latest;
    };
    const std::vector<Case> cases{
        {"none", {}, {31, 12}, {1, 1}},
        {"one", {{12, 8}}, {12, 8}, {12, 8}},
        {"across new year", {{30, 12}, {2, 1}}, {2, 1}, {30, 12}},
        {"month first", {{3, 8}, {28, 7}, {12, 8}, {1, 8}}, {28, 7}, {12, 8}},
        {"month 13 and 0", {{1, 13}, {12, 8}, {5, 0}}, {5, 0}, {1, 13}},
    };
    for (const Case& c : cases) {
        CalendarDate earliest{31, 12};
        CalendarDate latest{1, 1};
        for (const CalendarDate& d : c.Dates) {
            UpdateDates({0, 0, 0, 0, d.Day, d.Month, 2003}, earliest, latest);
        }
        EXPECT_EQ(earliest, c.Earliest) << c.Name;
        EXPECT_EQ(latest, c.Latest) << c.Name;
    }
}

// Meteors of 28 July, 3 August and 12 August, both leap-year choices clear.
TEST(DateRangeTest, SlidersSelectTheTrailsOfTheirRange) {
    const std::vector<MeteorRecord> meteors{
        {0, 0, 0, 0, 28, 7, 2003}, {0, 0, 0, 0, 3, 8, 2003}, {0, 0, 0, 0, 12, 8, 2004}};
    const std::int32_t earliest = DayOfYear(28, 7, false);
    const std::int32_t latest = DayOfYear(12, 8, false);
    ASSERT_EQ(earliest, 209);
    ASSERT_EQ(latest, 224);

    struct Case {
        int StartPosition, EndPosition;
        double StartDayOfYear;
        const char* StartText;
        const char* EndText;
        std::vector<bool> Drawn;
    };
    const std::vector<Case> cases{
        {0, 366, 209, "28.7", "12.8", {true, true, true}},
        {183, 366, 216.5, "4.8", "12.8", {false, false, true}},
        {183, 183, 216.5, "4.8", "4.8", {false, false, false}},
        {0, 0, 209, "28.7", "28.7", {true, false, false}},
    };
    for (const Case& c : cases) {
        const double start = RangeDayOfYear(c.StartPosition, 366, earliest, latest);
        const double end = RangeDayOfYear(c.EndPosition, 366, earliest, latest);
        EXPECT_EQ(start, c.StartDayOfYear);
        const FractionalDate rangeStart = SplitDayOfYear(start, false);
        const FractionalDate rangeEnd = SplitDayOfYear(end, false);
        EXPECT_EQ(RangeDateText(rangeStart), c.StartText);
        EXPECT_EQ(RangeDateText(rangeEnd), c.EndText);
        for (std::size_t i = 0; i < meteors.size(); ++i) {
            EXPECT_EQ(AfterStart(meteors[i], rangeStart) && BeforeEnd(meteors[i], rangeEnd),
                      c.Drawn[i])
                << "positions " << c.StartPosition << ", " << c.EndPosition << ", meteor " << i + 1;
        }
    }
}

TEST(DateRangeTest, RangeEndsCompareMonthThenDayInclusively) {
    struct Case {
        std::int32_t Day, Month;
        bool AfterStart, BeforeEnd;
    };
    // From day 0.4 of February to day 10 of March.
    const FractionalDate start{0.4, 2};
    const FractionalDate end{10, 3};
    for (const Case& c : std::vector<Case>{{31, 1, false, true},
                                           {0, 2, false, true},
                                           {1, 2, true, true},
                                           {40, 2, true, true},
                                           {10, 3, true, true},
                                           {11, 3, true, false},
                                           {-5, 4, true, false},
                                           {5, 0, false, true},
                                           {5, 13, true, false}}) {
        const MeteorRecord r{0, 0, 0, 0, c.Day, c.Month, 2003};
        EXPECT_EQ(AfterStart(r, start), c.AfterStart) << c.Day << "." << c.Month;
        EXPECT_EQ(BeforeEnd(r, end), c.BeforeEnd) << c.Day << "." << c.Month;
    }
}

// The days of the month, the day after and the "D.M" reader were written three times before, once
// with day 0 allowed and with signs and exponents let through the number reader; these are the
// answers of a printed calendar.
TEST(CalendarTest, MonthLengthsAndTheDayAfter) {
    for (const bool leap : {false, true}) {
        for (int month = 1; month <= 12; ++month) {
            EXPECT_EQ(DaysInMonth(month, leap),
                      MonthLengths[static_cast<std::size_t>(month - 1)] + (leap && month == 2))
                << month << " leap " << leap;
        }
        EXPECT_EQ(DaysInMonth(0, leap), 0);
        EXPECT_EQ(DaysInMonth(13, leap), 0);
    }
    struct Case {
        CalendarDate Day;
        std::optional<CalendarDate> Next;
    };
    for (const Case& c : std::vector<Case>{{{28, 2}, CalendarDate{29, 2}},
                                           {{29, 2}, CalendarDate{1, 3}},
                                           {{30, 4}, CalendarDate{1, 5}},
                                           {{31, 1}, CalendarDate{1, 2}},
                                           {{31, 12}, std::nullopt},
                                           {{30, 2}, std::nullopt},
                                           {{0, 5}, std::nullopt}}) {
        EXPECT_EQ(NextDay(c.Day), c.Next) << c.Day.Day << "." << c.Day.Month;
    }
}

TEST(CalendarTest, ReadsDayAndMonth) {
    struct Case {
        const char* Text;
        bool DayZero;
        std::optional<CalendarDate> Date;
    };
    for (const Case& c : std::vector<Case>{{"12.8", false, CalendarDate{12, 8}},
                                           {"05.08", false, CalendarDate{5, 8}},
                                           {"29.2", false, CalendarDate{29, 2}},
                                           {"31.12", false, CalendarDate{31, 12}},
                                           {"30.2", false, std::nullopt},
                                           {"31.4", false, std::nullopt},
                                           {"0.8", false, std::nullopt},
                                           {"0.8", true, CalendarDate{0, 8}},
                                           {"0.13", true, std::nullopt},
                                           {"+5.8", false, std::nullopt},
                                           {"-1.8", false, std::nullopt},
                                           {"1e1.8", false, std::nullopt},
                                           {"5.8.0", false, std::nullopt},
                                           {"5,8", false, std::nullopt},
                                           {"5.", false, std::nullopt},
                                           {".8", false, std::nullopt},
                                           {"", false, std::nullopt}}) {
        EXPECT_EQ(ParseDayMonth(c.Text, c.DayZero), c.Date) << '"' << c.Text << '"';
    }
}

}  // namespace
}  // namespace trailvane
