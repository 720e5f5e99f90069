// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream/preview_reducer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

namespace tintwell {
namespace {

// Column sums are 16 bits: 257 rows of 255 still fit, and a block row taller than that is folded
// into its sums in parts.
constexpr std::uint32_t kRowsPerFold = 257;

// Rows of about this size go to the decoder at once when no counter sets the band.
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
    FOutBytes = width * static_cast<std::size_t>(pixelBytes);
    FReciprocal = 1.0 / (static_cast<double>(blocks.Width) * static_cast<double>(blocks.Height));
    FHalf = static_cast<double>(std::int64_t{blocks.Width} * blocks.Height / 2) + 0.5;
    FMeans.assign(FOutBytes * static_cast<std::size_t>(FSize.Height), 0);
    if (blocks == TSize{1, 1})
        return; // nothing to average: the rows are kept as they come
    FColumns.assign(FUsedBytes, 0);
    FRowsIn.assign(static_cast<std::size_t>(FSize.Height), 0);
    FInParts.assign(static_cast<std::size_t>(FSize.Height), false);
}

std::uint8_t TBoxReducer::Mean(std::uint64_t sum) const noexcept {
    // Rounded half up, (sum + count / 2) / count, by a multiplication: the quotient is at most 256,
    // so the product's error is far below the 0.5 / count that the added half keeps it from any
    // whole number.
    return static_cast<std::uint8_t>((static_cast<double>(sum) + FHalf) * FReciprocal);
}

void TBoxReducer::AddRow(std::uint32_t y, const std::uint8_t* row) {
    if (FSize.IsEmpty())
        return;
    const std::int64_t blockRow = y / static_cast<std::uint32_t>(FBlocks.Height);
    if (blockRow >= FSize.Height)
        return;
    if (FColumns.empty()) {
        std::memcpy(FMeans.data() + static_cast<std::size_t>(blockRow) * FOutBytes, row, FOutBytes);
        return;
    }
    if (blockRow != FColumnsRow || FColumnsRows == kRowsPerFold)
        Fold();
    FColumnsRow = blockRow;
    // Plain loops over bytes, which the compiler vectorises: the rows of a block row usually come
    // one after another, so the fold runs once per block row.
    std::uint16_t* columns = FColumns.data();
    if (FColumnsRows == 0) {
        for (std::size_t i = 0; i < FUsedBytes; ++i)
            columns[i] = row[i];
    } else {
        for (std::size_t i = 0; i < FUsedBytes; ++i)
            columns[i] = static_cast<std::uint16_t>(columns[i] + row[i]);
    }
    ++FColumnsRows;
    // A block row complete at once goes to the result now, so its column sums are free again.
    if (FColumnsRows == static_cast<std::uint32_t>(FBlocks.Height))
        Fold();
}

void TBoxReducer::Fold() {
    if (FColumnsRow < 0)
        return;
    const auto row = static_cast<std::size_t>(FColumnsRow);
    const auto bytes = static_cast<std::size_t>(FPixelBytes);
    const auto blockWidth = static_cast<std::size_t>(FBlocks.Width);
    // A block row that came whole at once needs no sums: its means go straight to the result.
    const bool whole = FRowsIn[row] == 0 && FColumnsRows == static_cast<std::uint32_t>(FBlocks.Height);
    FRowsIn[row] += FColumnsRows;
    const std::uint16_t* column = FColumns.data();
    // One block's sum of byte c of its pixels, its columns starting at `at`.
    const auto blockSum = [bytes, blockWidth](const std::uint16_t* at, std::size_t c) {
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < blockWidth; ++k)
            sum += at[k * bytes + c];
        return sum;
    };
    if (whole) {
        std::uint8_t* out = FMeans.data() + row * FOutBytes;
        for (int x = 0; x < FSize.Width; ++x, out += bytes, column += blockWidth * bytes) {
            for (std::size_t c = 0; c < bytes; ++c)
                out[c] = Mean(blockSum(column, c));
        }
    } else {
        if (FSums.empty())
            FSums.assign(FMeans.size(), 0);
        FInParts[row] = true;
        std::uint64_t* sums = FSums.data() + row * FOutBytes;
        for (int x = 0; x < FSize.Width; ++x, sums += bytes, column += blockWidth * bytes) {
            for (std::size_t c = 0; c < bytes; ++c)
                sums[c] += blockSum(column, c);
        }
    }
    FColumnsRow = -1;
    FColumnsRows = 0;
}

void TBoxReducer::Clear() noexcept {
    std::fill(FMeans.begin(), FMeans.end(), std::uint8_t{0});
    std::fill(FRowsIn.begin(), FRowsIn.end(), 0U);
    std::fill(FInParts.begin(), FInParts.end(), false);
    std::fill(FSums.begin(), FSums.end(), std::uint64_t{0});
    FColumnsRow = -1;
    FColumnsRows = 0;
}

std::vector<std::uint8_t> TBoxReducer::Finish() {
    if (!FColumns.empty()) {
        Fold();
        for (std::size_t row = 0; row < FInParts.size(); ++row) {
            if (!FInParts[row])
                continue;
            const std::uint64_t* sums = FSums.data() + row * FOutBytes;
            std::uint8_t* out = FMeans.data() + row * FOutBytes;
            for (std::size_t i = 0; i < FOutBytes; ++i)
                out[i] = Mean(sums[i]);
        }
    }
    return std::move(FMeans);
}

TPreviewSink::TPreviewSink(TPreviewFit fit) : FFit(std::move(fit)) {}

void TPreviewSink::CountWith(TPlaneCounter& counter) {
    FCounter = &counter;
    counter.SetObserver([this](const std::uint8_t* rows, std::uint32_t first, std::uint32_t count) {
        AddRows(rows, first, count);
    });
}

std::uint32_t TPreviewSink::Begin(const TRasterLayout& layout) noexcept {
    FLayout = layout;
    const TSize picture{static_cast<int>(layout.Width), static_cast<int>(layout.Height)};
    TSize blocks;
    try {
        FTarget = FFit ? FFit(picture) : picture;
        blocks = PreviewBlocks(picture, FTarget);
        FReducer = TBoxReducer(picture, blocks, 3);
        FDelivered.assign(layout.Height, 0);
        FPixels.assign(std::size_t{layout.Width} * 3, 0);
    } catch (...) {
        return 0;
    }
    FBegun = true;
    if (FCounter != nullptr) {
        // Bands of whole block rows (as far as the decoder's own unit allows): each block row
        // then comes whole in one band, and its means need no sums.
        TRasterLayout banded = layout;
        const std::uint64_t unit =
            std::lcm(std::uint64_t{std::max(layout.UnitRows, 1u)}, static_cast<std::uint64_t>(blocks.Height));
        if (!FRotate180 && blocks.Height > 1 && unit <= layout.Height)
            banded.UnitRows = static_cast<std::uint32_t>(unit);
        return FCounter->Begin(banded);
    }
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
    if (FCounter != nullptr) {
        FCurrent = FCounter->Band(first, count);
        return FCurrent;
    }
    if (!FLayout.WholeRows)
        std::memset(FBand.data(), 0, FLayout.RowBytes() * count);
    FCurrent = TBandView{FBand.data(), static_cast<std::ptrdiff_t>(FLayout.RowBytes()), first, count};
    return FCurrent;
}

void TPreviewSink::Commit(std::uint32_t rows) noexcept {
    // With a counter, the band is reduced where it is counted, before the counter inverts it.
    if (FCounter != nullptr)
        FCounter->Commit(rows);
    else
        AddRows(FCurrent.First, FCurrent.FirstRow, rows);
}

void TPreviewSink::Discard() noexcept {
    // The counter's Discard returns once no band is being counted, so none is being reduced.
    if (FCounter != nullptr)
        FCounter->Discard();
    const std::lock_guard lock(FLock);
    FReducer.Clear();
    std::fill(FDelivered.begin(), FDelivered.end(), std::uint8_t{0});
}

void TPreviewSink::AddRows(const std::uint8_t* rows, std::uint32_t first, std::uint32_t count) noexcept {
    const std::lock_guard lock(FLock);
    try {
        for (std::uint32_t i = 0; i < count; ++i)
            AddRow(first + i, rows + FLayout.RowBytes() * i);
    } catch (const std::bad_alloc&) {
        FOutOfMemory = true;
    }
}

void TPreviewSink::AddRow(std::uint32_t y, const std::uint8_t* row) {
    if (y >= FLayout.Height || FDelivered[y] != 0)
        return;
    FDelivered[y] = 1;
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
    const std::lock_guard lock(FLock);
    if (FOutOfMemory)
        throw std::bad_alloc();
    // Rows the decoder never delivered are zeros in a raster, and read as the layout makes zeros.
    const std::vector<std::uint8_t> zeros(FLayout.RowBytes(), 0);
    for (std::uint32_t y = 0; y < FLayout.Height; ++y)
        if (FDelivered[y] == 0)
            AddRow(y, zeros.data());
    TReducedPicture reduced;
    reduced.Picture = {static_cast<int>(FLayout.Width), static_cast<int>(FLayout.Height)};
    reduced.Target = FTarget;
    reduced.Size = FReducer.Size();
    reduced.Bgr = FReducer.Finish();
    return reduced;
}

} // namespace tintwell
