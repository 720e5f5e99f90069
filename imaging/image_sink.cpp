// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image_sink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace tintwell {
namespace {

// The alignment and rounding unit for large rasters. Rasters of kHugeRaster bytes and more take
// the huge-page path.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeRaster = std::size_t{8} << 20;

void FreeRaster(void* pixels) { std::free(pixels); }

} // namespace

QImage NewRaster(int width, int height, QImage::Format format) {
    // Sizes of zero or less are left to QImage, whose image is then null.
    if (width <= 0 || height <= 0)
        return QImage(width, height, format);
    // QImage's own row rule: whole 32-bit units.
    const std::int64_t depth = QImage::toPixelFormat(format).bitsPerPixel();
    // For example, width 1001 at 24 bits gives (24024 + 31) / 32 * 4 = 3004 bytes per row.
    const std::int64_t bytesPerLine = (std::int64_t{width} * depth + 31) / 32 * 4;
    const std::int64_t size = bytesPerLine * height;
    // Small rasters, and rows too long for QImage's int row length, are left to QImage's own
    // allocation.
    if (size < static_cast<std::int64_t>(kHugeRaster) || bytesPerLine > INT32_MAX)
        return QImage(width, height, format);
    // aligned_alloc wants a size that is a multiple of the alignment, so 9 MiB is rounded up to 10
    // MiB.
    const std::size_t rounded = (static_cast<std::size_t>(size) + kHugePage - 1) / kHugePage * kHugePage;
    void* pixels = std::aligned_alloc(kHugePage, rounded);
    if (pixels == nullptr)
        return {};
    // Only a request: where the system declines, ordinary pages serve.
    madvise(pixels, rounded, MADV_HUGEPAGE);
    // The QImage borrows the buffer and calls FreeRaster, std::free, when its last copy lets go;
    // that matches aligned_alloc.
    return QImage(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine), format,
                  &FreeRaster, pixels);
}

std::uint32_t TImageSink::Begin(const TRasterLayout& layout) noexcept {
    if (FMode == Create) {
        FImage = NewRaster(static_cast<int>(layout.Width), static_cast<int>(layout.Height),
                           layout.Indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
        if (FImage.isNull())
            return 0;
        // When the decoder will not write whole rows, the raster is cleared first. The unwritten
        // pixels are then zero: black, or table index 0.
        if (!layout.WholeRows)
            FImage.fill(0);
        if (layout.Indexed) {
            QList<QRgb> table;
            for (int i = 0; i < layout.TableSize; ++i) {
                const TColor colour = layout.Table[static_cast<std::size_t>(i)];
                table.push_back(qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            }
            FImage.setColorTable(table);
        }
    }
    // Zero tells the decoder the sink failed. Otherwise the band is the whole picture, at least
    // one row even for height 0. In Existing mode, only the given image is checked.
    return FImage.isNull() ? 0 : std::max<std::uint32_t>(layout.Height, 1);
}

} // namespace tintwell
