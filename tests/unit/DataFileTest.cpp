// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Files.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif

namespace trailvane {
namespace {

using support::ReadBytes;
using support::TempFolderTest;
using support::WriteBytes;

const MeteorRecord AugustMeteor{120, 45, 160, 80, 12, 8, 2003};
const std::string AugustFile = "Trailvane file\r\n120\r\n45\r\n160\r\n80\r\n12\r\n8\r\n2003\r\n";

MeteorTable TableOf(const std::vector<MeteorRecord>& records) {
    MeteorTable table{};
    std::copy(records.begin(), records.end(), table.begin());
    return table;
}

// Distinct values per record, so a shifted or repeated record shows.
MeteorRecord NumberedMeteor(int i) {
    return {i, -i, i + 1, -(i + 1), i % 31, i % 12, 2000 + i};
}

std::string NumberedFile(int records) {
    std::string text = "Trailvane file\r\n";
    for (int i = 1; i <= records; ++i) {
        const MeteorRecord r = NumberedMeteor(i);
        for (const int value : {r.StartX, r.StartY, r.EndX, r.EndY, r.Day, r.Month, r.Year}) {
            text += std::to_string(value) + "\r\n";
        }
    }
    return text;
}

struct ReadResult {
    bool IsDataFile = false;
    std::optional<DataFileReader::ReadEnd> End;  // empty when the read stopped with an error
    std::int32_t LoadedCount = 0;
    int ErrorLine = 0;
    std::string ErrorText;
};

ReadResult Read(const std::filesystem::path& file, MeteorTable& table,
                const DataFileReader::Visitor& visitor = {}) {
    ReadResult result;
    DataFileReader reader(file);
    result.IsDataFile = reader.IsDataFile();
    if (!result.IsDataFile) {
        return result;
    }
    try {
        result.End = reader.ReadRecords(table, result.LoadedCount, visitor);
    } catch (const InvalidFormatError& error) {
        result.ErrorLine = error.Line();
        result.ErrorText = error.what();
    }
    return result;
}

using DataFileTest = TempFolderTest;

TEST_F(DataFileTest, OneMeteorIsTheHeaderAndSevenLines) {
    const auto file = Folder() / "august.tvd";
    WriteDataFile(file, TableOf({AugustMeteor}), 1);
    EXPECT_EQ(ReadBytes(file), AugustFile);
    EXPECT_EQ(FormatDataFile(TableOf({AugustMeteor}), 1), AugustFile);
}

TEST_F(DataFileTest, EmptyListIsTheHeaderAloneAndReadsNoRecord) {
    const auto file = Folder() / "empty.tvd";
    WriteDataFile(file, TableOf({AugustMeteor}), 0);
    EXPECT_EQ(ReadBytes(file), "Trailvane file\r\n");

    MeteorTable table{};
    int callbacks = 0;
    const DataFileReader::Visitor visitor{[&](const MeteorRecord&) { ++callbacks; },
                                          [&](const MeteorRecord&) { ++callbacks; }};
    const ReadResult result = Read(file, table, visitor);
    EXPECT_TRUE(result.IsDataFile);
    EXPECT_EQ(result.End, DataFileReader::ReadEnd::EndOfFile);
    EXPECT_EQ(result.LoadedCount, 0);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(DataFileTest, RoundTripKeepsNegativeAndExtremeValues) {
    const std::vector<MeteorRecord> records{
        {-3, -17, 40, 2, 1, 1, 2004},
        {0, 0, 0, 0, 0, 0, 0},
        {INT32_MIN, INT32_MAX, -1, 1, -5, 13, -2003},
    };
    const auto file = Folder() / "list.tvd";
    WriteDataFile(file, TableOf(records), static_cast<std::int32_t>(records.size()));
    EXPECT_EQ(ReadBytes(file).substr(16, 9), "-3\r\n-17\r\n");

    MeteorTable table{};
    const ReadResult result = Read(file, table);
    EXPECT_EQ(result.End, DataFileReader::ReadEnd::EndOfFile);
    ASSERT_EQ(result.LoadedCount, 3);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(table[i], records[i]) << "slot " << i + 1;
    }

    // A shorter list saved over a longer one leaves none of the longer one's bytes behind.
    WriteDataFile(file, TableOf({AugustMeteor}), 1);
    EXPECT_EQ(ReadBytes(file), AugustFile);
}

struct ReadCase {
    const char* Name;
    std::string Content;
    bool IsDataFile;
    std::vector<MeteorRecord> Records;  // the slots filled, complete or not
    int ErrorLine;                      // 0: the read reaches the end of the file
};

std::string LfOnly(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

class DataFileReadTest : public TempFolderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DataFileReadTest, ReadsAsExpected) {
    const ReadCase& c = GetParam();
    const auto file = Folder() / "case.tvd";
    WriteBytes(file, c.Content);

    MeteorTable table{};
    const ReadResult result = Read(file, table);
    ASSERT_EQ(result.IsDataFile, c.IsDataFile);
    if (!c.IsDataFile) {
        return;
    }
    EXPECT_EQ(result.LoadedCount, static_cast<std::int32_t>(c.Records.size()));
    for (std::size_t i = 0; i < c.Records.size(); ++i) {
        EXPECT_EQ(table[i], c.Records[i]) << "slot " << i + 1;
    }
    EXPECT_EQ(table[c.Records.size()], MeteorRecord{}) << "slot after the last one read";
    EXPECT_EQ(result.ErrorLine, c.ErrorLine) << result.ErrorText;
    if (c.ErrorLine == 0) {
        EXPECT_EQ(result.End, DataFileReader::ReadEnd::EndOfFile);
    } else {
        EXPECT_NE(result.ErrorText.find(PathText(file)), std::string::npos) << result.ErrorText;
        EXPECT_NE(result.ErrorText.find("строка " + std::to_string(c.ErrorLine)), std::string::npos)
            << result.ErrorText;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileReadTest,
    ::testing::Values(
        ReadCase{"CrLf", AugustFile, true, {AugustMeteor}, 0},
        ReadCase{"LfOnly", LfOnly(AugustFile), true, {AugustMeteor}, 0},
        ReadCase{"NoFinalLineEnd",
                 "Trailvane file\r\n120\r\n45\r\n160\r\n80\r\n12\r\n8\r\n2003",
                 true,
                 {AugustMeteor},
                 0},
        ReadCase{"TextAfterValue",
                 "Trailvane file\r\n120 px\r\n45\r\n160\r\n80\r\n12\r\n8\r\n2003\r\n",
                 true,
                 {AugustMeteor},
                 0},
        ReadCase{"BlankLinesAndBlanksBeforeValues",
                 "Trailvane file\n\n  120\n\r\n\t45\n160\n\n\n80\n 12\n8\n2003\n",
                 true,
                 {AugustMeteor},
                 0},
        ReadCase{"TrailingEmptyLines", AugustFile + "\r\n\r\n  \r\n", true, {AugustMeteor}, 0},
        ReadCase{"RecordCutShort", AugustFile + "1\r\n2\r\n3\r\n", true, {AugustMeteor}, 0},
        ReadCase{"HeaderOnlyWithoutLineEnd", "Trailvane file", true, {}, 0},
        // A value that does not convert stops the read; the record it belongs to is counted.
        ReadCase{"LetterInValue",
                 "Trailvane file\r\n12a\r\n45\r\n160\r\n80\r\n12\r\n8\r\n2003\r\n",
                 true,
                 {MeteorRecord{}},
                 2},
        ReadCase{"AboveInt32",
                 AugustFile + "1\r\n2\r\n2147483648\r\n4\r\n5\r\n6\r\n7\r\n",
                 true,
                 {AugustMeteor, MeteorRecord{1, 2}},
                 11},
        ReadCase{"BelowInt32",
                 AugustFile + "1\r\n-2147483649\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
                 true,
                 {AugustMeteor, MeteorRecord{1}},
                 10},
        // Only bytes of code 32 or below end a value; those of a UTF-8 degree sign do not.
        ReadCase{"NonAsciiAfterDigits",
                 "Trailvane file\r\n120\r\n45\xC2\xB0\r\n",
                 true,
                 {MeteorRecord{120}},
                 3},
        ReadCase{"LowerCaseHeader", "trailvane file\r\n" + AugustFile.substr(16), false, {}, 0},
        ReadCase{
            "HeaderWithTrailingBlank", "Trailvane file \r\n" + AugustFile.substr(16), false, {}, 0},
        ReadCase{
            "HeaderWithLeadingBlank", " Trailvane file\r\n" + AugustFile.substr(16), false, {}, 0},
        ReadCase{"HeaderWithMoreText", "Trailvane files\r\n" + AugustFile.substr(16), false, {}, 0},
        ReadCase{"EmptyFile", "", false, {}, 0}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.Name; });

struct CapacityCase {
    int Records;
    const char* Tail;  // after the last complete record
    DataFileReader::ReadEnd End;
};

class DataFileCapacityTest : public TempFolderTest,
                             public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(DataFileCapacityTest, ReadsAtMostTheFirst1024Records) {
    const auto file = Folder() / "many.tvd";
    WriteBytes(file, NumberedFile(GetParam().Records) + GetParam().Tail);

    MeteorTable table{};
    int recordCallbacks = 0;
    const ReadResult result =
        Read(file, table, {nullptr, [&](const MeteorRecord&) { ++recordCallbacks; }});
    EXPECT_EQ(result.End, GetParam().End);
    EXPECT_EQ(result.LoadedCount, MeteorCapacity);
    EXPECT_EQ(recordCallbacks, MeteorCapacity);
    EXPECT_EQ(table.front(), NumberedMeteor(1));
    EXPECT_EQ(table.back(), NumberedMeteor(MeteorCapacity));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DataFileCapacityTest,
    ::testing::Values(CapacityCase{1024, "", DataFileReader::ReadEnd::EndOfFile},
                      // Neither blank lines nor a cut record count as a further record.
                      CapacityCase{1024, "\r\n\r\n", DataFileReader::ReadEnd::EndOfFile},
                      CapacityCase{1024, "1\r\n2\r\n", DataFileReader::ReadEnd::EndOfFile},
                      CapacityCase{1025, "", DataFileReader::ReadEnd::CapacityReached},
                      CapacityCase{1030, "", DataFileReader::ReadEnd::CapacityReached}));

TEST_F(DataFileTest, CoordinatesAreHandedOverBeforeTheDateIsStored) {
    const auto file = Folder() / "two.tvd";
    WriteBytes(file, NumberedFile(2));

    MeteorTable table{};
    table[0].Day = 99;  // left from an earlier file
    std::vector<std::string> events;
    std::int32_t loadedCount = 0;
    const DataFileReader::Visitor visitor{
        [&](const MeteorRecord& r) {
            events.push_back("coordinates " + std::to_string(loadedCount));
            EXPECT_EQ(r.EndY, NumberedMeteor(loadedCount).EndY);
            if (loadedCount == 1) {
                EXPECT_EQ(table[0].Day, 99);
            }
        },
        [&](const MeteorRecord& r) {
            events.push_back("record " + std::to_string(loadedCount));
            EXPECT_EQ(r, NumberedMeteor(loadedCount));
        },
    };
    DataFileReader reader(file);
    ASSERT_TRUE(reader.IsDataFile());
    EXPECT_EQ(reader.ReadRecords(table, loadedCount, visitor), DataFileReader::ReadEnd::EndOfFile);
    EXPECT_EQ(events,
              (std::vector<std::string>{"coordinates 1", "record 1", "coordinates 2", "record 2"}));
}

TEST_F(DataFileTest, ErrorInTheDateStillHandsOverTheCoordinates) {
    const auto file = Folder() / "bad day.tvd";
    WriteBytes(file, AugustFile + "1\r\n2\r\n3\r\n4\r\nx\r\n6\r\n7\r\n");

    MeteorTable table{};
    std::vector<MeteorRecord> drawn;
    int records = 0;
    const ReadResult result = Read(file, table,
                                   {[&](const MeteorRecord& r) { drawn.push_back(r); },
                                    [&](const MeteorRecord&) { ++records; }});
    EXPECT_EQ(result.ErrorLine, 13);
    EXPECT_EQ(result.LoadedCount, 2);
    EXPECT_EQ(records, 1);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1], (MeteorRecord{1, 2, 3, 4}));
    EXPECT_EQ(table[1], (MeteorRecord{1, 2, 3, 4}));
}

TEST_F(DataFileTest, ShorterFileLeavesTheLaterSlotsOfTheLongerOne) {
    const auto eight = Folder() / "eight.tvd";
    const auto five = Folder() / "five.tvd";
    WriteBytes(eight, NumberedFile(8));
    WriteDataFile(five, TableOf(std::vector<MeteorRecord>(5, AugustMeteor)), 5);

    MeteorTable table{};
    ASSERT_EQ(Read(eight, table).LoadedCount, 8);
    ASSERT_EQ(Read(five, table).LoadedCount, 5);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i], AugustMeteor) << "slot " << i + 1;
    }
    for (int slot = 6; slot <= 8; ++slot) {
        EXPECT_EQ(table[static_cast<std::size_t>(slot - 1)], NumberedMeteor(slot))
            << "slot " << slot;
    }
    EXPECT_EQ(table[8], MeteorRecord{});
}

TEST_F(DataFileTest, OpeningAMissingFileOrAFolderThrows) {
    for (const auto& path : {Folder() / "missing.tvd", Folder()}) {
        EXPECT_THROW(DataFileReader{path}, FileError) << path;
    }
}

// Saves a full list to a target that cannot be written, and checks that the folder is exactly as
// before: any earlier file unchanged and no temporary file left. A file size limit, where given,
// fails the write midway (on POSIX systems only).
void ExpectFailedSaveChangesNothing(const std::filesystem::path& folder,
                                    const std::filesystem::path& target,
                                    std::optional<long> fileSizeLimit = std::nullopt) {
    MeteorTable full{};
    for (int slot = 1; slot <= MeteorCapacity; ++slot) {
        full[static_cast<std::size_t>(slot - 1)] = NumberedMeteor(slot);
    }
    const auto before = support::Snapshot(folder);
    std::string error;
    {
#ifndef _WIN32
        std::optional<support::FileSizeLimit> limit;
        if (fileSizeLimit) {
            limit.emplace(static_cast<rlim_t>(*fileSizeLimit));
        }
#else
        EXPECT_FALSE(fileSizeLimit) << "no file size limit on Windows";
#endif
        try {
            WriteDataFile(target, full, MeteorCapacity);
        } catch (const FileError& e) {
            error = e.what();
        }
    }
    ASSERT_FALSE(error.empty()) << "saving to " << target << " succeeded";
    EXPECT_NE(error.find(PathText(target)), std::string::npos) << error;
    EXPECT_EQ(support::Snapshot(folder), before);
}

TEST_F(DataFileTest, SavingOverAFolderFailsAndChangesNothing) {
    const auto target = Folder() / "august.tvd";
    std::filesystem::create_directory(target);
    WriteBytes(target / "earlier.tvd", AugustFile);
    WriteBytes(Folder() / "other.tvd", AugustFile);
    ExpectFailedSaveChangesNothing(Folder(), target);
}

#ifndef _WIN32
TEST_F(DataFileTest, WriteFailingMidwayKeepsTheEarlierFile) {
    WriteBytes(Folder() / "august.tvd", AugustFile);
    ExpectFailedSaveChangesNothing(Folder(), Folder() / "august.tvd", 1000);
}
#endif

TEST_F(DataFileTest, SavingIntoAReadOnlyFolderOverAReadOnlyFileFailsAndKeepsIt) {
    if (!support::PermissionsBind()) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const auto folder = Folder() / "read only";
    std::filesystem::create_directory(folder);
    WriteBytes(folder / "august.tvd", AugustFile);
    // A writable file there would be written in place; a read-only one may not be written at all.
    // Windows minds only the file's read-only attribute, which refuses the save all the same.
    for (const auto& entry : {folder / "august.tvd", folder}) {
        std::filesystem::permissions(entry, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    ExpectFailedSaveChangesNothing(folder, folder / "august.tvd");
}

struct NameCase {
    const char* Name;
    const char* Folder;  // UTF-8
    std::string File;
};

std::filesystem::path Utf8Path(std::string_view text) {
    return std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size());
}

// The longest name the file system takes: 125 Cyrillic letters of two bytes each, then "a.tvd".
std::string LongestName() {
    std::string name;
    for (int i = 0; i < 125; ++i) {
        name += "ж";
    }
    return name + "a.tvd";
}

class DataFileNameTest : public TempFolderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DataFileNameTest, WritesAndReadsUnderTheName) {
    const auto folder = Folder() / Utf8Path(GetParam().Folder);
    const auto file = folder / Utf8Path(GetParam().File);
    std::filesystem::create_directories(folder);

    WriteDataFile(file, TableOf({AugustMeteor}), 1);
    EXPECT_EQ(ReadBytes(file), AugustFile);
    MeteorTable table{};
    const ReadResult result = Read(file, table);
    EXPECT_EQ(result.LoadedCount, 1);
    EXPECT_EQ(table[0], AugustMeteor);

    // An error names the file as the observer chose it.
    WriteBytes(file, "Trailvane file\r\nx\r\n");
    const ReadResult failed = Read(file, table);
    EXPECT_NE(failed.ErrorText.find(PathText(file)), std::string::npos) << failed.ErrorText;
}

INSTANTIATE_TEST_SUITE_P(
    Names, DataFileNameTest,
    ::testing::Values(NameCase{"Spaces", "my observations", "night of august.tvd"},
                      NameCase{"Cyrillic", "наблюдения 2003 года", "Персеиды август.tvd"},
                      NameCase{"Longest", "длинные имена", LongestName()}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace trailvane
