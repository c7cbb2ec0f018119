// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <utility>

#include "base/Errors.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

using support::ReadBytes;
using support::Snapshot;
using support::TempFolderTest;
using support::WriteBytes;

namespace fs = std::filesystem;

// A folder whose own path leaves room for a short file name within the system's path limit, but
// not for the temporary file's longer one: no temporary file can be made there, whoever runs the
// test (folder permissions do not bind the superuser, the path limit does).
fs::path FolderAtThePathLimit(const fs::path& base) {
    constexpr std::size_t length = PATH_MAX - 16;  // room for "/a.tvd", none for ".trailvane-save."
    std::string folder = base.string();
    while (folder.size() < length) {
        folder += "/" + std::string(std::min<std::size_t>(200, length - folder.size() - 1), 'd');
    }
    fs::create_directories(folder);
    return folder;
}

std::string SaveError(const fs::path& target, const std::string& bytes) {
    try {
        ReplaceFileContents(target, bytes);
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

using ReplaceFileContentsTest = TempFolderTest;

// Fault: where no temporary file can be made, saving over an existing file fails, or leaves the
// old text's tail behind a shorter new one.
TEST_F(ReplaceFileContentsTest, WritesAnExistingFileInPlaceWhereNoTemporaryFileCanBeMade) {
    const fs::path folder = FolderAtThePathLimit(Folder());
    const fs::path target = folder / "a.tvd";
    const std::string shortText = "Trailvane file\r\n";
    const std::string longText = shortText + std::string(5000, '7') + "\r\n";
    for (const auto& [before, after] : {std::pair{shortText, longText}, {longText, shortText}}) {
        WriteBytes(target, before);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(SaveError(target, after), "");
        EXPECT_EQ(ReadBytes(target), after);
        // Nothing else appears, and the file keeps its permission bits.
        EXPECT_EQ(Snapshot(folder).size(), 1U);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Fault: the fallback hides why saving failed, or creates a file it should not.
TEST_F(ReplaceFileContentsTest, InPlaceFailuresNameTheFileAndTheReason) {
    const fs::path folder = FolderAtThePathLimit(Folder());
    const fs::path target = folder / "a.tvd";

    // No file there: the reason no temporary file could be made.
    const std::string missing = SaveError(target, "x");
    EXPECT_NE(missing.find(target.string()), std::string::npos) << missing;
    EXPECT_NE(missing.find(SystemReason(ENAMETOOLONG)), std::string::npos) << missing;
    EXPECT_TRUE(Snapshot(folder).empty());

    // A write failing midway, as on a full disk.
    WriteBytes(target, "earlier");
    std::string tooLarge;
    {
        const support::FileSizeLimit limit(1000);
        tooLarge = SaveError(target, std::string(4000, '7'));
    }
    EXPECT_NE(tooLarge.find(target.string()), std::string::npos) << tooLarge;
    EXPECT_NE(tooLarge.find(SystemReason(EFBIG)), std::string::npos) << tooLarge;
}

// Fault: a folder without write permission refuses a save over a file the user may write. The
// superuser is not bound by folder permissions; the path-limit tests above cover the same path.
TEST_F(ReplaceFileContentsTest, WritesInPlaceInAFolderWithoutWritePermission) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    }
    const fs::path folder = Folder() / "read only";
    fs::create_directory(folder);
    WriteBytes(folder / "august.tvd", "earlier text, longer than the new one");
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_EQ(SaveError(folder / "august.tvd", "new"), "");
    EXPECT_EQ(ReadBytes(folder / "august.tvd"), "new");
}

}  // namespace
}  // namespace trailvane
