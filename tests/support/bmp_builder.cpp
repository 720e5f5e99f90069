// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/bmp_builder.h"

namespace tintwell::test {
namespace {

// Appends the value's low byte, then its high byte, as BMP stores its numbers: 0x1234 becomes 34
// 12.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Little-endian 32 bits, written as the low half, then the high half.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Rle4 shares the 4 bits of Indexed4; Indexed8 and Rle8 fall to the default of 8.
int BitCount(TBmpKind kind) {
    switch (kind) {
    case TBmpKind::Rgb24: return 24;
    case TBmpKind::Rgb16: return 16;
    case TBmpKind::Rgb32: return 32;
    case TBmpKind::Indexed1: return 1;
    case TBmpKind::Indexed4:
    case TBmpKind::Rle4: return 4;
    default: return 8;
    }
}

// Stored rows run bottom-up unless TopDown, so with Height 3 the first stored row is y = 2.
std::vector<std::uint8_t> PixelData(const TBmpRecipe& s) {
    std::vector<std::uint8_t> data;
    const int bits = BitCount(s.Kind);
    for (int i = 0; i < s.Height; ++i) {
        const int y = s.TopDown ? i : s.Height - 1 - i;
        if (s.Kind == TBmpKind::Rle8 || s.Kind == TBmpKind::Rle4) {
            // One run per pixel keeps the encoder trivial and still exercises the decoder.
            for (int x = 0; x < s.Width; ++x) {
                const int index = s.Index(x, y);
                // An encoded run of count 1; for Rle4 the index fills both nibbles, so either half
                // of the run draws it.
                data.push_back(1);
                data.push_back(
                    static_cast<std::uint8_t>(s.Kind == TBmpKind::Rle4 ? (index << 4 | index) : index));
            }
            data.push_back(0);
            // The escape 0,0 ends a line, but the last row ends with 0,1 (end of bitmap) in place
            // of its end of line.
            data.push_back(i + 1 == s.Height ? 1 : 0); // end of line, or end of bitmap
            continue;
        }
        std::vector<std::uint8_t> row;
        std::uint32_t acc = 0;
        int accBits = 0;
        for (int x = 0; x < s.Width; ++x) {
            if (bits >= 16) {
                std::uint8_t rgb[3];
                s.Pixel(x, y, rgb);
                if (bits == 16) {
                    // Five bits per channel, red highest: red 255, green 0, blue 8 give 31<<10 |
                    // 0<<5 | 1 = 0x7C01.
                    Put16(row, static_cast<std::uint32_t>((rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 |
                                                          (rgb[2] >> 3)));
                } else {
                    // Direct pixels are stored blue first; 32-bit pixels add a zero fourth byte.
                    row.push_back(rgb[2]);
                    row.push_back(rgb[1]);
                    row.push_back(rgb[0]);
                    if (bits == 32)
                        row.push_back(0);
                }
            } else {
                // Packs indices from the byte's high bits down, so eight 1-bit pixels make one
                // byte.
                acc = acc << bits | static_cast<std::uint32_t>(s.Index(x, y));
                accBits += bits;
                if (accBits == 8) {
                    row.push_back(static_cast<std::uint8_t>(acc));
                    acc = 0;
                    accBits = 0;
                }
            }
        }
        // A part byte is pushed to the high bits: width 5 at 4 bits gives two full bytes, then the
        // last index in the high nibble.
        if (accBits > 0)
            row.push_back(static_cast<std::uint8_t>(acc << (8 - accBits)));
        // Each row is padded to a multiple of 4 bytes: width 5 at 24 bits takes 15 bytes, padded
        // to 16.
        while (row.size() % 4 != 0)
            row.push_back(0);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

} // namespace

std::vector<std::uint8_t> MakeBmp(const TBmpRecipe& s) {
    const int bits = BitCount(s.Kind);
    const bool indexed = bits <= 8;
    const std::uint32_t paletteBytes = indexed ? static_cast<std::uint32_t>(s.Palette.size() * 4) : 0;
    const std::vector<std::uint8_t> pixels = PixelData(s);
    // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry.
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(s.Width));
    // A negative height tells readers the rows are stored top-down.
    Put32(b, static_cast<std::uint32_t>(s.TopDown ? -s.Height : s.Height));
    Put16(b, 1);
    Put16(b, static_cast<std::uint32_t>(bits));
    // Compression 1 is RLE8, 2 is RLE4, 0 is none.
    Put32(b, s.Kind == TBmpKind::Rle8 ? 1u : s.Kind == TBmpKind::Rle4 ? 2u : 0u);
    Put32(b, static_cast<std::uint32_t>(pixels.size()));
    // 2835 pixels per metre is about 72 dots per inch, on both axes.
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, indexed ? static_cast<std::uint32_t>(s.Palette.size()) : 0);
    Put32(b, 0);
    if (indexed)
        for (const std::uint32_t rgb : s.Palette)
            Put32(b, rgb); // stored blue, green, red, 0: the little-endian bytes of 0x00RRGGBB
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

} // namespace tintwell::test
