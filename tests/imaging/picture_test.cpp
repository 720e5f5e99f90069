// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "codec/errors.h"
#include "core/exception.h"
#include "imaging/bitmap.h"
#include "imaging/jpeg_image.h"
#include "imaging/picture.h"
#include "support/fixtures.h"
#include "support/jpeg_builder.h"
#include "support/temp_dir.h"

namespace tintwell {
namespace {

using test::TempDir;

// Returns the Exception's message, or "(no error)" when the load succeeds, so both outcomes can be
// compared as text.
std::string LoadError(TPicture& picture, const std::string& path) {
    try {
        picture.LoadFromFile(path);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

// The extension is upper case, yet the JPEG class is chosen. Width 16 shows the file was really
// decoded.
TEST(TPicture, ChoosesTheClassByExtensionIgnoringCase) {
    const TempDir dir;
    TPicture picture;
    picture.LoadFromFile(dir.Write("photo.JPG", test::MakeJpeg({})));
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(picture.Width(), 16);
}

// The message keeps the extension's case as written. A name with no dot reports an empty extension
// in the parentheses.
TEST(TPicture, UnknownExtensionsNameTheExtensionAsWritten) {
    const TempDir dir;
    TPicture picture;
    EXPECT_EQ(LoadError(picture, dir.Write("image.GIF", {1, 2, 3})), "Unknown picture file extension (.GIF)");
    EXPECT_EQ(LoadError(picture, dir.Write("nodot", {1, 2, 3})), "Unknown picture file extension (.)");
    // Neither failed load installed a graphic.
    EXPECT_EQ(picture.Graphic(), nullptr);
}

// Pointer identity is checked, so the same graphic object must survive both a decode error and a
// missing file.
TEST(TPicture, AFailedLoadKeepsThePreviousGraphic) {
    const TempDir dir;
    TPicture picture;
    picture.LoadFromFile(dir.Write("good.jpg", test::MakeJpeg({})));
    const TGraphic* before = picture.Graphic();
    // The three bytes lack a JPEG start-of-image marker, so libjpeg's JERR_NO_SOI code appears in
    // the message.
    EXPECT_EQ(LoadError(picture, dir.Write("bad.jpg", {'n', 'o', 't'})),
              "JPEG error #" + std::to_string(JERR_NO_SOI));
    // rfind at position 0 is a starts-with test. The message goes on with the path, which varies
    // per run.
    EXPECT_EQ(LoadError(picture, dir.Path("missing.bmp")).rfind("Cannot open file \"", 0), 0u);
    EXPECT_EQ(picture.Graphic(), before);
}

// The copy must be a separate object of the same class. Assigning from an empty picture clears the
// copy.
TEST(TPicture, AssignClonesTheGraphic) {
    const TempDir dir;
    TPicture source;
    source.LoadFromFile(dir.Write("a.jpg", test::MakeJpeg({})));
    TPicture copy;
    copy.Assign(source);
    ASSERT_NE(copy.Graphic(), nullptr);
    EXPECT_NE(copy.Graphic(), source.Graphic());
    EXPECT_EQ(copy.Graphic()->ClassName(), "TJPEGImage");
    TPicture empty;
    copy.Assign(empty);
    EXPECT_EQ(copy.Graphic(), nullptr);
}

// Icons load as TIcon but refuse conversion to a bitmap with EConvertError. If no error is raised,
// the test records a failure.
TEST(TPicture, IconsCannotBeCopiedIntoABitmap) {
    const TempDir dir;
    TPicture picture;
    const test::TFixtureFile icon = test::IconFixtures().front();
    picture.LoadFromFile(dir.Write(icon.Name, icon.Bytes));
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TIcon");
    EXPECT_EQ(picture.Width(), 16);
    TBitmap bitmap;
    try {
        picture.Graphic()->AssignTo(bitmap);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TIcon to a TBitmap");
    }
}

TEST(TPicture, DamagedIconsAreReported) {
    const TempDir dir;
    TPicture picture;
    // A 6-byte icon header claiming one image, followed by a single byte of its 16-byte directory
    // entry. An empty file gets the same message.
    EXPECT_EQ(LoadError(picture, dir.Write("bad.ico", {0, 0, 1, 0, 1, 0, 16})), "Icon image is not valid");
    EXPECT_EQ(LoadError(picture, dir.Write("empty.ico", {})), "Icon image is not valid");
}

} // namespace
} // namespace tintwell
