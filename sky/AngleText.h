// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace trailvane {

// A typed right ascension, in degrees: a plain number is degrees from 0 to 360, as before; hours,
// minutes and seconds as atlases print them are also read: "3h24.3m", "3h24m19s", "3ч24м19с",
// "3:24:19", "3:24.3". Only the last part may have decimals, after a point or a comma; blanks may
// separate the parts. `field` names the value in messages. Throws CalibrationError (Russian) naming
// the field and the text when it is empty, malformed or out of range.
double ParseRightAscension(std::string_view text, std::string_view field);

// A typed declination, in degrees from -90 to +90: a plain number, or degrees, minutes and seconds
// with their signs ("+49°51'", "+49°51'40\"", "49d51m") or colons ("49:51", "-0:30", whose sign
// holds for the whole angle even with zero degrees). Throws CalibrationError as above.
double ParseDeclination(std::string_view text, std::string_view field);

// A right ascension as "3h24,3m": hours and minutes to a tenth, a decimal comma.
std::string FormatRightAscension(double degrees);

// A declination as "+49°51′": its sign, degrees and whole minutes.
std::string FormatDeclination(double degrees);

}  // namespace trailvane
