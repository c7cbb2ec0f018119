// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        ThrowSaveError(path, errno);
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

}  // namespace trailvane
