// SPDX-License-Identifier: GPL-3.0-or-later
// The exact sentence a value that is not a whole number produces, wherever it stands in the file:
// short and long values, values reaching across the reader's pieces of the file, and values beyond
// 32 bits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Files.h"
#include "model/DataFile.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

using support::TempFolderTest;
using support::WriteBytes;

struct ErrorTextCase {
    const char* Name;
    std::string Content;
    int Line;
    std::string Shown;  // the value's text as the sentence quotes it
};

const std::string Header = "Trailvane file\r\n";

// Valid values on lines 2 .. count + 1, each padded with blanks to fill about `width` bytes.
std::string PaddedValues(int count, std::size_t width) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string line = std::to_string(i % 10);
        line.resize(width - 2, ' ');
        text += line + "\r\n";
    }
    return text;
}

std::vector<ErrorTextCase> Cases() {
    const std::string twentyFour(24, '7');
    // The reader takes the file in pieces of 16 KiB; these values cross the first boundary.
    const std::string beforeBoundary = Header + PaddedValues(4, 4092);  // ends at 16384
    return {
        {"LetterInValue", Header + "12a\r\n", 2, "12a"},
        {"SignAlone", Header + "1\r\n-\r\n", 3, "-"},
        {"TwoSigns", Header + "--5\r\n", 2, "--5"},
        {"SignInside", Header + "5-\r\n", 2, "5-"},
        {"AboveInt32", Header + "2147483648\r\n", 2, "2147483648"},
        {"BelowInt32", Header + "-2147483649\r\n", 2, "-2147483649"},
        {"DegreeSign", Header + "45\xC2\xB0\r\n", 2, "45\xC2\xB0"},
        {"TwentyFourCharacters", Header + twentyFour + "\r\n", 2, twentyFour},
        {"TwentyFiveCharacters", Header + twentyFour + "8\r\n", 2, twentyFour + "…"},
        {"TenThousandCharacters", Header + std::string(10000, '9') + "\r\n", 2,
         std::string(24, '9') + "…"},
        // The cut falls inside the degree sign: its first byte alone is no text, and shows as
        // the replacement character.
        {"DegreeSignCutAtTheLimit", Header + std::string(23, '1') + "\xC2\xB0\r\n", 2,
         std::string(23, '1') + "\uFFFD…"},
        {"TextAfterTheValueIsNotShown", Header + "12a and more\r\n", 2, "12a"},
        {"ErrorLaterInTheRecord", Header + "1\r\n2\r\n3\r\nx4\r\n5\r\n6\r\n7\r\n", 5, "x4"},
        // Whole records before the bad one, with a blank line and a line feed alone among them.
        {"ErrorAfterWholeRecords",
         Header + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n\r\n1\n2\n3\n4\n5\n6\n7\n" +
             "1\r\n2\r\n3\r\n4\r\n5\r\nday\r\n7\r\n",
         22, "day"},
        {"ErrorOnTheLastLineWithoutLineEnd", Header + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7x", 8, "7x"},
        {"ValueStartingAtTheBoundary", beforeBoundary + "12345678901234567890123456789\r\n", 6,
         "123456789012345678901234…"},
        {"ValueAcrossTheBoundary",
         beforeBoundary.substr(0, beforeBoundary.size() - 6) + "\r\n" +
             "abcdefghijklmnopqrstuvwxyz\r\n",
         6, "abcdefghijklmnopqrstuvwx…"},
        {"ShortValueAcrossTheBoundary",
         beforeBoundary.substr(0, beforeBoundary.size() - 3) + "\r\n" + "1q\r\n", 6, "1q"},
        {"LongValueAcrossTheBoundary",
         Header + std::string(16370, '5') + "z" + std::string(40, '5') + "\r\n", 2,
         std::string(24, '5') + "…"},
        {"ValueEndingAtTheBoundary",
         beforeBoundary.substr(0, beforeBoundary.size() - 4) + "\r\n" + "x1", 6, "x1"},
    };
}

class DataFileErrorTextTest : public TempFolderTest,
                              public ::testing::WithParamInterface<ErrorTextCase> {};

TEST_P(DataFileErrorTextTest, NamesTheFileTheLineAndTheValue) {
    const ErrorTextCase& c = GetParam();
    const auto file = Folder() / "ошибка.tvd";
    WriteBytes(file, c.Content);
    MeteorTable table{};
    std::int32_t loaded = 0;
    DataFileReader reader(file);
    ASSERT_TRUE(reader.IsDataFile());
    try {
        reader.ReadRecords(table, loaded, {});
        FAIL() << "no error";
    } catch (const InvalidFormatError& error) {
        EXPECT_EQ(error.Line(), c.Line);
        EXPECT_EQ(std::string(error.what()), "Неверный формат числа в файле «" + PathText(file) +
                                                 "», строка " + std::to_string(c.Line) + ": «" +
                                                 c.Shown + "» не является целым 32-битным числом.");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileErrorTextTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ErrorTextCase>& info) {
                             return info.param.Name;
                         });

}  // namespace
}  // namespace trailvane
