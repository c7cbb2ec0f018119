// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Texts.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif

namespace trailvane {
namespace {

using support::ReadBytes;
using support::Snapshot;
using support::TempFolderTest;
using support::WriteBytes;

namespace fs = std::filesystem;

// The folder an observer on Windows keeps a night in, by its UTF-8 name.
const fs::path CyrillicFolder = fs::path(u8"Метеоры 2026");
constexpr std::string_view CyrillicFolderText = "Метеоры 2026";

std::string SaveError(const fs::path& target, const std::string& bytes) {
    try {
        ReplaceFileContents(target, bytes);
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

// The whole file read through the layer's descriptor calls, in pieces of `piece` bytes.
std::string ReadInPieces(const fs::path& file, std::size_t piece) {
    const OpenedForReading opened = OpenForReading(file);
    EXPECT_EQ(opened.Reason, "") << file;
    std::string contents;
    std::vector<char> buffer(piece);
    for (;;) {
        const std::ptrdiff_t n = ReadFromFile(opened.File.Get(), buffer.data(), buffer.size());
        EXPECT_GE(n, 0) << file;
        if (n <= 0) {
            return contents;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

using FileNameTest = TempFolderTest;

// Fault: a name outside the ANSI code page (any Cyrillic name on Windows) is lost on the way to the
// system or back into a message.
TEST_F(FileNameTest, PathsAndTheirTextsAreUtf8) {
    EXPECT_EQ(PathText(CyrillicFolder), CyrillicFolderText);
    EXPECT_EQ(PathFromText(CyrillicFolderText), CyrillicFolder);
    const fs::path file = CyrillicFolder / fs::path(u8"Персеиды.tvd");
    EXPECT_EQ(PathFromText(PathText(file)), file);
    EXPECT_EQ(PathText(file.filename()), "Персеиды.tvd");
}

// Fault: a file in a Cyrillic folder cannot be saved or read, or is made under a garbled name.
TEST_F(FileNameTest, SavesAndReadsInACyrillicFolderAndNamesItInMessages) {
    const fs::path folder = Folder() / CyrillicFolder;
    fs::create_directory(folder);
    const fs::path file = folder / fs::path(u8"Персеиды.tvd");
    ReplaceFileContents(file, "Trailvane file\r\n");
    EXPECT_EQ(ReadBytes(file), "Trailvane file\r\n");
    EXPECT_EQ(ReadFileContents(file), "Trailvane file\r\n");
    // The system lists the file under the very name given, and nothing else.
    ASSERT_EQ(Snapshot(folder).size(), 1U);
    EXPECT_EQ(Snapshot(folder).begin()->first.filename(), fs::path(u8"Персеиды.tvd"));

    const fs::path missing = folder / fs::path(u8"нет такого.tvd");
    try {
        ReadFileContents(missing);
        FAIL() << "reading a missing file succeeded";
    } catch (const FileError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message, texts::OpenFailed(PathText(missing), SystemReason(ENOENT)));
        EXPECT_NE(message.find(CyrillicFolderText), std::string::npos) << message;
        EXPECT_NE(message.find("нет такого.tvd"), std::string::npos) << message;
    }
    const fs::path noFolder = folder / fs::path(u8"нет папки") / "a.tvd";
    EXPECT_EQ(SaveError(noFolder, "x"),
              texts::SaveFailed(PathText(noFolder), SystemReason(ENOENT)));
}

struct BytesCase {
    const char* Name;
    std::string Bytes;
};

std::string EveryByte() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

class FileBytesTest : public TempFolderTest, public ::testing::WithParamInterface<BytesCase> {};

// Fault: a file is written or read in text mode, which on Windows turns "\n" into "\r\n" on the way
// out, "\r\n" into "\n" on the way in, and stops at a Ctrl-Z.
TEST_P(FileBytesTest, KeepsEveryByte) {
    const std::string& bytes = GetParam().Bytes;
    const fs::path file = Folder() / "night.tvd";
    // Over a longer file, whose tail must go.
    WriteBytes(file, std::string(3000, '7'));
    ReplaceFileContents(file, bytes);
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(ReadFileContents(file), bytes);
    EXPECT_EQ(ReadFileContents(file, 5), bytes.substr(0, 5));
    EXPECT_EQ(ReadInPieces(file, 3), bytes);

    const OpenedForReading opened = OpenForReading(file);
    ASSERT_TRUE(opened.File.IsOpen());
    std::string tail(bytes.size(), '\0');
    const std::ptrdiff_t n = ReadFromFileAt(opened.File.Get(), tail.data(), tail.size(), 2);
    ASSERT_EQ(n, static_cast<std::ptrdiff_t>(bytes.size()) - 2);
    EXPECT_EQ(tail.substr(0, bytes.size() - 2), bytes.substr(2));
    EXPECT_EQ(ReadFromFileAt(opened.File.Get(), tail.data(), tail.size(),
                             static_cast<std::int64_t>(bytes.size()) + 10),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileBytesTest,
    ::testing::Values(BytesCase{"DataFile",
                                "Trailvane file\r\n120\r\n45\r\n160\r\n80\r\n12\r\n8\r\n2003\r\n"},
                      BytesCase{"LoneLineEnds", "a\nb\rc\r\n\n\r\r\nd"},
                      BytesCase{"CtrlZ",
                                "1\r\n\x1a"
                                "2\r\n\x1a"},
                      BytesCase{"ZeroBytes", std::string("a\0\r\n\0b", 6)},
                      BytesCase{"EveryByte", EveryByte()}),
    [](const ::testing::TestParamInfo<BytesCase>& info) { return info.param.Name; });

using FileReadTest = TempFolderTest;

// Fault: reading at an offset moves the file's position (as ReadFile at an offset does on Windows),
// so the reading that goes on after it skips bytes.
TEST_F(FileReadTest, ReadingAtAnOffsetLeavesThePosition) {
    const fs::path file = Folder() / "chart.bmp";
    WriteBytes(file, "0123456789");
    const OpenedForReading opened = OpenForReading(file);
    ASSERT_TRUE(opened.File.IsOpen());
    std::string piece(3, '\0');
    ASSERT_EQ(ReadFromFile(opened.File.Get(), piece.data(), piece.size()), 3);
    EXPECT_EQ(piece, "012");
    ASSERT_EQ(ReadFromFileAt(opened.File.Get(), piece.data(), piece.size(), 6), 3);
    EXPECT_EQ(piece, "678");
    ASSERT_EQ(ReadFromFile(opened.File.Get(), piece.data(), piece.size()), 3);
    EXPECT_EQ(piece, "345");
}

// Fault: a folder, or a missing file, is opened and read as if it were an empty file.
TEST_F(FileReadTest, RefusesAFolderAndAMissingFile) {
    const OpenedForReading folder = OpenForReading(Folder());
    EXPECT_FALSE(folder.File.IsOpen());
    EXPECT_EQ(folder.Reason, SystemReason(EISDIR));
    const OpenedForReading missing = OpenForReading(Folder() / "missing.tvd");
    EXPECT_FALSE(missing.File.IsOpen());
    EXPECT_EQ(missing.Error, ENOENT);
    EXPECT_EQ(missing.Reason, SystemReason(ENOENT));
}

using ReplaceFileContentsTest = TempFolderTest;

// Fault: a save writes into the old file, so that a failure midway leaves neither the old text nor
// the new, instead of putting a complete new file in its place.
TEST_F(ReplaceFileContentsTest, ReplacesTheOldFileWithoutWritingIntoIt) {
    const fs::path target = Folder() / "august.tvd";
    const fs::path twin = Folder() / "twin.tvd";
    WriteBytes(target, "earlier\r\n");
    // A second name for the old file: it shows the old file's bytes whatever happens to the name.
    fs::create_hard_link(target, twin);
    ReplaceFileContents(target, "new\r\n");
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    EXPECT_EQ(ReadBytes(twin), "earlier\r\n");
    // No temporary file is left beside them.
    EXPECT_EQ(Snapshot(Folder()).size(), 2U);
}

// Fault: a file the user may not write is written anyway or damaged, or refused with a message
// that does not say why; or the refused save leaves its temporary file behind.
TEST_F(ReplaceFileContentsTest, RefusesAReadOnlyFileAndKeepsItWhole) {
    if (!support::PermissionsBind()) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const fs::path folder = Folder() / CyrillicFolder;
    fs::create_directory(folder);
    const fs::path target = folder / "august.tvd";
    WriteBytes(target, "Trailvane file\r\n1\r\n");
    constexpr fs::perms writing =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(target, writing, fs::perm_options::remove);
#ifndef _WIN32
    // Here a file's permissions guard its bytes and its folder's guard replacing it; on Windows a
    // read-only file may not be replaced either.
    fs::permissions(folder, writing, fs::perm_options::remove);
#endif
    const auto before = Snapshot(folder);
    EXPECT_EQ(SaveError(target, "new"), texts::SaveFailed(PathText(target), SystemReason(EACCES)));
    EXPECT_EQ(Snapshot(folder), before);
}

#ifndef _WIN32
// The cases below need what only POSIX systems give: a path limit that a longer temporary name
// passes, a file size limit to fail a write midway, and folder permissions that bind (a folder's
// read-only attribute means nothing to Windows).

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
    if (!support::PermissionsBind()) {
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    }
    const fs::path folder = Folder() / "read only";
    fs::create_directory(folder);
    WriteBytes(folder / "august.tvd", "earlier text, longer than the new one");
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_EQ(SaveError(folder / "august.tvd", "new"), "");
    EXPECT_EQ(ReadBytes(folder / "august.tvd"), "new");
}
#endif

}  // namespace
}  // namespace trailvane
