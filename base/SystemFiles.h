// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// The calls the file layer (base/Files.cpp) makes to the operating system: one implementation for
// POSIX systems (FilesPosix.cpp) and one for Windows (FilesWindows.cpp), chosen by the build. Only
// the file layer includes this. Each call that can fail returns -1 and sets errno to why, in the C
// runtime's errno values on both systems.
namespace trailvane::system {

// Opens an existing file for reading, in binary mode.
int OpenToRead(const std::filesystem::path& path);

// Opens an existing file for writing over it, in binary mode, neither cutting nor creating it.
int OpenToWrite(const std::filesystem::path& path);

// Creates a new empty file in `folder` under a name no other file there has, opened for writing in
// binary mode, and stores its path in `made`.
int MakeTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& made);

// Reads up to `size` bytes at the file's position: the number read, 0 at the end. May fail with
// EINTR.
std::ptrdiff_t Read(int fd, char* buffer, std::size_t size);

// Reads up to `size` bytes at `offset`, leaving the file's position as it was. May fail with EINTR.
std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, std::int64_t offset);

// Writes up to `size` bytes at the file's position: the number written. May fail with EINTR.
std::ptrdiff_t Write(int fd, const char* bytes, std::size_t size);

// Cuts or extends the file to `size` bytes.
int Truncate(int fd, std::int64_t size);

// Returns once the file's contents are on the disk.
int FlushToDisk(int fd);

// Gives a temporary file the permissions `target` has, or those a new file gets where there is no
// file at `target`.
int TakePermissions(int fd, const std::filesystem::path& target);

int Close(int fd);

// Puts the file at `from` in place of the one at `to` in one step: `to` names either the old file
// or the new one, never a mix, and the change is on the disk when this returns. On Windows a
// read-only file at `to` is not replaced (EACCES), as Windows itself refuses to.
int Replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file, leaving errno as it was: for cleaning up after an earlier failure.
void Remove(const std::filesystem::path& path);

}  // namespace trailvane::system
