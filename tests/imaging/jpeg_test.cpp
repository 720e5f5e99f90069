// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>
#include <tuple>

#include <jerror.h>
#include <jpeglib.h>

#include "codec/errors.h"
#include "codec/limits.h"
#include "imaging/bitmap.h"
#include "imaging/display_info.h"
#include "imaging/jpeg_image.h"
#include "support/fixtures.h"
#include "support/jpeg_builder.h"
#include "support/scoped_global.h"
#include "support/temp_dir.h"

namespace tintwell {
namespace {

using test::MakeJpeg;
using test::TempDir;
using test::TJpegKind;
using test::TJpegRecipe;

// Builds a recipe in which every pixel has the given colour. The size stays the recipe's default,
// which later tests read as 16 x 16.
TJpegRecipe Flat(int r, int g, int b, TJpegKind kind = TJpegKind::Colour) {
    TJpegRecipe recipe;
    recipe.Kind = kind;
    recipe.Pixel = [r, g, b](int, int, std::uint8_t rgb[3]) {
        rgb[0] = static_cast<std::uint8_t>(r);
        rgb[1] = static_cast<std::uint8_t>(g);
        rgb[2] = static_cast<std::uint8_t>(b);
    };
    return recipe;
}

// Writes the bytes to a file in a temporary folder and loads it through LoadFromFile.
TJPEGImage Load(const std::vector<std::uint8_t>& bytes) {
    const TempDir dir;
    TJPEGImage image;
    image.LoadFromFile(dir.Write("x.jpg", bytes));
    return image;
}

// Runs the action and returns the message of any Exception it throws, or "(no error)" when it
// throws nothing.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

// Builds the text the loader gives for a libjpeg error code, so tests can compare against the
// library's named codes.
std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

// One header variant: the colour kind and whether the file is progressive.
struct HeaderCase {
    const char* name;
    TJpegKind kind;
    bool progressive;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

const HeaderCase kHeaders[] = {
    {"colour", TJpegKind::Colour, false},       {"progressive", TJpegKind::Colour, true},
    {"grayscale", TJpegKind::Grayscale, false}, {"gray_progressive", TJpegKind::Grayscale, true},
    {"cmyk", TJpegKind::Cmyk, false},
};

class JpegHeaders : public ::testing::TestWithParam<HeaderCase> {};

// Size, grayscale and progressive flags must all be known from the header while the pixels are
// still undecoded.
TEST_P(JpegHeaders, LoadReadsTheHeaderOnly) {
    TJpegRecipe recipe = Flat(10, 20, 30, GetParam().kind);
    recipe.Width = 33;
    recipe.Height = 17;
    recipe.Progressive = GetParam().progressive;
    TJPEGImage image = Load(MakeJpeg(recipe));
    EXPECT_EQ(image.ClassName(), "TJPEGImage");
    EXPECT_EQ(image.Width(), 33);
    EXPECT_EQ(image.Height(), 17);
    EXPECT_EQ(image.Grayscale(), GetParam().kind == TJpegKind::Grayscale);
    EXPECT_EQ(image.ProgressiveEncoding(), GetParam().progressive);
    EXPECT_TRUE(image.DecodedImage().isNull()) << "decoding waits for the first draw or copy";
}

INSTANTIATE_TEST_SUITE_P(, JpegHeaders, ::testing::ValuesIn(kHeaders),
                         [](const auto& row) { return std::string(row.param.name); });

struct ColourCase {
    const char* name;
    TJpegKind kind;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

const ColourCase kColourKinds[] = {
    {"rgb", TJpegKind::Colour}, {"cmyk", TJpegKind::Cmyk}, {"adobe_cmyk", TJpegKind::AdobeCmyk}};

class JpegColours : public ::testing::TestWithParam<ColourCase> {};

// Reads a flat colour back at pixel 8, 8 of the default 16 x 16. A tolerance of 3 per channel
// absorbs the lossy coding and the CMYK conversion.
TEST_P(JpegColours, DecodesToTwentyFourBitsNearTheSource) {
    TJPEGImage image = Load(MakeJpeg(Flat(200, 100, 50, GetParam().kind)));
    TBitmap bitmap;
    image.AssignTo(bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    const std::uint8_t* p = bitmap.View().ScanLine(8) + 3 * 8;
    EXPECT_NEAR(p[2], 200, 3);
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_NEAR(p[0], 50, 3);
}

INSTANTIATE_TEST_SUITE_P(, JpegColours, ::testing::ValuesIn(kColourKinds),
                         [](const auto& row) { return std::string(row.param.name); });

// The clone's Prepare does the decode, and the original sees the result afterwards. AssignTo then
// hands that same pixel memory to the bitmap.
TEST(TJPEGImage, OneDecodeIsSharedByClonesAndTheBitmap) {
    TJPEGImage image = Load(MakeJpeg(Flat(1, 2, 3)));
    const std::unique_ptr<TGraphic> preview = image.Clone();
    preview->Prepare();
    const QImage decoded = image.DecodedImage();
    ASSERT_FALSE(decoded.isNull()) << "the clone's decode serves the original";
    TBitmap bitmap;
    image.AssignTo(bitmap);
    EXPECT_EQ(bitmap.Image().constBits(), decoded.constBits()) << "the bitmap shares the decoded pixels";
}

// Collects each distinct pixel value of the image.
std::set<QRgb> DistinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Builds a 256 x 8 ramp at quality 100. Red rises with x from 0 to 255, green falls from 255 to 0,
// and blue steps by 30 per row, from 0 to 210.
TJpegRecipe Ramp(TJpegKind kind) {
    TJpegRecipe recipe;
    recipe.Kind = kind;
    recipe.Width = 256;
    recipe.Height = 8;
    recipe.Quality = 100;
    recipe.Pixel = [](int x, int y, std::uint8_t rgb[3]) {
        rgb[0] = static_cast<std::uint8_t>(x);
        rgb[1] = static_cast<std::uint8_t>(255 - x);
        rgb[2] = static_cast<std::uint8_t>(y * 30);
    };
    return recipe;
}

// A grayscale ramp decodes to an 8-bit indexed bitmap of at most 236 entries. Widened to 24 bits,
// it must keep more than 200 distinct levels, each with equal red, green and blue.
TEST(TJPEGImage, GrayscaleIsQuantizedTo236Levels) {
    TJPEGImage image = Load(MakeJpeg(Ramp(TJpegKind::Grayscale)));
    TBitmap bitmap;
    image.AssignTo(bitmap);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_Indexed8);
    EXPECT_LE(bitmap.Image().colorCount(), 236);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const std::set<QRgb> colours = DistinctColours(bitmap.Image());
    EXPECT_LE(colours.size(), 236u);
    EXPECT_GT(colours.size(), 200u) << "a full ramp keeps most of its levels";
    for (const QRgb c : colours)
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
}

// On the default display the colour ramp decodes to full 24-bit pixels.
TEST(TJPEGImage, ColourIsQuantizedOnlyOnAPaletteDisplay) {
    const std::vector<std::uint8_t> bytes = MakeJpeg(Ramp(TJpegKind::Colour));
    TBitmap full;
    Load(bytes).AssignTo(full);
    EXPECT_EQ(full.Image().format(), QImage::Format_BGR888);

    TBitmap quantized;
    {
        // For the one load inside the block, the display info reports 8 bits per pixel at 96 x 96
        // dpi, and the decode then quantizes to at most 236 colours.
        const test::TScopedGlobal<TDisplayInfo> paletteDisplay(SetDisplayInfo, {8, 96, 96});
        Load(bytes).AssignTo(quantized);
    }
    EXPECT_EQ(quantized.Image().format(), QImage::Format_Indexed8);
    EXPECT_LE(quantized.Image().colorCount(), 236);
}

TEST(DisplayInfo, TheSetterReturnsWhatItReplaced) {
    // The setter returns what it replaced. Setting before back therefore yields the 8, 72, 75 set
    // in between and leaves the global as it was.
    const TDisplayInfo before = DisplayInfo();
    const TDisplayInfo replaced = SetDisplayInfo({8, 72, 75});
    const TDisplayInfo set = SetDisplayInfo(before);
    EXPECT_EQ(std::tie(replaced.BitsPerPixel, replaced.DpiX, replaced.DpiY),
              std::tie(before.BitsPerPixel, before.DpiX, before.DpiY));
    EXPECT_EQ(std::tie(set.BitsPerPixel, set.DpiX, set.DpiY), std::make_tuple(8, 72, 75));
}

// Removes the first marker segment of the given type (0xFFxx, with its length) from a JPEG.
std::vector<std::uint8_t> WithoutSegment(std::vector<std::uint8_t> bytes, std::uint8_t marker) {
    // Starts after the two-byte start-of-image marker and steps one segment at a time. Each length
    // field counts itself but not the two marker bytes, hence 2 + length. The walk stops at the
    // first position that does not hold 0xFF.
    for (std::size_t i = 2; i + 3 < bytes.size();) {
        if (bytes[i] != 0xFF)
            break;
        const std::size_t length = std::size_t{bytes[i + 2]} << 8 | bytes[i + 3];
        if (bytes[i + 1] == marker) {
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                        bytes.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
            return bytes;
        }
        i += 2 + length;
    }
    // Reached when the walk ends without meeting the marker; the bytes come back unchanged.
    ADD_FAILURE() << "marker not found";
    return bytes;
}

TEST(TJPEGImage, HeaderErrorsFailTheLoad) {
    const TempDir dir;
    TJPEGImage image;
    // Two header failures, each with its own libjpeg code: a file without the start-of-image
    // marker, then an empty file.
    EXPECT_EQ(ErrorOf([&] {
                  image.LoadFromFile(dir.Write("a.jpg", {'n', 'o', 't'}));
              }),
              JpegError(JERR_NO_SOI));
    EXPECT_EQ(ErrorOf([&] { image.LoadFromFile(dir.Write("b.jpg", {})); }), JpegError(JERR_INPUT_EMPTY));
    std::vector<std::uint8_t> twelveBit = MakeJpeg(Flat(1, 2, 3));
    // 0xC0 is the baseline frame header. Without it the header read fails, and only the message
    // prefix is checked.
    twelveBit = WithoutSegment(twelveBit, 0xC0);
    EXPECT_EQ(ErrorOf([&] { image.LoadFromFile(dir.Write("c.jpg", twelveBit)); }).rfind("JPEG error #", 0),
              0u);
    EXPECT_EQ(image.Width(), 0) << "a failed load leaves the image empty";
}

TEST(TJPEGImage, DataErrorsFailTheDecodeNotTheLoad) {
    // 0xDB is the quantization table segment. Without it the header still loads, so the size is
    // known.
    TJPEGImage image = Load(WithoutSegment(MakeJpeg(Flat(1, 2, 3)), 0xDB));
    EXPECT_EQ(image.Width(), 16);
    // The missing table surfaces only when pixels are decoded, through Prepare and AssignTo alike.
    EXPECT_EQ(ErrorOf([&] { image.Prepare(); }), JpegError(JERR_NO_QUANT_TABLE));
    TBitmap bitmap;
    EXPECT_EQ(ErrorOf([&] { image.AssignTo(bitmap); }), JpegError(JERR_NO_QUANT_TABLE));
}

TEST(TJPEGImage, TruncatedDataStillDecodesTheSameEveryTime) {
    std::vector<std::uint8_t> bytes = MakeJpeg(Ramp(TJpegKind::Colour));
    // Half the file is cut off, and the two decodes from separate loads must give identical
    // images.
    bytes.resize(bytes.size() / 2);
    TBitmap first;
    TBitmap second;
    Load(bytes).AssignTo(first);
    Load(bytes).AssignTo(second);
    EXPECT_EQ(first.Image(), second.Image());
}

// Finds the damaged fixture by name. A wrong name throws instead of returning empty bytes.
std::vector<std::uint8_t> DamagedFixture(const std::string& name) {
    for (const test::TFixtureFile& file : test::DamagedFixtures())
        if (file.Name == name)
            return file.Bytes;
    throw std::runtime_error("no damaged fixture " + name);
}

TEST(TJPEGImage, TheDecodesWarningsAreSharedByClonesLikeItsPixels) {
    const TempDir dir;
    TJPEGImage image;
    image.LoadFromFile(dir.Write("cut.jpg", DamagedFixture("cut.jpg")));
    EXPECT_TRUE(image.DecodeWarnings().Empty()) << "nothing is known before the decode";
    image.DecodeForPreview(QSize(8, 8));
    EXPECT_TRUE(image.DecodeWarnings().Empty()) << "the preview's reduced decode is not the picture's";
    // A clone's full decode records the early end of data on the original too.
    image.Clone()->Prepare();
    EXPECT_TRUE(image.DecodeWarnings().Has(TDecodeWarning::JpegDataEndsEarly));
    EXPECT_EQ(image.Clone()->DecodeWarnings(), image.DecodeWarnings());
    // Loading the intact file and decoding it again clears the earlier warnings.
    image.LoadFromFile(dir.Write("whole.jpg", DamagedFixture("whole.jpg")));
    image.Prepare();
    EXPECT_TRUE(image.DecodeWarnings().Empty()) << "a new file starts afresh";
}

TEST(TJPEGImage, SizeLimitAppliesBeforeDecoding) {
    TJPEGImage image = Load(MakeJpeg(Flat(1, 2, 3)));
    const std::int64_t saved = MaxImagePixels();
    // 16 x 16 is 256 pixels, which is over the limit of 100.
    SetMaxImagePixels(100);
    const std::string error = ErrorOf([&] { image.Prepare(); });
    // The limit is restored before the check, so a failing expectation still leaves later tests
    // the old value.
    SetMaxImagePixels(saved);
    EXPECT_EQ(error, "Image is too large (16 x 16 pixels)");
}

TEST(TJPEGImage, PreviewDecodeUsesTheSmallestScaleThatCovers) {
    TJpegRecipe recipe = Ramp(TJpegKind::Colour);
    TJPEGImage image = Load(MakeJpeg(recipe));
    // The picture is 256 x 8. At a quarter it is 64 x 2, exactly enough for the first request. 100
    // x 4 needs half, which is 128 x 4. 1000 x 1000 exceeds the full size, so the full 256 x 8 is
    // returned.
    EXPECT_EQ(image.DecodeForPreview(QSize(64, 2)).size(), QSize(64, 2));
    EXPECT_EQ(image.DecodeForPreview(QSize(100, 4)).size(), QSize(128, 4));
    EXPECT_EQ(image.DecodeForPreview(QSize(1000, 1000)).size(), QSize(256, 8));
    EXPECT_TRUE(image.DecodedImage().isNull()) << "the preview decode is separate from the shared one";
}

} // namespace
} // namespace tintwell
