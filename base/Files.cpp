// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/Errors.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

[[noreturn]] void ThrowSaveError(const std::filesystem::path& path, int errorNumber) {
    throw FileError(texts::SaveFailed(path.string(), SystemReason(errorNumber)));
}

mode_t NewFileMode(const std::filesystem::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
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
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
        return false;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        ThrowSaveError(path, errno);
    }
    // Written over before it is cut, so a new text no longer than the old needs no new disk space.
    int failure = 0;
    if (!WriteAll(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
        ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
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
    // Not derived from the target's name, which may already be as long as the file system allows.
    std::string tempName = (folder / ".trailvane-save.XXXXXX").string();

    const int fd = ::mkstemp(tempName.data());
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
    if (!WriteAll(fd, bytes) || ::fchmod(fd, NewFileMode(target)) != 0 || ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(tempName.c_str(), target.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(tempName.c_str());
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
        ::close(m_fd);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        opened.Error = errno;
        opened.Reason = SystemReason(opened.Error);
        return opened;
    }
    opened.File.Reset(fd);
    return opened;
}

std::string ReadFileContents(const std::filesystem::path& path, std::size_t limit) {
    const OpenedForReading opened = OpenForReading(path);
    if (!opened.Reason.empty()) {
        throw FileError(texts::OpenFailed(path.string(), opened.Reason));
    }
    std::string contents;
    std::array<char, 64 * 1024> chunk{};
    while (contents.size() < limit) {
        const std::size_t wanted = std::min(chunk.size(), limit - contents.size());
        const ssize_t n = ::read(opened.File.Get(), chunk.data(), wanted);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw FileError(texts::ReadFailed(path.string(), SystemReason(errno)));
        }
        if (n == 0) {
            break;
        }
        contents.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return contents;
}

}  // namespace trailvane
