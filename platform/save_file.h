// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tintwell {

// Writes the file whole or not at all: the bytes go to a new file beside it, which replaces it
// only once everything is written and flushed. On any failure (a folder that cannot be written,
// a full disk, a name that is a folder) raises EPlatformError naming the file and the reason, and
// an existing file is left as it was.
void SaveFileWhole(const std::string& fileName, std::string_view bytes);

// The replacement under SaveFileWhole and the settings store: the bytes go to a new file beside
// fileName, which takes its place only once all of them are written; beforeReplace runs just
// before (a test's way to stop there). Gives the reason of a failure, nothing on success; on a
// failure the new file is gone and fileName is as it was.
std::optional<std::string> ReplaceFileWhole(const std::string& fileName, std::string_view bytes,
                                            const std::function<void()>& beforeReplace = {});

} // namespace tintwell
