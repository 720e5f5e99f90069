// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/bmp_decode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/uio.h>

#include "codec/errors.h"
#include "codec/file_io.h"
#include "codec/limits.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

[[noreturn]] void RaiseInvalidBitmap() { throw EInvalidGraphic(ResString("Bitmap image is not valid")); }

// Assembles a little-endian value: bytes 0x36 0x00 0x00 0x00 give 54.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Fills the buffers from offset on, however many calls it takes; false on an error or at the end
// of the file.
bool ReadFully(int fd, std::vector<iovec>& parts, off_t offset) {
    std::size_t first = 0;
    while (first < parts.size()) {
        // preadv takes at most IOV_MAX parts per call, so a long list is read in slices of that
        // many.
        const int count = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
        const ssize_t read = preadv(fd, parts.data() + first, count, offset);
        // An interrupted call is retried from the same offset and part.
        if (read < 0 && errno == EINTR)
            continue;
        // A return of 0 means the file ended before every part was filled.
        if (read <= 0)
            return false;
        offset += read;
        auto left = static_cast<std::size_t>(read);
        // Drops the parts this read filled whole. With parts of 10 and 10 bytes and a read of 15,
        // first moves to 1 and 5 bytes are left over.
        while (first < parts.size() && left >= parts[first].iov_len)
            left -= parts[first++].iov_len;
        // A part filled partway has its start moved past the bytes read and its length shortened,
        // so the next call goes on inside it. The caller's list is changed in place.
        if (left > 0) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

} // namespace

// Returns false only before any band is asked for. Once the headers describe a plain 24-bit file,
// later failures throw.
bool ReadPlain24BitBmp(const std::string& fileName, TRasterSink& sink) {
    constexpr std::size_t kFileHeader = 14;
    constexpr std::size_t kInfoHeader = 40;
    TFileStream stream(fileName);
    std::uint8_t header[kFileHeader + kInfoHeader];
    if (std::fread(header, 1, sizeof header, stream.Handle()) != sizeof header)
        return false;
    if (header[0] != 'B' || header[1] != 'M')
        return false;
    const std::uint32_t pixelOffset = ReadU32(header + 10);
    const std::uint32_t infoSize = ReadU32(header + 14);
    const auto width = static_cast<std::int32_t>(ReadU32(header + 18));
    const auto height = static_cast<std::int32_t>(ReadU32(header + 22));
    const std::uint16_t planes = ReadU16(header + 26);
    const std::uint16_t bitCount = ReadU16(header + 28);
    const std::uint32_t compression = ReadU32(header + 30);
    constexpr std::uint32_t kBiRgb = 0;
    // A negative height marks top-down rows. Zero and the lowest int32 value are turned away with
    // the other unsupported headers.
    if (infoSize < kInfoHeader || planes != 1 || bitCount != 24 || compression != kBiRgb || width <= 0 ||
        height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return false;
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -std::int64_t{height} : height;
    CheckImageSize(width, rows);
    // Each row is padded to four bytes: width 5 gives 15 bytes, so the stride is 16.
    const std::int64_t stride = (std::int64_t{width} * 3 + 3) / 4 * 4;
    // The pixels must start after both headers and end within the file. The sum is computed in 64
    // bits because stride is 64-bit.
    if (pixelOffset < kFileHeader + infoSize || pixelOffset + stride * rows > stream.Size())
        RaiseInvalidBitmap();

    TRasterLayout layout;
    layout.Width = static_cast<std::uint32_t>(width);
    layout.Height = static_cast<std::uint32_t>(rows);
    layout.WholeRows = true;
    // The sink answers with its band height in rows. A return of 0 means it has no room.
    const std::uint32_t bandRows = sink.Begin(layout);
    if (bandRows == 0)
        throw EInvalidGraphic(ResString("Not enough memory for the bitmap"));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t padding = static_cast<std::size_t>(stride) - rowBytes;
    // Padding is at most 3 bytes. Each row's padding is read into this scratch and then
    // overwritten by the next row's.
    std::uint8_t pad[3];
    std::vector<iovec> parts;
    const int fd = fileno(stream.Handle());
    const auto height32 = static_cast<std::uint32_t>(rows);
    for (std::uint32_t done = 0; done < height32;) {
        // File rows done .. done + count - 1; a bottom-up file holds them bottom row first.
        const std::uint32_t count = std::min(bandRows, height32 - done);
        // In a bottom-up file of 10 rows with 4-row bands, the first read covers image rows 6 to
        // 9. File row 0 goes to band row 3, which is image row 9.
        const std::uint32_t first = topDown ? done : height32 - done - count;
        const TBandView band = sink.Band(first, count);
        // A row whose band has room for its padding takes it along: one part per row.
        const bool padInRow = band.Stride >= stride;
        parts.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* row = band.Row(topDown ? i : count - 1 - i);
            parts.push_back(iovec{row, padInRow ? static_cast<std::size_t>(stride) : rowBytes});
            if (!padInRow && padding > 0)
                parts.push_back(iovec{pad, padding});
        }
        // The file offset of file row done. The rows are contiguous in the file, so one read list
        // covers the whole band.
        if (!ReadFully(fd, parts, static_cast<off_t>(pixelOffset + stride * std::int64_t{done})))
            RaiseInvalidBitmap();
        // A band is committed only after all its rows are read, so a failed read never commits
        // partial rows.
        sink.Commit(count);
        done += count;
    }
    return true;
}

} // namespace tintwell
