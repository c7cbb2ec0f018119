// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace trailvane {

// Base of every error the program reports to the observer; what() is a complete Russian sentence.
class TrailvaneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that is not a whole number in the 32-bit range.
class ConvertError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// A file that cannot be opened, read or written.
class FileError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// A data file value that is not a whole number.
class InvalidFormatError : public FileError {
public:
    InvalidFormatError(const std::string& message, int line) : FileError(message), m_line(line) {}
    int Line() const { return m_line; }

private:
    int m_line = 0;
};

// A chart that cannot be loaded as a BMP picture.
class PictureError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// Russian wording of an errno value, for messages that name a file and the reason.
std::string SystemReason(int errorNumber);

}  // namespace trailvane
