// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer's calls on POSIX systems: file names are the bytes of std::filesystem::path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Files.h"
#include "base/SystemFiles.h"

namespace trailvane {

std::string PathText(const std::filesystem::path& path) {
    return path.string();
}

std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

namespace system {

namespace {

mode_t NewFileMode(const std::filesystem::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int OpenToRead(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int OpenToWrite(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

int MakeTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& made) {
    // Not derived from the target's name, which may already be as long as the file system allows.
    std::string name = (folder / ".trailvane-save.XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        made = name;
    }
    return fd;
}

std::ptrdiff_t Read(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

std::ptrdiff_t Write(int fd, const char* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

int Truncate(int fd, std::int64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size));
}

int FlushToDisk(int fd) {
    return ::fsync(fd);
}

int TakePermissions(int fd, const std::filesystem::path& target) {
    return ::fchmod(fd, NewFileMode(target));
}

int Close(int fd) {
    return ::close(fd);
}

int Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str());
}

void Remove(const std::filesystem::path& path) {
    const int saved = errno;
    ::unlink(path.c_str());
    errno = saved;
}

}  // namespace system

}  // namespace trailvane
