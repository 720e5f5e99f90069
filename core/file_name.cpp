// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_name.h"

namespace tintwell {
namespace {

// Only A-Z change, so the result never depends on the locale.
constexpr char ToLowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Only '/' separates folders. "/a.b/file" gives "", "x.tar.gz" gives "gz", and "name." gives "".
std::string ExtractFileExt(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return fileName.substr(dot + 1);
}

// Texts of different lengths are unequal before any byte is compared.
bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = ToLowerAscii(c);
    return lower;
}

} // namespace tintwell
