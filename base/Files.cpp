// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Files.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/Errors.h"
#include "base/SystemFiles.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

[[noreturn]] void ThrowSaveError(const std::filesystem::path& path, int errorNumber) {
    throw FileError(texts::SaveFailed(PathText(path), SystemReason(errorNumber)));
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::ptrdiff_t n = system::Write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `bytes` over the existing regular file `target`, cuts it to their length and flushes it
// to the disk. Returns false, touching nothing, when `target` is no existing regular file; throws
// naming `path` when the file cannot be opened or written.
bool WriteInPlace(const std::filesystem::path& path, const std::filesystem::path& target,
                  std::string_view bytes) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(target, ignored)) {
        return false;
    }
    const int fd = system::OpenToWrite(target);
    if (fd < 0) {
        ThrowSaveError(path, errno);
    }
    // Written over before it is cut, so a new text no longer than the old needs no new disk space.
    int failure = 0;
    if (!WriteAll(fd, bytes) ||
        system::Truncate(fd, static_cast<std::int64_t>(bytes.size())) != 0 ||
        system::FlushToDisk(fd) != 0) {
        failure = errno;
    }
    if (system::Close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        ThrowSaveError(path, failure);
    }
    return true;
}

}  // namespace

void ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ignored;
    // Saving through a link replaces the file it points to, not the link.
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(path, ignored)) {
        target = std::filesystem::weakly_canonical(path, ignored);
        if (target.empty()) {
            target = path;
        }
    }

    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::path temporary;
    const int fd = system::MakeTemporaryFile(folder, temporary);
    if (fd < 0) {
        const int tempFailure = errno;
        // No file can be made beside the target (a folder without write permission, a path at the
        // system's length limit), yet an existing file there may still be writable.
        if (!WriteInPlace(path, target, bytes)) {
            ThrowSaveError(path, tempFailure);
        }
        return;
    }
    int failure = 0;
    if (!WriteAll(fd, bytes) || system::TakePermissions(fd, target) != 0 ||
        system::FlushToDisk(fd) != 0) {
        failure = errno;
    }
    if (system::Close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && system::Replace(temporary, target) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        system::Remove(temporary);
        ThrowSaveError(path, failure);
    }
}

std::string NotARegularFileReason(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        return SystemReason(EISDIR);
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return std::string(texts::reason::NotARegularFile);
    }
    return {};
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

void FileDescriptor::Reset(int fd) {
    if (m_fd >= 0) {
        system::Close(m_fd);
    }
    m_fd = fd;
}

int FileDescriptor::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

OpenedForReading OpenForReading(const std::filesystem::path& path) {
    OpenedForReading opened;
    opened.Reason = NotARegularFileReason(path);
    if (!opened.Reason.empty()) {
        return opened;
    }
    const int fd = system::OpenToRead(path);
    if (fd < 0) {
        opened.Error = errno;
        opened.Reason = SystemReason(opened.Error);
        return opened;
    }
    opened.File.Reset(fd);
    return opened;
}

std::ptrdiff_t ReadFromFile(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const std::ptrdiff_t n = system::Read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

std::ptrdiff_t ReadFromFileAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
    for (;;) {
        const std::ptrdiff_t n = system::ReadAt(fd, buffer, size, offset);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

std::string ReadFileContents(const std::filesystem::path& path, std::size_t limit) {
    const OpenedForReading opened = OpenForReading(path);
    if (!opened.Reason.empty()) {
        throw FileError(texts::OpenFailed(PathText(path), opened.Reason));
    }
    std::string contents;
    std::array<char, 64 * 1024> chunk{};
    while (contents.size() < limit) {
        const std::size_t wanted = std::min(chunk.size(), limit - contents.size());
        const std::ptrdiff_t n = ReadFromFile(opened.File.Get(), chunk.data(), wanted);
        if (n < 0) {
            throw FileError(texts::ReadFailed(PathText(path), SystemReason(errno)));
        }
        if (n == 0) {
            break;
        }
        contents.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return contents;
}

}  // namespace trailvane
