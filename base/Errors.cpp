// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"

#include <cerrno>
#include <cstring>

#include "base/Texts.h"

namespace trailvane {

std::string SystemReason(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return std::string(texts::reason::NoSuchFileOrFolder);
        case EACCES:
        case EPERM:
            return std::string(texts::reason::NoAccess);
        case EISDIR:
            return std::string(texts::reason::IsAFolder);
        case ENOTDIR:
            return std::string(texts::reason::NotAFolderOnPath);
        case ENOSPC:
            return std::string(texts::reason::DiskFull);
        case EROFS:
            return std::string(texts::reason::ReadOnlyFileSystem);
        case ENAMETOOLONG:
            return std::string(texts::reason::NameTooLong);
        case EIO:
            return std::string(texts::reason::InputOutput);
        default:
            return std::strerror(errorNumber);
    }
}

}  // namespace trailvane
