// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trailvane {

// Makes `bytes` the whole contents of the file at `path`, so that the file is either the earlier
// one or the new one, never a mix: the bytes go to a temporary file in the target's folder, are
// flushed to the disk and renamed over the target. Saving through a symbolic link replaces the file
// it points to; an existing file keeps its permission bits, a new one gets those the umask allows.
// Throws FileError naming `path` and the reason; the temporary file is then removed.
void ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

// Why a path is refused before it is opened for reading, or empty when it may be opened: a folder,
// or anything else that is not a regular file (opening a pipe waits for a writer that may never
// come).
std::string NotARegularFileReason(const std::filesystem::path& path);

}  // namespace trailvane
