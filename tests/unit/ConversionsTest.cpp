// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/NumberParser.h"

namespace trailvane {
namespace {

TEST(ConversionsTest, StrToIntTakesSignedWholeNumbersIn32Bits) {
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    for (const Case& c : std::vector<Case>{{"0", 0},
                                           {"-0", 0},
                                           {"+7", 7},
                                           {"0999", 999},
                                           {" 12\t", 12},
                                           {"2147483647", INT32_MAX},
                                           {"-2147483648", INT32_MIN},
                                           {"00000000000000000042", 42}}) {
        EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
    }
}

TEST(ConversionsTest, StrToIntRefusesAnythingElse) {
    for (const char* text : {"", " ", "-", "+", "12a", "1 2", "--1", "1.5", "2147483648",
                             "-2147483649", "99999999999999999999", "0x10"}) {
        EXPECT_THROW(StrToInt(text), ConvertError) << '"' << text << '"';
    }
}

// The parser StrToInt and the data-file reader share: the first failure from the left decides
// whether a text is no number or a number out of range, and StrToInt's message says which.
TEST(ConversionsTest, NumberParserReportsTheFirstFailure) {
    using Result = NumberParser::Result;
    struct Case {
        const char* Text;
        Result Outcome;
        std::int32_t Value;
    };
    for (const Case& c : std::vector<Case>{{"-2147483648", Result::Number, INT32_MIN},
                                           {"+2147483647", Result::Number, INT32_MAX},
                                           {"-", Result::NotANumber, 0},
                                           {"+-1", Result::NotANumber, 0},
                                           {"1-", Result::NotANumber, 0},
                                           {"2147483648", Result::OutOfRange, 0},
                                           {"-2147483649", Result::OutOfRange, 0},
                                           {"99999999999x", Result::OutOfRange, 0},
                                           {"x99999999999", Result::NotANumber, 0},
                                           {"12x99999999999", Result::NotANumber, 0}}) {
        NumberParser parser;
        for (const char* p = c.Text; *p != '\0'; ++p) {
            parser.Add(*p);
        }
        EXPECT_EQ(parser.Outcome(), c.Outcome) << c.Text;
        EXPECT_EQ(parser.Value(), c.Value) << c.Text;
        const std::string expected =
            c.Outcome == Result::OutOfRange
                ? "«" + std::string(c.Text) + "» выходит за пределы допустимых чисел."
                : "«" + std::string(c.Text) + "» не является целым числом.";
        if (c.Outcome != Result::Number) {
            try {
                StrToInt(c.Text);
                ADD_FAILURE() << c.Text << " was taken";
            } catch (const ConvertError& error) {
                EXPECT_EQ(error.what(), expected);
            }
        }
    }
}

TEST(ConversionsTest, RoundGoesHalfwayToEven) {
    struct Case {
        double Value;
        std::int64_t Rounded;
    };
    for (const Case& c : std::vector<Case>{{0.5, 0},
                                           {1.5, 2},
                                           {2.5, 2},
                                           {-0.5, 0},
                                           {-1.5, -2},
                                           {0.49999999999999994, 0},
                                           {14.6, 15},
                                           {-2.6, -3},
                                           {4294967295.5, 4294967296},
                                           {-9223372036854775808.0, INT64_MIN}}) {
        EXPECT_EQ(Round(c.Value), c.Rounded) << c.Value;
    }
    for (const double value :
         {9223372036854775808.0, -1e19, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_THROW(Round(value), ConvertError) << value;
    }
}

TEST(ConversionsTest, FloatToStrWritesWholeValuesWithoutDecimals) {
    struct Case {
        double Value;
        const char* Text;
    };
    for (const Case& c : std::vector<Case>{{8, "8"},
                                           {12, "12"},
                                           {-3, "-3"},
                                           {216.5, "216.5"},
                                           {0.1 + 0.2, "0.3"},
                                           {2147483648.0, "2147483648"}}) {
        EXPECT_EQ(FloatToStr(c.Value), c.Text) << c.Value;
    }
}

TEST(ConversionsTest, FileEndingComparesTheLastFourCharactersExactly) {
    struct Case {
        const char16_t* Name;
        bool HasEnding;
    };
    for (const Case& c : std::vector<Case>{{u"sky.bmp", true},
                                           {u"/home/наблюдатель/небо.bmp", true},
                                           {u".bmp", true},
                                           {u"sky.BMP", false},
                                           {u"sky.bmp ", false},
                                           {u"sky.bmpx", false},
                                           {u"bmp", false},
                                           {u"", false}}) {
        EXPECT_EQ(HasFileEnding(c.Name, u".bmp"), c.HasEnding);
    }
}

}  // namespace
}  // namespace trailvane
