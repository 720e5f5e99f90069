// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tiff_builder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <tiffio.h>

namespace tintwell::test {
namespace {

// A growable file in memory that libtiff can write, seek and read back.
struct TMemoryFile {
    // Bytes stay owned here; libtiff only sees this struct through its handle.
    std::vector<std::uint8_t> Bytes;
    // A seek may leave Position past the end: reads there return nothing, and a write zero-fills
    // the gap.
    std::size_t Position = 0;
    // Only the first error is kept. It stays empty while libtiff reports none.
    std::string Error;
};

// The read copies whatever lies between Position and the end, so a short or zero count marks end
// of file. A negative size is refused with -1.
tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t size) noexcept {
    auto& file = *static_cast<TMemoryFile*>(handle);
    if (size < 0)
        return -1;
    const std::size_t available = file.Position < file.Bytes.size() ? file.Bytes.size() - file.Position : 0;
    const std::size_t n = std::min(available, static_cast<std::size_t>(size));
    if (n > 0)
        std::memcpy(buffer, file.Bytes.data() + file.Position, n);
    file.Position += n;
    return static_cast<tmsize_t>(n);
}

// When the write runs past the end, the buffer grows first and resize zero-fills any gap left by
// an earlier seek.
tmsize_t MemWrite(thandle_t handle, void* buffer, tmsize_t size) noexcept {
    auto& file = *static_cast<TMemoryFile*>(handle);
    if (size < 0)
        return -1;
    const auto n = static_cast<std::size_t>(size);
    if (file.Position + n > file.Bytes.size())
        file.Bytes.resize(file.Position + n);
    if (n > 0)
        std::memcpy(file.Bytes.data() + file.Position, buffer, n);
    file.Position += n;
    return size;
}

// SEEK_CUR and SEEK_END pick their base; any other whence counts from 0. A result below 0 returns
// -1 and leaves Position unmoved.
toff_t MemSeek(thandle_t handle, toff_t offset, int whence) noexcept {
    auto& file = *static_cast<TMemoryFile*>(handle);
    const auto delta = static_cast<std::int64_t>(offset);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(file.Position);
    else if (whence == SEEK_END)
        base = static_cast<std::int64_t>(file.Bytes.size());
    if (base + delta < 0)
        return static_cast<toff_t>(-1);
    file.Position = static_cast<std::size_t>(base + delta);
    return static_cast<toff_t>(file.Position);
}

// Closing does nothing because the caller owns the bytes and reads them after TIFFClose.
int MemClose(thandle_t) noexcept { return 0; }
toff_t MemSize(thandle_t handle) noexcept { return static_cast<TMemoryFile*>(handle)->Bytes.size(); }
// Returning 0 says no mapping is available, so libtiff falls back on MemRead.
int MemMap(thandle_t, void**, toff_t*) noexcept { return 0; }
void MemUnmap(thandle_t, void*, toff_t) noexcept {}

// The message is formatted into 512 characters, and longer text is cut. It is prefixed with the
// module name, or an empty one when module is null.
int KeepError(TIFF*, void* userData, const char* module, const char* format, va_list args) noexcept {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto& file = *static_cast<TMemoryFile*>(userData);
    if (file.Error.empty())
        file.Error = std::string(module != nullptr ? module : "") + ": " + text;
    return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) noexcept { return 1; }

// This lets a unique_ptr end a libtiff handle with TIFFClose, which also calls MemClose.
struct TTiffCloser {
    void operator()(TIFF* tif) const noexcept { TIFFClose(tif); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

// The error handler writes into file, so file must outlive the handle. A failed open throws with
// whatever message was kept.
TTiffPtr OpenMemory(TMemoryFile& file, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                  MemMap, MemUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr)
        throw std::runtime_error("libtiff cannot open the memory file: " + file.Error);
    return TTiffPtr(tif);
}

// On failure this throws with the caller's label and the first libtiff error.
void Check(bool ok, const TMemoryFile& file, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("libtiff refused ") + what + ": " + file.Error);
}

// The bits of samples [first, first + count) of every pixel of one contiguous row, as a row of
// their own. Only whole bytes per sample are cut out; sub-byte planes are not needed by the tests.
std::vector<std::uint8_t> Plane(const TTiffRecipe& recipe, const std::uint8_t* row, int sample) {
    // For 8-bit RGB two pixels wide, sample 1 copies bytes 1 and 4 into a 2-byte plane. Below 8
    // bits bytesPerSample is 0 and the plane is empty.
    const int bytesPerSample = recipe.BitsPerSample / 8;
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(recipe.Width * bytesPerSample));
    for (int x = 0; x < recipe.Width; ++x)
        std::memcpy(plane.data() + x * bytesPerSample,
                    row + (x * recipe.SamplesPerPixel + sample) * bytesPerSample,
                    static_cast<std::size_t>(bytesPerSample));
    return plane;
}

// All tags are set before the first pixel write. TIFFWriteDirectory then closes this page, so each
// call to WritePage adds one page.
void WritePage(TIFF* tif, const TMemoryFile& file, const TTiffRecipe& recipe) {
    const std::size_t rowBytes = RowBytes(recipe);
    if (recipe.Pixels.size() != rowBytes * static_cast<std::size_t>(recipe.Height))
        throw std::logic_error("TTiffRecipe: Pixels must hold Height rows of RowBytes bytes");
    Check(TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(recipe.Width)) != 0, file,
          "width");
    Check(TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(recipe.Height)) != 0, file,
          "length");
    Check(TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, recipe.BitsPerSample) != 0, file, "bits per sample");
    Check(TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, recipe.SamplesPerPixel) != 0, file, "samples per pixel");
    Check(TIFFSetField(tif, TIFFTAG_PLANARCONFIG, recipe.PlanarConfig) != 0, file, "planar configuration");
    Check(TIFFSetField(tif, TIFFTAG_COMPRESSION, recipe.Compression) != 0, file, "compression");
    Check(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, recipe.Photometric) != 0, file, "photometric");
    // Quality and subsampling are set only when positive. For YCbCr, JPEGCOLORMODE_RGB lets
    // libtiff take RGB rows and convert them itself.
    if (recipe.Compression == COMPRESSION_JPEG) {
        if (recipe.JpegQuality > 0)
            Check(TIFFSetField(tif, TIFFTAG_JPEGQUALITY, recipe.JpegQuality) != 0, file, "JPEG quality");
        if (recipe.YCbCrSubsampling > 0)
            Check(TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, recipe.YCbCrSubsampling,
                               recipe.YCbCrSubsampling) != 0,
                  file, "YCbCr subsampling");
        if (recipe.Photometric == PHOTOMETRIC_YCBCR)
            Check(TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) != 0, file, "JPEG colour mode");
    }
    // Zero, empty or unset fields leave the tag out and let libtiff's defaults stand.
    if (recipe.Orientation != 0)
        Check(TIFFSetField(tif, TIFFTAG_ORIENTATION, recipe.Orientation) != 0, file, "orientation");
    if (recipe.Predictor != 0)
        Check(TIFFSetField(tif, TIFFTAG_PREDICTOR, recipe.Predictor) != 0, file, "predictor");
    if (recipe.Group3Options)
        Check(TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, *recipe.Group3Options) != 0, file, "T4 options");
    if (!recipe.ColourMap.empty()) {
        // The map holds three equal runs, red then green then blue. A 768-entry map for 8 bits
        // gives n = 256.
        const std::size_t n = recipe.ColourMap.size() / 3;
        Check(TIFFSetField(tif, TIFFTAG_COLORMAP, recipe.ColourMap.data(), recipe.ColourMap.data() + n,
                           recipe.ColourMap.data() + 2 * n) != 0,
              file, "colour map");
    }
    if (!recipe.ExtraSamples.empty())
        Check(TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(recipe.ExtraSamples.size()),
                           recipe.ExtraSamples.data()) != 0,
              file, "extra samples");
    // Resolutions go through the variadic call as double.
    if (recipe.XResolution)
        Check(TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(*recipe.XResolution)) != 0, file,
              "x resolution");
    if (recipe.YResolution)
        Check(TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(*recipe.YResolution)) != 0, file,
              "y resolution");
    if (recipe.ResolutionUnit)
        Check(TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, *recipe.ResolutionUnit) != 0, file,
              "resolution unit");

    const std::uint8_t* pixels = recipe.Pixels.data();
    if (recipe.TileWidth > 0) {
        // The checks come first: tiles must be interleaved, a multiple of 16 pixels wide, and each
        // pixel either whole bytes or a divisor of 8 bits.
        const std::size_t pixelBits = static_cast<std::size_t>(recipe.SamplesPerPixel * recipe.BitsPerSample);
        if (recipe.PlanarConfig != 1 || recipe.TileWidth % 16 != 0 ||
            (pixelBits % 8 != 0 && 8 % pixelBits != 0))
            throw std::logic_error(
                "TTiffRecipe: tiles are interleaved, 16k wide, whole or byte-dividing pixels");
        Check(TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(recipe.TileWidth)) != 0, file,
              "tile width");
        Check(TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(recipe.TileHeight)) != 0, file,
              "tile length");
        // Tile columns start at multiples of 16 pixels, so they start on whole bytes at every depth.
        const std::size_t tileRowBytes = static_cast<std::size_t>(recipe.TileWidth) * pixelBits / 8;
        std::vector<std::uint8_t> tile(tileRowBytes * static_cast<std::size_t>(recipe.TileHeight));
        // Each tile is cleared first, so parts past the right or bottom edge are written as zeros.
        for (int ty = 0; ty < recipe.Height; ty += recipe.TileHeight)
            for (int tx = 0; tx < recipe.Width; tx += recipe.TileWidth) {
                std::fill(tile.begin(), tile.end(), std::uint8_t{0});
                const std::size_t start = static_cast<std::size_t>(tx) * pixelBits / 8;
                // At the right edge only the rest of the row is copied. For example, with width
                // 40, 8-bit grey and 16-wide tiles, the tile at x 32 takes 8 bytes.
                const std::size_t bytes = std::min(tileRowBytes, rowBytes - start);
                for (int y = 0; y < recipe.TileHeight && ty + y < recipe.Height; ++y)
                    std::memcpy(tile.data() + tileRowBytes * static_cast<std::size_t>(y),
                                pixels + rowBytes * static_cast<std::size_t>(ty + y) + start, bytes);
                // TIFFWriteTile returns -1 on failure.
                Check(TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx),
                                    static_cast<std::uint32_t>(ty), 0, 0) >= 0,
                      file, "a tile");
            }
    } else {
        // RowsPerStrip 0 puts the whole image in one strip.
        const std::uint32_t rowsPerStrip = recipe.RowsPerStrip > 0
                                               ? static_cast<std::uint32_t>(recipe.RowsPerStrip)
                                               : static_cast<std::uint32_t>(recipe.Height);
        Check(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) != 0, file, "rows per strip");
        // Separate planes are written plane by plane: every row of sample 0, then every row of
        // sample 1, and so on.
        if (recipe.PlanarConfig == PLANARCONFIG_SEPARATE) {
            for (int sample = 0; sample < recipe.SamplesPerPixel; ++sample)
                for (int y = 0; y < recipe.Height; ++y) {
                    std::vector<std::uint8_t> plane =
                        Plane(recipe, pixels + rowBytes * static_cast<std::size_t>(y), sample);
                    Check(TIFFWriteScanline(tif, plane.data(), static_cast<std::uint32_t>(y),
                                            static_cast<std::uint16_t>(sample)) == 1,
                          file, "a scanline");
                }
        } else {
            std::vector<std::uint8_t> row(rowBytes);
            for (int y = 0; y < recipe.Height; ++y) {
                // libtiff may encode in place (the predictor does), so each row is a copy.
                std::memcpy(row.data(), pixels + rowBytes * static_cast<std::size_t>(y), rowBytes);
                Check(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1, file,
                      "a scanline");
            }
        }
    }
    // This writes the page's directory and starts a fresh one for any next page.
    Check(TIFFWriteDirectory(tif) != 0, file, "the directory");
}

// There is no bounds check, so out must already hold the bytes being written.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

// Bits are rounded up to whole bytes per row. Ten 1-bit pixels need 10 bits, which is 2 bytes.
std::size_t RowBytes(const TTiffRecipe& recipe) {
    return (static_cast<std::size_t>(recipe.Width) * static_cast<std::size_t>(recipe.SamplesPerPixel) *
                static_cast<std::size_t>(recipe.BitsPerSample) +
            7) /
           8;
}

// Samples are packed in interleaved order. Sub-byte samples are filled most significant bits first
// into a zeroed buffer.
std::vector<std::uint8_t> PackPixels(const TTiffRecipe& recipe, const TSampleFunction& sample) {
    const std::size_t rowBytes = RowBytes(recipe);
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(recipe.Height), 0);
    const auto bits = static_cast<std::size_t>(recipe.BitsPerSample);
    // The 32-bit case avoids shifting by 32. Four bits gives the mask 0xF, so higher bits from the
    // sample function are dropped.
    const std::uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    for (int y = 0; y < recipe.Height; ++y) {
        std::uint8_t* row = pixels.data() + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < recipe.Width; ++x)
            for (int s = 0; s < recipe.SamplesPerPixel; ++s) {
                const std::uint32_t value = sample(x, y, s) & mask;
                const std::size_t index = static_cast<std::size_t>(x * recipe.SamplesPerPixel + s);
                if (bits == 16) {
                    const auto v = static_cast<std::uint16_t>(value);
                    // 16-bit samples go in host byte order, which is how libtiff takes scanline
                    // data.
                    std::memcpy(row + 2 * index, &v, sizeof v);
                } else if (bits == 8) {
                    row[index] = static_cast<std::uint8_t>(value);
                } else if (bits > 0 && bits < 8 && 8 % bits == 0) {
                    // Two-bit samples at index 1 start at bit 2 and shift left by 8 - 2 - 2 = 4.
                    const std::size_t bit = index * bits;
                    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | value << (8 - bits - bit % 8));
                } else {
                    // Any other depth throws at the first sample, so an image with no pixels never
                    // throws.
                    throw std::logic_error("PackPixels: 1, 2, 4, 8 or 16 bits per sample");
                }
            }
    }
    return pixels;
}

TTiffRecipe WithPixels(TTiffRecipe recipe, const TSampleFunction& sample) {
    recipe.Pixels = PackPixels(recipe, sample);
    return recipe;
}

// The inner scope closes the TIFF before the bytes are read, so the last writes are in the buffer.
// Errors raised while closing show up only in file.Error.
std::vector<std::uint8_t> MakeTiff(const std::vector<TTiffRecipe>& pages, bool bigEndian) {
    TMemoryFile file;
    {
        TTiffPtr tif = OpenMemory(file, bigEndian ? "wb" : "wl");
        for (const TTiffRecipe& page : pages)
            WritePage(tif.get(), file, page);
    }
    if (!file.Error.empty())
        throw std::runtime_error("libtiff: " + file.Error);
    // The bytes are moved out of the local file.
    return std::move(file.Bytes);
}

// A single page goes through the multi-page path as a one-element list.
std::vector<std::uint8_t> MakeTiff(const TTiffRecipe& page, bool bigEndian) {
    return MakeTiff(std::vector<TTiffRecipe>{page}, bigEndian);
}

// The map keeps entries sorted by tag for the directory, and a repeated tag keeps the last entry
// given.
std::vector<std::uint8_t> MakeRawTiff(const TRawTiff& tiff) {
    std::map<std::uint16_t, TRawEntry> entries;
    for (const TRawEntry& entry : tiff.Entries)
        entries[entry.Tag] = entry;

    // This is a little-endian header with the directory offset left zero until the directory's
    // place is known.
    std::vector<std::uint8_t> out{'I', 'I', 42, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> counts;
    // Strips follow the header in order, each padded to an even offset, and their offsets and byte
    // counts are recorded.
    for (const auto& strip : tiff.Strips) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        counts.push_back(static_cast<std::uint32_t>(strip.size()));
        out.insert(out.end(), strip.begin(), strip.end());
        if (out.size() % 2 != 0)
            out.push_back(0);
    }
    // The optional hook may rewrite offsets and counts before they become entries.
    if (tiff.AdjustStrips)
        tiff.AdjustStrips(offsets, counts);
    // try_emplace keeps any strip offset or byte count entry the caller gave.
    if (!tiff.Strips.empty()) {
        entries.try_emplace(273, TRawEntry{273, 4, offsets});
        entries.try_emplace(279, TRawEntry{279, 4, counts});
    }

    // SHORT (3) takes 2 bytes per value. RATIONAL (5) lists numerator and denominator as separate
    // values, 4 bytes each. Every other type is taken as 4 bytes.
    const auto valueSize = [](const TRawEntry& e) -> std::size_t {
        const std::size_t unit = e.Type == 3 ? 2 : 4;
        return e.Type == 5 ? e.Values.size() * 4 : e.Values.size() * unit;
    };
    // A rational's count is its number of pairs, so four values give a count of 2.
    const auto count = [](const TRawEntry& e) { return e.Type == 5 ? e.Values.size() / 2 : e.Values.size(); };
    const std::size_t ifd = out.size();
    PutU32(out, 4, static_cast<std::uint32_t>(ifd));
    // The directory holds a 2-byte entry count, 12 bytes per entry, and a next-directory offset
    // left zero by resize, so there is one page.
    out.resize(ifd + 2 + 12 * entries.size() + 4);
    PutU16(out, ifd, static_cast<std::uint32_t>(entries.size()));
    std::size_t at = ifd + 2;
    for (const auto& [tag, entry] : entries) {
        PutU16(out, at, tag);
        PutU16(out, at + 2, entry.Type);
        PutU32(out, at + 4, static_cast<std::uint32_t>(count(entry)));
        std::size_t valueAt = at + 8;
        // Values over 4 bytes go after the directory, padded to even length, and the entry holds
        // their offset; three SHORTs take 6 bytes and move out. Smaller values sit in the entry
        // itself.
        if (valueSize(entry) > 4) {
            valueAt = out.size();
            PutU32(out, at + 8, static_cast<std::uint32_t>(valueAt));
            out.resize(valueAt + valueSize(entry) + valueSize(entry) % 2);
        }
        for (std::size_t i = 0; i < entry.Values.size(); ++i) {
            if (entry.Type == 3)
                PutU16(out, valueAt + 2 * i, entry.Values[i]);
            else
                PutU32(out, valueAt + 4 * i, entry.Values[i]);
        }
        at += 12;
    }
    return out;
}

// Each strip comes back exactly as stored, still compressed.
std::vector<std::vector<std::uint8_t>> ReadRawStrips(const std::vector<std::uint8_t>& bytes) {
    TMemoryFile file;
    file.Bytes = bytes;
    TTiffPtr tif = OpenMemory(file, "rm");
    std::vector<std::vector<std::uint8_t>> strips;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif.get()); ++s) {
        const tmsize_t size = TIFFRawStripSize(tif.get(), s);
        Check(size >= 0, file, "a raw strip size");
        std::vector<std::uint8_t> strip(static_cast<std::size_t>(size));
        Check(TIFFReadRawStrip(tif.get(), s, strip.data(), size) == size, file, "a raw strip");
        strips.push_back(std::move(strip));
    }
    return strips;
}

// Only these six fields are filled; everything else keeps the recipe's defaults and Pixels stays
// empty.
TTiffRecipe Page(int width, int height, int bits, int samples, int photometric, int compression) {
    TTiffRecipe recipe;
    recipe.Width = width;
    recipe.Height = height;
    recipe.BitsPerSample = bits;
    recipe.SamplesPerPixel = samples;
    recipe.Photometric = photometric;
    recipe.Compression = compression;
    return recipe;
}

} // namespace tintwell::test
