#include "stream/preview_reducer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tintwell {
namespace {

// Column sums are 32 bits: this many rows of 255 still fit, and a block row taller than that is
// folded into the block sums in parts.
constexpr std::uint32_t kRowsPerFold = std::uint32_t{1} << 24;

// Rows of about this size go to the decoder at once when no counting sink sets the band.
constexpr std::size_t kOwnBandBytes = std::size_t{1} << 18;

} // namespace

TBoxReducer::TBoxReducer(TSize picture, TSize blocks, int pixelBytes)
    : FBlocks(blocks), FPixelBytes(pixelBytes) {
    if (picture.IsEmpty() || blocks.IsEmpty())
        return;
    FSize = {picture.Width / blocks.Width, picture.Height / blocks.Height};
    if (FSize.IsEmpty()) {
        FSize = {};
        return;
    }
    const auto width = static_cast<std::size_t>(FSize.Width);
    FUsedBytes = width * static_cast<std::size_t>(blocks.Width) * static_cast<std::size_t>(pixelBytes);
    const std::size_t outBytes =
        width * static_cast<std::size_t>(FSize.Height) * static_cast<std::size_t>(pixelBytes);
    if (blocks.Width == 1 && blocks.Height == 1) {
        // Nothing to average: the rows are kept as they come, a byte each.
        FPixelsKept.assign(outBytes, 0);
        return;
    }
    FColumns.assign(FUsedBytes, 0);
    FSums.assign(outBytes, 0);
}

void TBoxReducer::AddRow(std::uint32_t y, const std::uint8_t* row) noexcept {
    if (FSize.IsEmpty())
        return;
    const std::int64_t blockRow = y / static_cast<std::uint32_t>(FBlocks.Height);
    if (blockRow >= FSize.Height)
        return;
    if (!FPixelsKept.empty()) {
        std::memcpy(FPixelsKept.data() + static_cast<std::size_t>(blockRow) * FUsedBytes, row, FUsedBytes);
        return;
    }
    if (blockRow != FColumnsRow || FColumnsRows == kRowsPerFold)
        Fold();
    FColumnsRow = blockRow;
    ++FColumnsRows;
    // A plain loop over bytes, which the compiler vectorises: the rows of a block row usually come
    // one after another, so the costly fold runs once per block row.
    std::uint32_t* columns = FColumns.data();
    for (std::size_t i = 0; i < FUsedBytes; ++i)
        columns[i] += row[i];
}

void TBoxReducer::Fold() noexcept {
    if (FColumnsRow < 0)
        return;
    const auto bytes = static_cast<std::size_t>(FPixelBytes);
    const auto blockWidth = static_cast<std::size_t>(FBlocks.Width);
    std::uint64_t* sums =
        FSums.data() + static_cast<std::size_t>(FColumnsRow) * static_cast<std::size_t>(FSize.Width) * bytes;
    const std::uint32_t* column = FColumns.data();
    for (int x = 0; x < FSize.Width; ++x, sums += bytes, column += blockWidth * bytes) {
        for (std::size_t c = 0; c < bytes; ++c) {
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < blockWidth; ++k)
                sum += column[k * bytes + c];
            sums[c] += sum;
        }
    }
    std::fill(FColumns.begin(), FColumns.end(), 0U);
    FColumnsRow = -1;
    FColumnsRows = 0;
}

void TBoxReducer::Clear() noexcept {
    std::fill(FPixelsKept.begin(), FPixelsKept.end(), std::uint8_t{0});
    std::fill(FColumns.begin(), FColumns.end(), 0U);
    std::fill(FSums.begin(), FSums.end(), std::uint64_t{0});
    FColumnsRow = -1;
    FColumnsRows = 0;
}

std::vector<std::uint8_t> TBoxReducer::Finish() {
    if (!FPixelsKept.empty())
        return std::move(FPixelsKept);
    Fold();
    const std::uint64_t count = std::uint64_t(FBlocks.Width) * std::uint64_t(FBlocks.Height);
    std::vector<std::uint8_t> means(FSums.size());
    for (std::size_t i = 0; i < FSums.size(); ++i)
        means[i] = static_cast<std::uint8_t>((FSums[i] + count / 2) / count);
    return means;
}

TPreviewSink::TPreviewSink(TPreviewFit fit, TRasterSink* next) : FFit(std::move(fit)), FNext(next) {}

std::uint32_t TPreviewSink::Begin(const TRasterLayout& layout) noexcept {
    FLayout = layout;
    const TSize picture{static_cast<int>(layout.Width), static_cast<int>(layout.Height)};
    try {
        FTarget = FFit ? FFit(picture) : picture;
        FReducer = TBoxReducer(picture, PreviewBlocks(picture, FTarget), 3);
        FDelivered.assign(layout.Height, false);
        FPixels.assign(std::size_t{layout.Width} * 3, 0);
    } catch (...) {
        return 0;
    }
    FBegun = true;
    if (FNext != nullptr)
        return FNext->Begin(layout);
    const std::size_t rowBytes = std::max<std::size_t>(layout.RowBytes(), 1);
    const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(
        std::max<std::size_t>(kOwnBandBytes / rowBytes, 1), std::max(layout.Height, 1u)));
    try {
        FBand.assign(rowBytes * rows, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return rows;
}

TBandView TPreviewSink::Band(std::uint32_t first, std::uint32_t count) noexcept {
    if (FNext != nullptr) {
        FCurrent = FNext->Band(first, count);
        return FCurrent;
    }
    if (!FLayout.WholeRows)
        std::memset(FBand.data(), 0, FLayout.RowBytes() * count);
    FCurrent = TBandView{FBand.data(), static_cast<std::ptrdiff_t>(FLayout.RowBytes()), first, count};
    return FCurrent;
}

void TPreviewSink::Commit(std::uint32_t rows) noexcept {
    // Read before the counting sink has the band: it may invert it in place.
    for (std::uint32_t i = 0; i < rows; ++i)
        AddRow(FCurrent.FirstRow + i, FCurrent.Row(i));
    if (FNext != nullptr)
        FNext->Commit(rows);
}

void TPreviewSink::Discard() noexcept {
    if (FNext != nullptr)
        FNext->Discard();
    FReducer.Clear();
    std::fill(FDelivered.begin(), FDelivered.end(), false);
}

void TPreviewSink::AddRow(std::uint32_t y, const std::uint8_t* row) noexcept {
    if (y >= FLayout.Height || FDelivered[y])
        return;
    FDelivered[y] = true;
    const std::size_t width = FLayout.Width;
    if (!FLayout.Indexed && !FLayout.Invert && !FRotate180) {
        FReducer.AddRow(y, row);
        return;
    }
    std::uint8_t* out = FPixels.data();
    if (FLayout.Indexed) {
        const std::uint8_t mask = FLayout.Invert ? FLayout.InvertMask : 0;
        for (std::size_t x = 0; x < width; ++x) {
            const TColor colour = FLayout.Table[row[x] ^ mask];
            out[3 * x] = static_cast<std::uint8_t>(GetBValue(colour));
            out[3 * x + 1] = static_cast<std::uint8_t>(GetGValue(colour));
            out[3 * x + 2] = static_cast<std::uint8_t>(GetRValue(colour));
        }
    } else if (FLayout.Invert) {
        for (std::size_t i = 0; i < 3 * width; ++i)
            out[i] = static_cast<std::uint8_t>(255 - row[i]);
    } else {
        std::memcpy(out, row, 3 * width);
    }
    if (FRotate180) {
        // The picture is shown turned: its last row first, each row from its last pixel.
        for (std::size_t left = 0, right = width; left + 1 < right; ++left, --right)
            std::swap_ranges(out + 3 * left, out + 3 * left + 3, out + 3 * (right - 1));
        y = FLayout.Height - 1 - y;
    }
    FReducer.AddRow(y, out);
}

TReducedPicture TPreviewSink::Finish() {
    if (!FBegun)
        return {};
    // Rows the decoder never delivered are zeros in a raster, and read as the layout makes zeros.
    const std::vector<std::uint8_t> zeros(FLayout.RowBytes(), 0);
    for (std::uint32_t y = 0; y < FLayout.Height; ++y)
        if (!FDelivered[y])
            AddRow(y, zeros.data());
    TReducedPicture reduced;
    reduced.Picture = {static_cast<int>(FLayout.Width), static_cast<int>(FLayout.Height)};
    reduced.Target = FTarget;
    reduced.Size = FReducer.Size();
    reduced.Bgr = FReducer.Finish();
    return reduced;
}

} // namespace tintwell
