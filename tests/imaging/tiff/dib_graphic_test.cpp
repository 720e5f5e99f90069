// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/errors.h"
#include "codec/limits.h"
#include "imaging/bitmap.h"
#include "imaging/tiff/tiff_graphic.h"

namespace tintwell {
namespace {

using F = TDibPixelFormat;

// TDibGraphic is abstract; the TIFF class is the raster the program has.
TTiffGraphic Raster(int width, int height, TDibPixelFormat format) {
    // Every test using this helper cares only about size and format, so both resolutions are fixed
    // at 96; the CreateRaster suite below checks that given resolutions are kept.
    TTiffGraphic raster;
    raster.CreateRaster(width, height, format, 96, 96);
    return raster;
}

// Copies the first `bytes` bytes of scanline y into ints so gtest prints them as numbers; callers
// pass the pixel bytes only, which leaves any row padding out of the comparison.
std::vector<int> Row(const QImage& image, int y, int bytes) {
    const uchar* row = image.constScanLine(y);
    return std::vector<int>(row, row + bytes);
}

// ---- Names.

struct NameCase {
    // The expected display name and bits per pixel for one format.
    TDibPixelFormat Format;
    const char* Name;
    int Bits;
};
// Two pairs share a depth, Gray16 and Color16 at 4 bits and Gray256 and Color256 at 8, so only the
// names tell each pair apart.
const NameCase kNameCases[] = {
    {F::BlackAndWhite, "Black and white", 1},
    {F::Gray16, "16 shades of gray", 4},
    {F::Gray256, "256 shades of gray", 8},
    {F::Color16, "16 color", 4},
    {F::Color256, "256 color", 8},
    {F::TrueColor, "True color", 24},
};

// Streaming the name labels which row of the table failed, since the loop itself reports no index.
TEST(TDibPixelFormat, DisplayNamesAndDepths) {
    for (const NameCase& c : kNameCases) {
        EXPECT_EQ(DisplayName(c.Format), c.Name);
        EXPECT_EQ(BitsPerPixel(c.Format), c.Bits) << c.Name;
    }
}

// One check per compression kind, eight in all, each against its exact display text.
TEST(TTiffCompression, DisplayNames) {
    using K = TTiffCompression;
    EXPECT_EQ(DisplayName(K::None), "None");
    EXPECT_EQ(DisplayName(K::Packbits), "Packbits");
    EXPECT_EQ(DisplayName(K::CcittGroup3_1D), "CCITT Group 3, 1D");
    EXPECT_EQ(DisplayName(K::CcittGroup3_2D), "CCITT Group 3, 2D");
    EXPECT_EQ(DisplayName(K::CcittGroup4), "CCITT Group 4");
    EXPECT_EQ(DisplayName(K::ZLib), "ZLib");
    EXPECT_EQ(DisplayName(K::JPEG), "JPEG");
    EXPECT_EQ(DisplayName(K::LZW), "LZW");
}

// ---- Making a raster.

struct CreateCase {
    // Storage is the QImage format expected behind the raster, Palette the standard palette
    // Palette() must report, and TableSize the expected length of the QImage colour table.
    const char* Name;
    TDibPixelFormat Format;
    QImage::Format Storage;
    std::vector<TColor> Palette;
    int TableSize;
};
// Lets gtest name a failing parameter by its Name instead of dumping the struct's bytes.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.Name; }

// Entry i is gray level i * step, so Grays(16, 17) runs 0, 17, ..., 255 and Grays(256, 1) runs 0
// to 255; count and step must keep (count - 1) * step within 0..255.
std::vector<TColor> Grays(int count, int step) {
    std::vector<TColor> grays;
    for (int i = 0; i < count; ++i)
        grays.push_back(RGB(i * step, i * step, i * step));
    return grays;
}

// Every indexed depth, even 1 and 4 bits, is expected as one byte per pixel in Format_Indexed8
// with a full 256-entry table; the two colour formats start with no standard palette, and true
// colour is BGR888 with no table at all.
const CreateCase kCreateCases[] = {
    {"black_and_white", F::BlackAndWhite, QImage::Format_Indexed8, {RGB(0, 0, 0), RGB(255, 255, 255)}, 256},
    {"gray16", F::Gray16, QImage::Format_Indexed8, Grays(16, 17), 256},
    {"gray256", F::Gray256, QImage::Format_Indexed8, Grays(256, 1), 256},
    {"color16", F::Color16, QImage::Format_Indexed8, {}, 256},
    {"color256", F::Color256, QImage::Format_Indexed8, {}, 256},
    {"true_color", F::TrueColor, QImage::Format_BGR888, {}, 0},
};

class CreateRaster : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateRaster, HasTheStandardPaletteAndZeroPixels) {
    const CreateCase& c = GetParam();
    TTiffGraphic raster;
    // Different horizontal and vertical resolutions would show if the two were swapped.
    raster.CreateRaster(5, 3, c.Format, 300, 72);
    EXPECT_EQ(raster.Width(), 5);
    EXPECT_EQ(raster.Height(), 3);
    EXPECT_EQ(raster.DpiX(), 300);
    EXPECT_EQ(raster.DpiY(), 72);
    EXPECT_EQ(raster.PixelFormat(), c.Format);
    EXPECT_EQ(raster.Image().format(), c.Storage);
    EXPECT_EQ(raster.Palette(), c.Palette);
    // Every byte a pixel can hold has a colour; the padding is black.
    ASSERT_EQ(raster.Image().colorTable().size(), c.TableSize);
    // Starts after the standard entries, so for color16 and color256, whose palette is empty, all
    // 256 table entries must be black.
    for (int i = static_cast<int>(c.Palette.size()); i < c.TableSize; ++i)
        EXPECT_EQ(raster.Image().colorTable()[i], qRgb(0, 0, 0));
    // Five pixels take five bytes at one byte each when indexed, and fifteen at three bytes each
    // in true colour.
    const int rowBytes = c.Format == F::TrueColor ? 15 : 5;
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(Row(raster.Image(), y, rowBytes), std::vector<int>(static_cast<std::size_t>(rowBytes), 0));
}

// The empty prefix leaves test names as the suite name plus each case's Name.
INSTANTIATE_TEST_SUITE_P(, CreateRaster, ::testing::ValuesIn(kCreateCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// A width of 0 leaves a null image, yet the raster must still report its format, let both
// transforms run, and hand on a 24-bit bitmap of width 0.
TEST(TDibGraphic, EmptyRasterKeepsItsFormatAndGivesAnEmptyBitmap) {
    TTiffGraphic raster = Raster(0, 4, F::Gray16);
    EXPECT_TRUE(raster.Image().isNull());
    EXPECT_EQ(raster.PixelFormat(), F::Gray16);
    raster.NegativeTransform();
    raster.Rotate180();
    TBitmap bitmap;
    raster.AssignTo(bitmap);
    EXPECT_EQ(bitmap.View().Width(), 0);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(TDibGraphic, SizesPastTheLimitAreRefused) {
    TTiffGraphic raster;
    // Both an oversized area and a negative width raise EInvalidGraphic.
    EXPECT_THROW(raster.CreateRaster(100000, 100000, F::TrueColor, 96, 96), EInvalidGraphic);
    EXPECT_THROW(raster.CreateRaster(-1, 5, F::TrueColor, 96, 96), EInvalidGraphic);
}

// Twenty colours go to a 16-colour raster: only the first 16 are kept, and colour table entry 15
// is colour 15, RGB(15, 30, 45). A true-colour raster has no palette to set, so SetPalette throws
// std::logic_error.
TEST(TDibGraphic, PaletteIsCutToTheDepthAndRefusedForTrueColor) {
    TTiffGraphic raster = Raster(2, 2, F::Color16);
    std::vector<TColor> colours;
    for (int i = 0; i < 20; ++i)
        colours.push_back(RGB(i, 2 * i, 3 * i));
    raster.SetPalette(colours);
    EXPECT_EQ(raster.Palette(), std::vector<TColor>(colours.begin(), colours.begin() + 16));
    EXPECT_EQ(raster.Image().colorTable()[15], qRgb(15, 30, 45));
    TTiffGraphic trueColor = Raster(2, 2, F::TrueColor);
    EXPECT_THROW(trueColor.SetPalette(colours), std::logic_error);
}

// ---- Nearest palette entry.

struct NearestCase {
    // Palette and Colour are the input; Index is the entry NearestPaletteIndex must return.
    const char* Name;
    std::vector<TColor> Palette;
    TColor Colour;
    int Index;
};
void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.Name; }

// Distances are sums of squared channel differences. From black, RGB(35, 35, 35) is 3 x 1225 =
// 3675 away and RGB(50, 0, 0) 2500, so entry 1 wins though its largest difference is bigger;
// RGB(30, 30, 0) is 1800, beating 2500 though its differences add up to more. RGB(200, 30, 30) is
// 55² + 30² + 30² = 4825 from pure red. Ties at distance 1 from RGB(1, 0, 0) go to index 0 in both
// orders, and an empty palette gives 0.
const NearestCase kNearestCases[] = {
    {"exact_match", {RGB(0, 0, 0), RGB(9, 9, 9), RGB(10, 10, 10)}, RGB(10, 10, 10), 2},
    {"duplicate_entries_give_the_first", {RGB(1, 2, 3), RGB(7, 7, 7), RGB(7, 7, 7)}, RGB(7, 7, 7), 1},
    {"tie_goes_to_the_lower_index", {RGB(0, 0, 0), RGB(2, 0, 0)}, RGB(1, 0, 0), 0},
    {"tie_goes_to_the_lower_index_reversed", {RGB(2, 0, 0), RGB(0, 0, 0)}, RGB(1, 0, 0), 0},
    {"squares_not_largest_channel_difference", {RGB(35, 35, 35), RGB(50, 0, 0)}, RGB(0, 0, 0), 1},
    {"squares_not_absolute_differences", {RGB(30, 30, 0), RGB(50, 0, 0)}, RGB(0, 0, 0), 0},
    {"nearest_of_many",
     {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)},
     RGB(200, 30, 30),
     2},
    {"top_byte_is_ignored", {RGB(0, 0, 0), RGB(0, 0, 255)}, static_cast<TColor>(0x01FF0000u), 1},
    {"empty_palette", {}, RGB(5, 6, 7), 0},
};

class NearestPaletteIndex : public ::testing::TestWithParam<NearestCase> {};

// Color256 is used so that no case's palette is cut to the depth.
TEST_P(NearestPaletteIndex, FollowsTheRule) {
    TTiffGraphic raster = Raster(1, 1, F::Color256);
    raster.SetPalette(GetParam().Palette);
    EXPECT_EQ(raster.NearestPaletteIndex(GetParam().Colour), GetParam().Index);
    // The second look-up comes from the cache and must agree.
    EXPECT_EQ(raster.NearestPaletteIndex(GetParam().Colour), GetParam().Index);
}

INSTANTIATE_TEST_SUITE_P(, NearestPaletteIndex, ::testing::ValuesIn(kNearestCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Reference search: squared distance over the three channels, a strict less-than so the earliest
// of equal distances stays, and bestDistance -1 meaning nothing found yet so the first entry is
// always taken; an empty palette leaves best at 0.
int NaiveNearest(const std::vector<TColor>& palette, TColor colour) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = GetRValue(palette[i]) - GetRValue(colour);
        const long dg = GetGValue(palette[i]) - GetGValue(colour);
        const long db = GetBValue(palette[i]) - GetBValue(colour);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Colours that share a cache slot (equal modulo 1020), asked for in turn, against a plain search.
TEST(TDibGraphic, CachedLookupsMatchAPlainSearch) {
    // A fixed seed makes the palette and colours the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::vector<TColor> palette;
    for (int i = 0; i < 40; ++i)
        palette.push_back(static_cast<TColor>(random() & 0xFFFFFFu));
    TTiffGraphic raster = Raster(1, 1, F::Color256);
    raster.SetPalette(palette);
    std::vector<TColor> colours;
    for (int i = 0; i < 300; ++i) {
        // The bound keeps colour + 2040, the largest value asked, inside 24 bits, so the
        // slot-sharing variants never carry into the top byte.
        const auto colour = static_cast<TColor>(random() % (0xFFFFFFu - 3 * 1020u));
        // The order colour, +1020, colour, +2040, +1020 makes consecutive look-ups alternate
        // between colours of one slot and repeats each, so any answer returned for the wrong
        // colour shows against the plain search.
        colours.insert(colours.end(), {colour, colour + 1020, colour, colour + 2040, colour + 1020});
    }
    for (const TColor colour : colours)
        ASSERT_EQ(raster.NearestPaletteIndex(colour), NaiveNearest(palette, colour)) << colour;
}

// With black and RGB(200, 0, 0), RGB(190, 0, 0) is nearest entry 1 (100 against 36100); the new
// palette puts RGB(190, 0, 0) itself at index 0, so an answer kept from before SetPalette would
// still say 1.
TEST(TDibGraphic, NewPaletteForgetsCachedLookups) {
    TTiffGraphic raster = Raster(1, 1, F::Color16);
    raster.SetPalette({RGB(0, 0, 0), RGB(200, 0, 0)});
    EXPECT_EQ(raster.NearestPaletteIndex(RGB(190, 0, 0)), 1);
    raster.SetPalette({RGB(190, 0, 0), RGB(200, 0, 0)});
    EXPECT_EQ(raster.NearestPaletteIndex(RGB(190, 0, 0)), 0);
}

// True-colour pixels are stored blue, green, red, so pixel 2 of row 1 occupies bytes 6 to 8 as 30,
// 20, 10. The gray raster stores the nearest index: 40 is 3 x 36 from 34 and 3 x 121 from 51.
// Coordinates outside the raster throw std::out_of_range on either axis.
TEST(TDibGraphic, SetPixelColorStoresColourOrNearestIndex) {
    TTiffGraphic trueColor = Raster(3, 2, F::TrueColor);
    trueColor.SetPixelColor(2, 1, RGB(10, 20, 30));
    EXPECT_EQ(Row(trueColor.Image(), 1, 9), (std::vector<int>{0, 0, 0, 0, 0, 0, 30, 20, 10}));
    TTiffGraphic gray = Raster(3, 2, F::Gray16);
    gray.SetPixelColor(1, 0, RGB(40, 40, 40)); // between 34 (2) and 51 (3), nearer 34
    EXPECT_EQ(Row(gray.Image(), 0, 3), (std::vector<int>{0, 2, 0}));
    EXPECT_THROW(gray.SetPixelColor(3, 0, 0), std::out_of_range);
    EXPECT_THROW(gray.SetPixelColor(0, -1, 0), std::out_of_range);
}

// ---- Transforms.

TEST(TDibGraphic, NegativeTransformInvertsChannelsOrIndexBits) {
    TTiffGraphic trueColor = Raster(2, 1, F::TrueColor);
    trueColor.SetPixelColor(0, 0, RGB(10, 20, 30));
    trueColor.NegativeTransform();
    // Each byte becomes 255 minus itself: the stored 30, 20, 10 turn into 225, 235, 245 and the
    // untouched black pixel into white.
    EXPECT_EQ(Row(trueColor.Image(), 0, 6), (std::vector<int>{225, 235, 245, 255, 255, 255}));

    // Indexes are set through the standard palettes' own colours, which match exactly.
    struct IndexedCase {
        TDibPixelFormat Format;
        std::vector<int> Stored;
        std::vector<int> Inverted;
    };
    // Inversion stays within the depth: 1 bit swaps 0 and 1, 4 bits maps i to 15 - i and 8 bits to
    // 255 - i, so the same stored indexes give different results at 4 and 8 bits.
    const IndexedCase indexed[] = {{F::BlackAndWhite, {0, 1, 0, 1}, {1, 0, 1, 0}},
                                   {F::Gray16, {0, 1, 2, 15}, {15, 14, 13, 0}},
                                   {F::Gray256, {0, 1, 2, 15}, {255, 254, 253, 240}}};
    for (const IndexedCase& c : indexed) {
        TTiffGraphic raster = Raster(4, 1, c.Format);
        for (int x = 0; x < 4; ++x)
            raster.SetPixelColor(
                x, 0, raster.Palette()[static_cast<std::size_t>(c.Stored[static_cast<std::size_t>(x)])]);
        // Asserting the stored indexes first shows the palette colours landed on the intended
        // entries before inversion is judged.
        ASSERT_EQ(Row(raster.Image(), 0, 4), c.Stored);
        raster.NegativeTransform();
        EXPECT_EQ(Row(raster.Image(), 0, 4), c.Inverted) << DisplayName(c.Format);
    }
}

// One raster shape; with an odd size the middle row or column must map onto itself.
struct RotateCase {
    const char* Name;
    TDibPixelFormat Format;
    int Width;
    int Height;
};
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.Name; }

// Width 5 in true colour is 15 bytes a row, so rows carry padding; one-row and one-column shapes
// reduce the turn to a single mirror.
const RotateCase kRotateCases[] = {
    {"true_color_odd_width_padded_rows", F::TrueColor, 5, 3},
    {"true_color_even", F::TrueColor, 4, 4},
    {"indexed_odd_height", F::Gray256, 3, 5},
    {"indexed_one_row", F::Color16, 7, 1},
    {"indexed_one_column", F::BlackAndWhite, 1, 6},
};

class Rotate180 : public ::testing::TestWithParam<RotateCase> {};

// QImage's own mirroring in both directions is the reference.
TEST_P(Rotate180, MatchesMirroringBothWays) {
    const RotateCase& c = GetParam();
    TTiffGraphic raster = Raster(c.Width, c.Height, c.Format);
    // Color16 starts with an empty palette, so it gets 16 grays for the pixels to choose from.
    if (c.Format == F::Color16)
        raster.SetPalette(Grays(16, 16));
    const int pixelBytes = c.Format == F::TrueColor ? 3 : 1;
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x) {
            // i differs from one neighbouring pixel to the next, so a misplaced pixel shows.
            const std::size_t i = static_cast<std::size_t>(y * 31 + x * 7);
            // True colour takes a 24-bit value derived from i; indexed formats take a palette
            // colour, which the nearest search maps back to that exact entry.
            raster.SetPixelColor(x, y,
                                 c.Format == F::TrueColor ? static_cast<TColor>(i * 0x010203u % 0xFFFFFFu)
                                                          : raster.Palette()[i % raster.Palette().size()]);
        }
    // mirrored returns a new image, so the reference is unaffected by the turn that follows.
    const QImage reference = raster.Image().mirrored(true, true);
    raster.Rotate180();
    for (int y = 0; y < c.Height; ++y)
        EXPECT_EQ(Row(raster.Image(), y, c.Width * pixelBytes), Row(reference, y, c.Width * pixelBytes))
            << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(, Rotate180, ::testing::ValuesIn(kRotateCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// ---- Handing the raster on.

TEST(TDibGraphic, PaletteRasterBecomesA24BitBitmapThroughItsPalette) {
    // Color16 with two palette colours: pixel (1, 1) gets index 0, pixel (2, 0) index 1, and the
    // rest stay at index 0.
    TTiffGraphic raster = Raster(3, 2, F::Color16);
    raster.SetPalette({RGB(10, 20, 30), RGB(200, 100, 50)});
    raster.SetPixelColor(1, 1, RGB(10, 20, 30));
    raster.SetPixelColor(2, 0, RGB(200, 100, 50));
    // Every index becomes 15 - index: 15 and 14 lie past the two colours and show black.
    raster.NegativeTransform();
    TBitmap bitmap;
    raster.AssignTo(bitmap);
    const TBitmapView view = bitmap.View();
    ASSERT_EQ(view.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(view.Width(), 3);
    ASSERT_EQ(view.Height(), 2);
    EXPECT_EQ(std::vector<int>(view.ScanLine(0), view.ScanLine(0) + 9), (std::vector<int>(9, 0)));
    // Inverting again restores the indexes, and the bitmap shows palette colours in blue, green,
    // red byte order: row 0 holds colour 0, colour 0, colour 1 and row 1 colour 0 three times.
    raster.NegativeTransform();
    // AssignTo writes into the same bitmap again, replacing its earlier contents.
    raster.AssignTo(bitmap);
    const TBitmapView back = bitmap.View();
    EXPECT_EQ(std::vector<int>(back.ScanLine(0), back.ScanLine(0) + 9),
              (std::vector<int>{30, 20, 10, 30, 20, 10, 50, 100, 200}));
    EXPECT_EQ(std::vector<int>(back.ScanLine(1), back.ScanLine(1) + 9),
              (std::vector<int>{30, 20, 10, 30, 20, 10, 30, 20, 10}));
}

// A 2 x 1 picture, black then white, stretched over a 4 x 2 rectangle: each source pixel covers a
// 2 x 2 block, so (0, 0) is black, (3, 1) white, and (6, 3), outside the rectangle, keeps the
// fill.
TEST(TDibGraphic, DrawsStretchedIntoTheRectangle) {
    TTiffGraphic raster = Raster(2, 1, F::BlackAndWhite);
    raster.SetPixelColor(1, 0, RGB(255, 255, 255));
    QImage canvas(8, 4, QImage::Format_RGB32);
    // A fill colour unlike black or white shows which pixels Draw left alone.
    canvas.fill(qRgb(1, 2, 3));
    {
        // The painter is scoped so that it ends before the canvas is read.
        QPainter painter(&canvas);
        raster.Draw(painter, QRectF(0, 0, 4, 2));
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(6, 3), qRgb(1, 2, 3));
}

} // namespace
} // namespace tintwell
