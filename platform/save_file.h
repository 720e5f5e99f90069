#pragma once

#include <string>
#include <string_view>

namespace tintwell {

// Writes the file whole or not at all: the bytes go to a new file beside it, which replaces it
// only once everything is written and flushed. On any failure (a folder that cannot be written,
// a full disk, a name that is a folder) raises EPlatformError naming the file and the reason, and
// an existing file is left as it was.
void SaveFileWhole(const std::string& fileName, std::string_view bytes);

} // namespace tintwell
