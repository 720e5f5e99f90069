// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of a picture reduced while it decodes is the preview of its whole raster: on every
// fixture the streaming road takes (palette and gray pictures, every TIFF orientation, a damaged
// strip, a cut JPEG, odd sizes), at sizes that average blocks and sizes that do not. And the
// window's preview, which keeps no raster, reads the file again for a screen of another density.
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <tiffio.h>

#include "bench_images.h"
#include "core/geometry.h"
#include "imaging/picture.h"
#include "platform/picture_view.h"
#include "stream/stream_analysis.h"
#include "support/fake_platform_services.h"
#include "support/fixtures.h"
#include "support/scoped_global.h"
#include "support/temp_dir.h"
#include "support/tiff_builder.h"
#include "ui/main/main_window.h"
#include "ui/main/picture_preview.h"

namespace tintwell::test {
namespace {

// The largest difference of one channel between two images of the same size; -1 when the sizes
// differ.
int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The preview as the whole raster gives it: the picture loaded and prepared, then scaled.
QImage WholePreview(const std::string& path, QSize target) {
    TPicture picture;
    picture.LoadFromFile(path);
    picture.Graphic()->Prepare();
    return ScaleGraphic(*picture.Graphic(), target);
}

std::optional<TStreamedPreview> Streamed(const std::string& path, QSize area) {
    TStreamPreviewOptions options;
    options.Fit = [area](TSize picture) { return FitPictureSize(picture, {area.width(), area.height()}); };
    return StreamPreview(path, {}, options);
}

std::uint32_t Gradient(int x, int y, int sample) {
    return static_cast<std::uint32_t>(x * 7 + y * 13 + sample * 50);
}

// Every kind of file the streaming road takes, written to folder: the fixtures of the loaders'
// tests, TIFF strips and tiles in every orientation, the damaged pictures that still decode and
// the benchmark's pictures made small, some of an odd size.
std::vector<std::string> StreamedFiles(const TempDir& folder) {
    std::vector<std::string> paths;
    for (auto&& list : {JpegFixtures(), TiffFixtures(), BmpFixtures(), DamagedFixtures()})
        for (const TFixtureFile& file : list)
            paths.push_back(folder.Write("fixture_" + file.Name, file.Bytes));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        TTiffRecipe strips = WithPixels(Page(61, 43, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS), Gradient);
        strips.RowsPerStrip = 5;
        strips.Orientation = orientation;
        paths.push_back(folder.Write("strips" + std::to_string(orientation) + ".tif", MakeTiff(strips)));
        TTiffRecipe tiled = WithPixels(Page(50, 37, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), Gradient);
        tiled.TileWidth = 16;
        tiled.TileHeight = 16;
        tiled.Orientation = orientation;
        paths.push_back(folder.Write("tiled" + std::to_string(orientation) + ".tif", MakeTiff(tiled)));
    }
    TTiffRecipe whiteIsZero =
        WithPixels(Page(45, 33, 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), Gradient);
    whiteIsZero.RowsPerStrip = 7;
    paths.push_back(folder.Write("white_is_zero.tif", MakeTiff(whiteIsZero)));
    for (const auto& [width, height] : {std::pair{300, 200}, std::pair{123, 77}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string jpeg = folder.Path("photo" + size + ".jpg");
        const std::string tiff = folder.Path("photo" + size + ".tif");
        const std::string bmp = folder.Path("photo" + size + ".bmp");
        if (bench::WriteJpeg(jpeg, width, height) && bench::WriteTiff(tiff, width, height) &&
            bench::WriteBmp(bmp, width, height))
            paths.insert(paths.end(), {jpeg, tiff, bmp});
        else
            ADD_FAILURE() << "the benchmark's pictures of " << size << " were not written";
    }
    return paths;
}

TEST(StreamedPreview, IsTheWholeRastersPreviewWithinOneLevel) {
    TempDir folder;
    int streamed = 0;
    for (const std::string& path : StreamedFiles(folder)) {
        // Areas where the picture is shown whole, reduced a little, and reduced in blocks.
        for (const QSize area : {QSize(476, 316), QSize(57, 31), QSize(9, 7), QSize(20, 90)}) {
            std::optional<TStreamedPreview> reduced;
            try {
                reduced = Streamed(path, area);
            } catch (const std::exception&) {
                EXPECT_THROW(WholePreview(path, area), std::exception) << path << " fails on one road only";
                continue;
            }
            if (!reduced)
                break; // a BMP the streaming road leaves to the window's own classes
            ++streamed;
            const TSize picture = reduced->Preview.Picture;
            const TSize target = FitPictureSize(picture, {area.width(), area.height()});
            ASSERT_EQ(reduced->Preview.Target, target) << path;
            const QImage whole = WholePreview(path, QSize(target.Width, target.Height));
            const QImage shown = PreviewImage(reduced->Preview);
            EXPECT_EQ(shown.format(), QImage::Format_ARGB32_Premultiplied) << path;
            const int difference = LargestDifference(shown, whole);
            EXPECT_GE(difference, 0) << path << ": " << shown.width() << " x " << shown.height()
                                     << " against " << whole.width() << " x " << whole.height();
            EXPECT_LE(difference, 1) << path << " at " << target.Width << " x " << target.Height;
        }
    }
    EXPECT_GT(streamed, 100) << "the fixtures reach the streaming road";
}

// The block averages themselves: a fine pattern reduced in blocks comes out as its mean, each
// block rounded half up, whatever order the rows arrive in, and the rows and columns past the last
// whole block left out.
TEST(BoxReducer, AveragesWholeBlocksInAnyRowOrder) {
    const TSize picture{7, 5}, blocks{3, 2};
    // Pixel (x, y) has the bytes x + 10 y, 2 x, 255 - y.
    const auto row = [](int y) {
        std::vector<std::uint8_t> bytes;
        for (int x = 0; x < 7; ++x)
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(x + 10 * y),
                                       static_cast<std::uint8_t>(2 * x), static_cast<std::uint8_t>(255 - y)});
        return bytes;
    };
    for (const std::vector<int>& order :
         {std::vector{0, 1, 2, 3, 4}, std::vector{4, 3, 2, 1, 0}, std::vector{2, 0, 4, 1, 3}}) {
        TBoxReducer reducer(picture, blocks, 3);
        ASSERT_EQ(reducer.Size(), (TSize{2, 2}));
        for (const int y : order)
            reducer.AddRow(static_cast<std::uint32_t>(y), row(y).data());
        // Block (0, 0): x 0..2, y 0..1: first bytes 0 1 2 10 11 12, mean 6; second 0 2 4 twice, 2;
        // third 255 and 254, 254.5 rounds up. Block (1, 1): x 3..5, y 2..3: 23 24 25 33 34 35 mean
        // 29; 6 8 10, 8; 253 and 252, 253.
        EXPECT_EQ(reducer.Finish(),
                  (std::vector<std::uint8_t>{6, 2, 255, 9, 8, 255, 26, 2, 253, 29, 8, 253}));
    }
}

// Blocks taller than 257 rows overflow 16-bit column sums unless folded in parts; one pixel wide
// blocks keep the rows as they come.
TEST(BoxReducer, TallBlocksAndSinglePixelBlocks) {
    TBoxReducer tall({1, 600}, {1, 300}, 3);
    std::uint64_t sums[2] = {0, 0};
    for (std::uint32_t y = 0; y < 600; ++y) {
        const auto level = static_cast<std::uint8_t>(255 - y % 7);
        const std::uint8_t row[3] = {level, level, level};
        tall.AddRow(y, row);
        sums[y / 300] += level;
    }
    const auto mean = [](std::uint64_t sum) { return static_cast<std::uint8_t>((sum + 150) / 300); };
    EXPECT_EQ(tall.Finish(), (std::vector<std::uint8_t>{mean(sums[0]), mean(sums[0]), mean(sums[0]),
                                                        mean(sums[1]), mean(sums[1]), mean(sums[1])}));

    TBoxReducer kept({2, 2}, {1, 1}, 4);
    const std::uint8_t second[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    kept.AddRow(1, second);
    EXPECT_EQ(kept.Finish(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}))
        << "a row never added stays zeros";
}

// ---- the window's preview on a screen of another density

qreal RatioOne(const QWidget&) { return 1.0; }
qreal RatioTwo(const QWidget&) { return 2.0; }
qreal RatioThree(const QWidget&) { return 3.0; }

TDeviceRatioSource SetRatio(TDeviceRatioSource source) { return SetDeviceRatioSource(source); }

void ScreenChanged(QWidget& widget) {
    QEvent change(QEvent::ScreenChangeInternal);
    QCoreApplication::sendEvent(&widget, &change);
}

TEST(StreamedWindowPreview, ReadsThePictureAgainForAScreenOfAnotherDensity) {
    TFakePlatformServices platform;
    TempDir files;
    const std::string photo = files.Path("photo.jpg");
    ASSERT_TRUE(bench::WriteJpeg(photo, 1200, 800));
    const TScopedGlobal<TDeviceRatioSource> ratio(&SetRatio, &RatioOne);
    TfrmTintwell form(platform);
    form.show();
    platform.ChosenFile = photo;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(platform.ErrorBoxes.empty());
    ASSERT_EQ(form.Image1->Graphic(), nullptr) << "the window keeps no picture";
    // 1200 x 800 in the 476 x 316 preview.
    EXPECT_EQ(form.Image1->ShownPictureSize(), QSize(474, 316));
    EXPECT_LE(LargestDifference(form.Image1->ScaledPicture(), WholePreview(photo, {474, 316})), 1);
    const QRect placed = form.Image1->PictureRect();

    SetRatio(&RatioTwo);
    ScreenChanged(*form.Image1);
    EXPECT_EQ(form.Image1->ShownPictureSize(), QSize(948, 632)) << "twice the pixels";
    EXPECT_EQ(form.Image1->PictureRect(), placed) << "in the same place";
    EXPECT_LE(LargestDifference(form.Image1->ScaledPicture(), WholePreview(photo, {948, 632})), 1)
        << "read again, not enlarged";

    // The file is gone: the preview held is scaled to the new size.
    std::filesystem::remove(photo);
    const QImage held = form.Image1->ScaledPicture();
    SetRatio(&RatioThree);
    ScreenChanged(*form.Image1);
    EXPECT_EQ(form.Image1->ShownPictureSize(), QSize(1200, 800)) << "never past the picture's own size";
    const QImage expected = held.scaled(1200, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(LargestDifference(form.Image1->ScaledPicture(), expected), 0);
    EXPECT_TRUE(platform.ErrorBoxes.empty()) << "a preview that cannot be read again is no error";
}

} // namespace
} // namespace tintwell::test
