// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace trailvane {

// The file layer: every call to the operating system about files goes through here, so that the
// rest of the program is the same on Linux and Windows. Files are binary everywhere (a data file's
// CR LF bytes stay as they are) and file descriptors are the C runtime's on both.

// A path as text for a message or for Qt: UTF-8 on Windows, whose paths are UTF-16; elsewhere the
// path's bytes as they are, which are UTF-8 wherever the locale is.
std::string PathText(const std::filesystem::path& path);

// The path a text names, the reverse of PathText: a command-line argument, which the command lines
// hand over as UTF-8 on Windows.
std::filesystem::path PathFromText(std::string_view text);

// Makes `bytes` the whole contents of the file at `path`, so that the file is either the earlier
// one or the new one, never a mix: the bytes go to a temporary file in the target's folder, are
// flushed to the disk and renamed over the target. Saving through a symbolic link replaces the file
// it points to; an existing file keeps its permission bits, a new one gets those the umask allows.
// Where no temporary file can be made beside the target, an existing regular file that may be
// written is written in place instead (written over, cut to length, flushed to the disk), which a
// failure midway can leave mixed. Throws FileError naming `path` and the reason; a temporary file
// is then removed.
void ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

// Why a path is refused before it is opened for reading, or empty when it may be opened: a folder,
// or anything else that is not a regular file (opening a pipe waits for a writer that may never
// come).
std::string NotARegularFileReason(const std::filesystem::path& path);

// An open file descriptor, closed when its owner goes; -1 for none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the descriptor held, if any, and holds fd instead.
    void Reset(int fd = -1);
    // Hands the descriptor to a new owner, which closes it; this one then holds none.
    int Release();

private:
    int m_fd = -1;
};

// A file opened for reading, or why it is not: the counterpart of ReplaceFileContents for callers
// that read as they go.
struct OpenedForReading {
    FileDescriptor File;  // open when Reason is empty
    int Error = 0;        // errno of a refused open; 0 when refused before opening or when open
    std::string Reason;   // NotARegularFileReason, or the Russian wording of Error
};

// Opens a regular file for reading, refusing anything NotARegularFileReason refuses before it is
// opened. Never throws for a file that cannot be opened: each caller words that in its own message.
OpenedForReading OpenForReading(const std::filesystem::path& path);

// Reads up to `size` bytes from the file's position into `buffer`: the number read, 0 at the end of
// the file, or -1 with errno set when reading failed (never for an interrupted call).
std::ptrdiff_t ReadFromFile(int fd, char* buffer, std::size_t size);

// Reads up to `size` bytes from `offset` of the file into `buffer`, leaving the file's position
// where it was: the number read, 0 at or beyond the end, or -1 with errno set when reading failed
// (never for an interrupted call).
std::ptrdiff_t ReadFromFileAt(int fd, char* buffer, std::size_t size, std::int64_t offset);

// The first `limit` bytes of a file, all of it by default, read through OpenForReading. Throws
// FileError naming `path` and the reason when it cannot be opened or read.
std::string ReadFileContents(const std::filesystem::path& path,
                             std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace trailvane
