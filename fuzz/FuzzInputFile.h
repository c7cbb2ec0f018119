// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace trailvane::fuzzing {

// A file in a folder of this process's own that holds one fuzz input at a time, so the program
// reads it through its real file code. Several fuzzing processes never share a file.
class InputFile {
public:
    explicit InputFile(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / "trailvane-fuzz-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_folder = pattern;
        m_path = m_folder / name;
    }

    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    void Write(const std::uint8_t* data, std::size_t size) const { WriteTo(m_path, data, size); }

    // Another file in the same folder, for checks that need a second file.
    std::filesystem::path Sibling(const std::string& name) const { return m_folder / name; }

    static void WriteTo(const std::filesystem::path& path, const void* data, std::size_t size) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || (size != 0 && std::fwrite(data, 1, size, file) != size) ||
            std::fclose(file) != 0) {
            std::perror(path.c_str());
            std::abort();
        }
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

// Stops the run with a report when a property the program promises does not hold.
inline void Require(bool condition, const char* property) {
    if (!condition) {
        std::fprintf(stderr, "Property does not hold: %s\n", property);
        std::abort();
    }
}

}  // namespace trailvane::fuzzing
