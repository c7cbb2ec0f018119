// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "base/Texts.h"

namespace trailvane {

namespace {

namespace reason = texts::reason;

// Every errno value that opening, reading, writing, renaming or flushing a file can give, and a few
// more; the system's own texts are English whatever the locale. Windows's C runtime lacks three.
constexpr auto Reasons = std::to_array<std::pair<int, std::string_view>>({
    {ENOENT, reason::NoSuchFileOrFolder},
    {EACCES, reason::NoAccess},
    {EPERM, reason::NoAccess},
    {EISDIR, reason::IsAFolder},
    {ENOTDIR, reason::NotAFolderOnPath},
    {ENOSPC, reason::DiskFull},
    {EROFS, reason::ReadOnlyFileSystem},
    {ENAMETOOLONG, reason::NameTooLong},
    {EIO, reason::InputOutput},
    {EEXIST, reason::AlreadyExists},
    {EBUSY, reason::Busy},
    {ETXTBSY, reason::ProgramRunning},
    {EMFILE, reason::TooManyOpenInProgram},
    {ENFILE, reason::TooManyOpenInSystem},
    {ENOMEM, reason::OutOfMemory},
    {EFBIG, reason::FileTooLarge},
#ifdef EDQUOT
    {EDQUOT, reason::QuotaExceeded},
#endif
    {ELOOP, reason::LinkLoop},
    {EXDEV, reason::OtherFileSystem},
    {EINVAL, reason::InvalidOperation},
    {EAGAIN, reason::TemporarilyUnavailable},
    {EINTR, reason::Interrupted},
    {ENXIO, reason::NoSuchDeviceOrAddress},
    {ENODEV, reason::NoSuchDevice},
    {ESPIPE, reason::NotSeekable},
    {EFAULT, reason::BadAddress},
    {EOVERFLOW, reason::TooLargeForOperation},
#ifdef ESTALE
    {ESTALE, reason::StaleHandle},
#endif
    {EBADF, reason::BadHandle},
    {ENOTEMPTY, reason::FolderNotEmpty},
    {EMLINK, reason::TooManyLinks},
    {ENOLCK, reason::NoLocks},
    {EDEADLK, reason::LockDeadlock},
    {EOPNOTSUPP, reason::NotSupported},
    {ENOSYS, reason::NotImplemented},
    {ETIMEDOUT, reason::TimedOut},
    {EPIPE, reason::PipeClosed},
    {ECANCELED, reason::Cancelled},
#ifdef EREMOTEIO
    {EREMOTEIO, reason::RemoteIo},
#endif
    {ENOTCONN, reason::NoConnection},
});

}  // namespace

std::string SystemReason(int errorNumber) {
    const auto* const found = std::find_if(Reasons.begin(), Reasons.end(), [&](const auto& entry) {
        return entry.first == errorNumber;
    });
    if (found == Reasons.end()) {
        return reason::UnknownSystemError(errorNumber);
    }
    return std::string(found->second);
}

}  // namespace trailvane
