// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/DateChecks.h"

#include "base/Conversions.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

// Length in UTF-16 units, as a text field counts characters.
std::size_t TextLength(std::string_view utf8) {
    std::size_t length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            length += byte >= 0xF0 ? 2 : 1;
        }
    }
    return length;
}

}  // namespace

std::variant<CheckedDate, std::string> CheckEntryDate(std::string_view dayText,
                                                      std::string_view monthText,
                                                      std::string_view yearText) {
    CheckedDate date;
    date.Day = StrToInt(dayText);
    if (date.Day > 31) {
        return std::string(texts::DayRefused);
    }
    date.Month = StrToInt(monthText);
    if (date.Month > 12) {
        return std::string(texts::MonthRefused);
    }
    if (TextLength(yearText) != 4) {
        return std::string(texts::YearRefused);
    }
    date.Year = StrToInt(yearText);
    return date;
}

std::u16string DataFileName(std::u16string_view chosen) {
    std::u16string name(chosen);
    if (!HasFileEnding(chosen, u".tvd")) {
        name += u".tvd";
    }
    return name;
}

}  // namespace trailvane
