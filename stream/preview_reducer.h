#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "codec/raster.h"
#include "core/geometry.h"

namespace tintwell {

// Averages a raster in blocks as its rows arrive, in any order: each Blocks.Width x Blocks.Height
// block of pixels becomes one pixel of the result, the rows and columns past the last whole block
// left out. Only the sums of the blocks are kept (one row of column sums while the rows of one
// block row come in turn), never the raster. PixelBytes is 3 (24-bit) or 4 (32-bit rows).
class TBoxReducer {
public:
    TBoxReducer() = default;
    // std::bad_alloc when the sums do not fit in memory.
    TBoxReducer(TSize picture, TSize blocks, int pixelBytes);

    TSize Size() const noexcept { return FSize; }
    // Adds row y (0 .. picture height - 1) of PixelBytes x picture width bytes.
    void AddRow(std::uint32_t y, const std::uint8_t* row) noexcept;
    // Forgets every row added.
    void Clear() noexcept;
    // Size().Height rows of Size().Width x PixelBytes bytes, each byte its block's rounded mean
    // (half up); rows never added count as zeros.
    std::vector<std::uint8_t> Finish();

private:
    void Fold() noexcept;

    TSize FSize, FBlocks;
    int FPixelBytes = 3;
    std::size_t FUsedBytes = 0;            // bytes of a source row that fall in whole blocks
    std::vector<std::uint32_t> FColumns;   // the current block row's column sums
    std::int64_t FColumnsRow = -1;         // the block row they belong to
    std::uint32_t FColumnsRows = 0;        // and how many rows they hold
    std::vector<std::uint64_t> FSums;      // every block's sums, a byte of a pixel each
    std::vector<std::uint8_t> FPixelsKept; // the rows themselves, for blocks of one pixel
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
// PreviewBlocks gives for the picture and the target. It hands every band on to a sink that counts
// (or keeps its own band buffer when there is none), so one decode serves both.
class TPreviewSink final : public TRasterSink {
public:
    TPreviewSink(TPreviewFit fit, TRasterSink* next);

    // The decoder's picture is upside down and mirrored (set before its first band).
    void SetRotate180(bool rotate) noexcept { FRotate180 = rotate; }

    std::uint32_t Begin(const TRasterLayout& layout) noexcept override;
    TBandView Band(std::uint32_t first, std::uint32_t count) noexcept override;
    void Commit(std::uint32_t rows) noexcept override;
    void Discard() noexcept override;

    // Once the decoder is done. std::bad_alloc when memory runs out.
    TReducedPicture Finish();

private:
    void AddRow(std::uint32_t y, const std::uint8_t* row) noexcept;

    TPreviewFit FFit;
    TRasterSink* FNext;
    bool FRotate180 = false;
    bool FBegun = false;
    TRasterLayout FLayout;
    TSize FTarget;
    TBoxReducer FReducer;
    std::vector<bool> FDelivered;      // per raster row
    std::vector<std::uint8_t> FPixels; // one row as 24-bit, upright
    std::vector<std::uint8_t> FBand;   // the band buffer when there is no next sink
    TBandView FCurrent;
};

} // namespace tintwell
