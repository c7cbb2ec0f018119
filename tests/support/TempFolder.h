// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace trailvane::support {

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << file;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and folder below a folder, with the bytes of each file.
inline std::map<std::filesystem::path, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        entries[entry.path()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
    }
    return entries;
}

// Whether file and folder permissions bind this process: not the superuser's on POSIX systems,
// while Windows refuses to write a read-only file to everyone.
inline bool PermissionsBind() {
#ifdef _WIN32
    return true;
#else
    return ::geteuid() != 0;
#endif
}

// Gives each test a fresh folder under the system's temporary folder and removes it afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder is made only where none was, so a name another process took is tried again.
        std::random_device seed;
        std::uniform_int_distribution<unsigned long long> number;
        for (int attempt = 0; attempt < 100 && m_folder.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() /
                                   ("trailvane-unit-" + std::to_string(number(seed)));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                m_folder = candidate;
            }
        }
        ASSERT_FALSE(m_folder.empty());
    }

    void TearDown() override {
        // A test may leave a folder without write permission, or (on Windows) a read-only file,
        // either of which would block the removal.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder, ignored)) {
            std::filesystem::permissions(entry.path(),
                                         entry.is_directory(ignored)
                                             ? std::filesystem::perms::owner_all
                                             : std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_folder, ignored);
    }

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

}  // namespace trailvane::support
