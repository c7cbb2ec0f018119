// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace trailvane {
namespace {

bool HasLatinLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Fault: an errno value without a wording of its own falls back to the system's English text.
TEST(SystemReasonTest, EveryErrnoValueReadsInRussian) {
    for (int number = -1; number <= 140; ++number) {
        const std::string reason = SystemReason(number);
        EXPECT_FALSE(reason.empty()) << number;
        EXPECT_FALSE(HasLatinLetter(reason)) << number << ": " << reason;
    }
}

// Fault: a value that opening, reading, writing, renaming or flushing a file gives is reported only
// by its number.
TEST(SystemReasonTest, FileErrorsHaveWordingsAndOthersTheirNumber) {
    for (const int number :
         {EEXIST, EBUSY,  ETXTBSY, EMFILE, ENFILE,  ENOMEM, EFBIG,  EDQUOT,       ELOOP,  EXDEV,
          EINVAL, EAGAIN, EINTR,   ENXIO,  ENODEV,  ESPIPE, EFAULT, EOVERFLOW,    ESTALE, EBADF,
          ENOENT, EACCES, EPERM,   EISDIR, ENOTDIR, ENOSPC, EROFS,  ENAMETOOLONG, EIO}) {
        EXPECT_EQ(SystemReason(number).find(std::to_string(number)), std::string::npos)
            << number << ": " << SystemReason(number);
    }
    EXPECT_NE(SystemReason(ECONNREFUSED).find(std::to_string(ECONNREFUSED)), std::string::npos);
    EXPECT_NE(SystemReason(4242).find("4242"), std::string::npos);
}

}  // namespace
}  // namespace trailvane
