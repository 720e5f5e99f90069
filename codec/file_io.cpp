// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/file_io.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "codec/errors.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

[[noreturn]] void RaiseOpenError(const std::string& fileName, int error) {
    // The reason is the system's text for the error number.
    throw EFOpenError(FormatText(ResString("Cannot open file \"%s\". %s"), {fileName, std::strerror(error)}));
}

} // namespace

TFileStream::TFileStream(const std::string& fileName) {
    FHandle = std::fopen(fileName.c_str(), "rb");
    if (FHandle == nullptr)
        RaiseOpenError(fileName, errno);
    struct stat info {};
    // A failed fstat and anything that is not a regular file are both refused here.
    if (fstat(fileno(FHandle), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        // The handle is closed here: a constructor that throws never runs the destructor.
        std::fclose(FHandle);
        RaiseOpenError(fileName, error == 0 ? EINVAL : error);
    }
    FSize = static_cast<std::int64_t>(info.st_size);
}

TFileStream::~TFileStream() {
    if (FHandle != nullptr)
        std::fclose(FHandle);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
    TFileStream stream(fileName);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
    // An empty file skips fread and returns an empty vector.
    const std::size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), stream.Handle());
    if (read != bytes.size())
        RaiseOpenError(fileName, std::ferror(stream.Handle()) ? EIO : ENODATA);
    return bytes;
}

} // namespace tintwell
