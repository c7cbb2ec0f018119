// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cmath>

namespace trailvane::analysis_text {

// A number as Russian writes it, with a decimal comma and the digits asked for.
inline QString Decimal(double value, int digits) {
    // A value that rounds to zero is shown without a sign: "-0,0" reads as a sign error.
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -digits) ? 0.0 : value;
    return QString::number(shown, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A declination: its sign always shown.
inline QString Signed(double value, int digits) {
    const QString text = Decimal(value, digits);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char('+') + text;
}

}  // namespace trailvane::analysis_text
