// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Calendar.h"

#include "base/Int32.h"

namespace trailvane {

std::int32_t DayOfYear(std::int32_t day, std::int32_t month, bool leap) {
    const auto& row = DaysBeforeMonth[leap ? 1 : 0];
    std::int32_t before = 0;
    if (month > 12) {
        before = leap ? 366 : 365;
    } else if (month >= 1) {
        before = row[static_cast<std::size_t>(month - 1)];
    }
    return WrapAdd(before, day);
}

FractionalDate SplitDayOfYear(double value, bool leap) {
    const auto& row = DaysBeforeMonth[leap ? 1 : 0];
    if (value <= 31.0) {
        return {value, 1.0};
    }
    int month = 12;
    while (row[static_cast<std::size_t>(month - 1)] >= value) {
        --month;
    }
    return {value - row[static_cast<std::size_t>(month - 1)], static_cast<double>(month)};
}

}  // namespace trailvane
