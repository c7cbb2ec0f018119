// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "model/MeteorRecord.h"

namespace trailvane {

struct CheckedDate {
    std::int32_t Day = 0;
    std::int32_t Month = 0;
    std::int32_t Year = 0;
};

// Checks the typed day, month and year in the order the entry page asks for them. Returns the
// date, or the message that refuses it (texts::DayRefused, MonthRefused, YearRefused); text that is
// not a whole number throws ConvertError. Texts are UTF-8; the year's length is counted in
// characters as the edit field shows them.
std::variant<CheckedDate, std::string> CheckEntryDate(std::string_view dayText,
                                                      std::string_view monthText,
                                                      std::string_view yearText);

// The name a list is saved under: the chosen name, with ".tvd" appended unless it already ends so.
std::u16string DataFileName(std::u16string_view chosen);

}  // namespace trailvane
