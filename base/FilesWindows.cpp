// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer's calls on Windows. File names are UTF-16 (std::filesystem::path holds them so),
// files are opened through CreateFileW and handed to the C runtime as binary descriptors, and a
// file is replaced with MoveFileExW.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <random>
#include <utility>

#include "base/Files.h"
#include "base/SystemFiles.h"

namespace trailvane {

std::string PathText(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) {
        return {};
    }
    // A lone surrogate, which Windows allows in a name, becomes U+FFFD rather than an exception.
    const int wideLength = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, text.data(), length, nullptr,
                          nullptr);
    return text;
}

std::filesystem::path PathFromText(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int textLength = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), textLength, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), textLength, wide.data(), length);
    return std::filesystem::path(std::move(wide));
}

namespace system {

namespace {

// The errno value of a Windows error, so that each reason reads as it does on Linux.
int ErrnoFor(DWORD error) {
    static constexpr std::array<std::pair<DWORD, int>, 21> Errors{{
        {ERROR_FILE_NOT_FOUND, ENOENT},
        {ERROR_PATH_NOT_FOUND, ENOENT},
        {ERROR_INVALID_DRIVE, ENOENT},
        {ERROR_BAD_NETPATH, ENOENT},
        {ERROR_BAD_NET_NAME, ENOENT},
        {ERROR_INVALID_NAME, ENOENT},
        {ERROR_BAD_PATHNAME, ENOENT},
        {ERROR_ACCESS_DENIED, EACCES},
        {ERROR_SHARING_VIOLATION, EACCES},
        {ERROR_LOCK_VIOLATION, EACCES},
        {ERROR_NETWORK_ACCESS_DENIED, EACCES},
        {ERROR_WRITE_PROTECT, EROFS},
        {ERROR_DISK_FULL, ENOSPC},
        {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
        {ERROR_FILE_EXISTS, EEXIST},
        {ERROR_ALREADY_EXISTS, EEXIST},
        {ERROR_NOT_SAME_DEVICE, EXDEV},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
        {ERROR_DIRECTORY, ENOTDIR},
    }};
    const auto* const found = std::find_if(
        Errors.begin(), Errors.end(), [error](const auto& entry) { return entry.first == error; });
    return found == Errors.end() ? EIO : found->second;
}

int Failed(DWORD error) {
    errno = ErrnoFor(error);
    return -1;
}

// A handle from CreateFileW as a C runtime descriptor, which then owns it.
int DescriptorFor(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        return Failed(::GetLastError());
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        const int error = errno;
        ::CloseHandle(handle);
        errno = error;
    }
    return fd;
}

// As on POSIX systems, an open file may be read, written, renamed or replaced by others meanwhile.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The most one call of the C runtime reads or writes.
unsigned int CallSize(std::size_t size) {
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

int OpenToRead(const std::filesystem::path& path) {
    return DescriptorFor(::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr),
                         _O_RDONLY);
}

int OpenToWrite(const std::filesystem::path& path) {
    return DescriptorFor(::CreateFileW(path.c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                         _O_WRONLY);
}

int MakeTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& made) {
    static constexpr std::wstring_view Letters = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    // Each try names one of 36^6 files; a name taken by another file is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L".trailvane-save.";
        for (int i = 0; i < 6; ++i) {
            name += Letters[pick(seed)];
        }
        const std::filesystem::path candidate = folder / name;
        const HANDLE handle = ::CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
            continue;
        }
        const int fd = DescriptorFor(handle, _O_WRONLY);
        if (fd >= 0) {
            made = candidate;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

std::ptrdiff_t Read(int fd, char* buffer, std::size_t size) {
    return ::_read(fd, buffer, CallSize(size));
}

std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // ReadFile at an offset moves the file's position, which pread leaves; it is put back.
    const __int64 position = ::_lseeki64(fd, 0, SEEK_CUR);
    if (position < 0) {
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    const bool read = ::ReadFile(handle, buffer, wanted, &got, &at) != 0;
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    if (::_lseeki64(fd, position, SEEK_SET) < 0) {
        return -1;
    }
    if (!read && error != ERROR_HANDLE_EOF) {
        return Failed(error);
    }
    return read ? static_cast<std::ptrdiff_t>(got) : 0;
}

std::ptrdiff_t Write(int fd, const char* bytes, std::size_t size) {
    return ::_write(fd, bytes, CallSize(size));
}

int Truncate(int fd, std::int64_t size) {
    const errno_t error = ::_chsize_s(fd, size);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

int FlushToDisk(int fd) {
    return ::_commit(fd);
}

int TakePermissions(int, const std::filesystem::path&) {
    // A new file takes the access rights its folder hands down, as the old file did when made.
    return 0;
}

int Close(int fd) {
    return ::_close(fd);
}

int Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows refuses to replace a read-only file; Wine, which keeps the attribute as the lack of
    // write permission, would replace it as Linux does. Asked first, it is refused under both.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return -1;
    }
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        return Failed(::GetLastError());
    }
    return 0;
}

void Remove(const std::filesystem::path& path) {
    const int saved = errno;
    ::DeleteFileW(path.c_str());
    errno = saved;
}

}  // namespace system

}  // namespace trailvane
