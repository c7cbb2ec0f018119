// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"
#include "base/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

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
    for (const int number : {
             EEXIST, EBUSY,  ETXTBSY, EMFILE, ENFILE,  ENOMEM, EFBIG,  ELOOP,        EXDEV,
             EINVAL, EAGAIN, EINTR,   ENXIO,  ENODEV,  ESPIPE, EFAULT, EOVERFLOW,    EBADF,
             ENOENT, EACCES, EPERM,   EISDIR, ENOTDIR, ENOSPC, EROFS,  ENAMETOOLONG, EIO,
#ifdef EDQUOT  // not on Windows, as the next
             EDQUOT,
#endif
#ifdef ESTALE
             ESTALE,
#endif
         }) {
        EXPECT_EQ(SystemReason(number).find(std::to_string(number)), std::string::npos)
            << number << ": " << SystemReason(number);
    }
    EXPECT_NE(SystemReason(ECONNREFUSED).find(std::to_string(ECONNREFUSED)), std::string::npos);
    EXPECT_NE(SystemReason(4242).find("4242"), std::string::npos);
}

// Fault: a word quoted from a file copied its bytes as they were, so a file that is not UTF-8
// (or holds a zero byte) made a message that is not text, or one cut short.
TEST(QuotedTextTest, BytesThatAreNotUtf8ShowAsTheReplacementCharacter) {
    using namespace std::string_view_literals;
    const std::string_view replacement = "\uFFFD";
    struct Case {
        std::string_view Word;
        std::string Shown;
    };
    const Case cases[] = {
        {"rotation", "rotation"},
        {"поворот", "поворот"},
        {"ro\xB8"
         "ation",
         "ro" + std::string(replacement) + "ation"},
        {"a\0b"sv, "a" + std::string(replacement) + "b"},
        {"\xC0\xAF", std::string(replacement) + std::string(replacement)},  // overlong '/'
        {"\xED\xA0\x80", std::string(replacement) + std::string(replacement) +
                             std::string(replacement)},  // a surrogate
        {"\xF4\x90\x80\x80"
         "x",
         std::string(replacement) + std::string(replacement) + std::string(replacement) +
             std::string(replacement) + "x"},
        {"\xD0", std::string(replacement)},        // cut short at the end
        {"\xF0\x9F\x8C\xA0", "\xF0\x9F\x8C\xA0"},  // a four-byte character stays
    };
    for (const Case& c : cases) {
        const std::string message = texts::UnknownKey(c.Word);
        EXPECT_NE(message.find("«" + c.Shown + "»"), std::string::npos) << message;
        EXPECT_EQ(message.find('\0'), std::string::npos);
    }
}

TEST(QuotedTextTest, ChancesReadAsRussianWritesThem) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "p < 0,001"}, {0.0004, "p < 0,001"}, {0.001, "p = 0,001"}, {0.5371, "p = 0,537"}};
    for (const auto& [chance, text] : cases) {
        EXPECT_EQ(texts::Chance(chance), text);
    }
}

}  // namespace
}  // namespace trailvane
