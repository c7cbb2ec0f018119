// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/DateChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Texts.h"

namespace trailvane {
namespace {

struct CheckCase {
    const char* Day;
    const char* Month;
    const char* Year;
    std::string_view Refusal;  // empty: accepted as Date
    CheckedDate Date;
};

class EntryDateCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(EntryDateCheckTest, ChecksInOrder) {
    const CheckCase& c = GetParam();
    const auto result = CheckEntryDate(c.Day, c.Month, c.Year);
    if (c.Refusal.empty()) {
        ASSERT_TRUE(std::holds_alternative<CheckedDate>(result)) << std::get<std::string>(result);
        const auto& date = std::get<CheckedDate>(result);
        EXPECT_EQ(date.Day, c.Date.Day);
        EXPECT_EQ(date.Month, c.Date.Month);
        EXPECT_EQ(date.Year, c.Date.Year);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), c.Refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryDateCheckTest,
    ::testing::Values(CheckCase{"31", "12", "2003", {}, {31, 12, 2003}},
                      CheckCase{"31", "2", "2003", {}, {31, 2, 2003}},
                      CheckCase{"0", "0", "2003", {}, {0, 0, 2003}},
                      CheckCase{"-5", "-1", "2003", {}, {-5, -1, 2003}},
                      CheckCase{"12", "8", "0999", {}, {12, 8, 999}},
                      CheckCase{"32", "12", "2003", texts::DayRefused, {}},
                      CheckCase{"31", "13", "2003", texts::MonthRefused, {}},
                      CheckCase{"31", "12", "203", texts::YearRefused, {}},
                      CheckCase{"31", "12", "20031", texts::YearRefused, {}},
                      // Only the first failing check speaks; later fields are not even converted.
                      CheckCase{"32", "13", "20031", texts::DayRefused, {}},
                      CheckCase{"32", "abc", "x", texts::DayRefused, {}},
                      CheckCase{"5", "13", "x", texts::MonthRefused, {}},
                      CheckCase{"5", "8", "", texts::YearRefused, {}},
                      // The year's blanks count towards its four characters.
                      CheckCase{"5", "8", "2003 ", texts::YearRefused, {}},
                      CheckCase{"5", "8", " 203", {}, {5, 8, 203}}));

TEST(EntryDateTest, TextThatIsNoWholeNumberThrowsAtItsTurn) {
    struct Case {
        const char* Day;
        const char* Month;
        const char* Year;
    };
    for (const Case& c : std::vector<Case>{{"abc", "13", "x"},
                                           {"", "8", "2003"},
                                           {"5", "abc", "x"},
                                           {"5", "8", "20x3"},
                                           // Four characters, though eight bytes.
                                           {"5", "8", "гггг"}}) {
        EXPECT_THROW(CheckEntryDate(c.Day, c.Month, c.Year), ConvertError)
            << c.Day << " " << c.Month << " " << c.Year;
    }
}

TEST(SaveNameTest, AppendsTheEndingUnlessTheNameEndsExactlyWithIt) {
    struct Case {
        const char16_t* Chosen;
        const char16_t* Written;
    };
    for (const Case& c :
         std::vector<Case>{{u"august", u"august.tvd"},
                           {u"august.tvd", u"august.tvd"},
                           {u"august.TVD", u"august.TVD.tvd"},
                           {u"august.txt", u"august.txt.tvd"},
                           {u"/home/наблюдатель/август", u"/home/наблюдатель/август.tvd"},
                           {u"tvd", u"tvd.tvd"}}) {
        EXPECT_EQ(DataFileName(c.Chosen), c.Written);
    }
}

}  // namespace
}  // namespace trailvane
