// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "codec/raster.h"
#include "core/geometry.h"
#include "stream/plane_counter.h"

namespace tintwell {

// Averages a raster in blocks as its rows arrive, in any order: each Blocks.Width x Blocks.Height
// block of pixels becomes one pixel of the result, the rows and columns past the last whole block
// left out. Never the raster: one row of column sums for the block row whose rows are coming in,
// the means of the block rows that came whole, and sums only for block rows that came in parts
// (rows out of order, or split between bands). PixelBytes is 3 (24-bit) or 4 (32-bit rows).
class TBoxReducer {
public:
    TBoxReducer() = default;
    // std::bad_alloc when the means do not fit in memory.
    TBoxReducer(TSize picture, TSize blocks, int pixelBytes);

    TSize Size() const noexcept { return FSize; }
    // Adds row y (0 .. picture height - 1) of PixelBytes x picture width bytes. std::bad_alloc
    // when a block row in parts needs its sums and there is no memory for them.
    void AddRow(std::uint32_t y, const std::uint8_t* row);
    // Forgets every row added.
    void Clear() noexcept;
    // Size().Height rows of Size().Width x PixelBytes bytes, each byte its block's rounded mean
    // (half up); rows never added count as zeros.
    std::vector<std::uint8_t> Finish();

private:
    void Fold();
    std::uint8_t Mean(std::uint64_t sum) const noexcept;

    TSize FSize, FBlocks;
    int FPixelBytes = 3;
    std::size_t FUsedBytes = 0;          // bytes of a source row that fall in whole blocks
    std::size_t FOutBytes = 0;           // bytes of a row of the result
    double FReciprocal = 1.0;            // 1 / pixels in a block
    double FHalf = 0.5;                  // half of them, rounded down, and a half more
    std::vector<std::uint16_t> FColumns; // the current block row's column sums
    std::int64_t FColumnsRow = -1;       // the block row they belong to
    std::uint32_t FColumnsRows = 0;      // and how many rows they hold
    std::vector<std::uint8_t> FMeans;    // the result, for the block rows that came whole
    std::vector<std::uint32_t> FRowsIn;  // rows added per block row
    std::vector<bool> FInParts;          // block rows whose sums are in FSums
    std::vector<std::uint64_t> FSums;    // those sums, a byte of a pixel each (made at first need)
};

// A picture on its way from a decoder, reduced for a preview: the picture's size, the size it is
// to be drawn at, and the 24-bit (blue, green, red) block means whose smooth scaling to Target
// gives the preview. Empty when the picture is.
struct TReducedPicture {
    TSize Picture;
    TSize Target;
    TSize Size;
    std::vector<std::uint8_t> Bgr; // Size.Height rows of 3 x Size.Width bytes
};

// Chooses the size a picture of the given size is to be drawn at.
using TPreviewFit = std::function<TSize(TSize picture)>;

// A sink that reduces the rows a decoder delivers into a TReducedPicture as the window would show
// the whole raster: palette rows through the layout's table, the layout's inversion applied, a
// picture to be turned by 180 degrees turned, rows never delivered as zeros, reduced in the blocks
// PreviewBlocks gives for the picture and the target. With a counter, every band goes on to it and
// is reduced on the thread that counts it (one band at a time), so one decode serves both and the
// reduction runs beside the decoder; without one, it keeps its own band buffer.
class TPreviewSink final : public TRasterSink {
public:
    explicit TPreviewSink(TPreviewFit fit);

    // Hands every band on to counter, which must be made after this sink (so that it goes first,
    // its workers done with every band before the sink is gone). Before Begin.
    void CountWith(TPlaneCounter& counter);

    // The decoder's picture is upside down and mirrored (set before its first band).
    void SetRotate180(bool rotate) noexcept { FRotate180 = rotate; }

    std::uint32_t Begin(const TRasterLayout& layout) noexcept override;
    TBandView Band(std::uint32_t first, std::uint32_t count) noexcept override;
    void Commit(std::uint32_t rows) noexcept override;
    void Discard() noexcept override;

    // Once the decoder is done (and the counter's Finish has run). std::bad_alloc when memory ran
    // out on the way.
    TReducedPicture Finish();

private:
    void AddRows(const std::uint8_t* rows, std::uint32_t first, std::uint32_t count) noexcept;
    void AddRow(std::uint32_t y, const std::uint8_t* row);

    TPreviewFit FFit;
    TPlaneCounter* FCounter = nullptr;
    bool FRotate180 = false;
    bool FBegun = false;
    bool FOutOfMemory = false;
    TRasterLayout FLayout;
    TSize FTarget;
    std::mutex FLock; // one band reduced at a time
    TBoxReducer FReducer;
    std::vector<std::uint8_t> FDelivered; // per raster row (bytes: two threads may mark rows)
    std::vector<std::uint8_t> FPixels;    // one row as 24-bit, upright
    std::vector<std::uint8_t> FBand;      // the band buffer when there is no counter
    TBandView FCurrent;
};

} // namespace tintwell
