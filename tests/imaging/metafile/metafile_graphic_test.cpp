// SPDX-License-Identifier: GPL-3.0-or-later
// TMetafile as a picture class: its name, copies, the refusal to become a bitmap, and loading
// through TPicture, where the file's content decides the kind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "codec/errors.h"
#include "core/exception.h"
#include "imaging/bitmap.h"
#include "imaging/metafile/metafile_test_support.h"
#include "imaging/picture.h"
#include "imaging/registry.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tintwell::test {
namespace {

// Each test loads the metafile fixtures from bytes or from files and checks what a TMetafile
// reports, how it draws, and what survives an error. Bytes-based tests use LoadBytes and Render
// from the test support header. The MetafileFile fixture writes raw bytes into a temporary folder,
// and TPicture or TMetafile then loads that path. Several tests check that a load or conversion
// that throws leaves the earlier object unchanged.
TEST(MetafileClass, IsNamedTMetafile) {
    EXPECT_EQ(TMetafile().ClassName(), "TMetafile");
    EXPECT_EQ(kMetafileClass.Name, "TMetafile");
    EXPECT_EQ(kMetafileClass.Create()->ClassName(), "TMetafile");
}

TEST(MetafileClass, CopyingIntoABitmapRaises) {
    for (const TFixtureFile& fixture : MetafileFixtures()) {
        SCOPED_TRACE(fixture.Name);
        TMetafile metafile = LoadBytes(fixture.Bytes);
        TBitmap bitmap;
        try {
            metafile.AssignTo(bitmap);
            FAIL() << "copied";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Cannot assign a TMetafile to a TBitmap");
        }
        // The exception must come before any pixels reach the bitmap, so the target stays an empty
        // image.
        EXPECT_TRUE(bitmap.Image().isNull());
    }
}

TEST(MetafileClass, FixturesLoadByContentAndDraw) {
    for (const TFixtureFile& fixture : MetafileFixtures()) {
        SCOPED_TRACE(fixture.Name);
        const TMetafile metafile = LoadBytes(fixture.Bytes);
        EXPECT_EQ(metafile.Enhanced(), fixture.Name.ends_with(".emf"));
        EXPECT_GT(metafile.Width(), 0);
        EXPECT_GT(metafile.Height(), 0);
        // 100 * 100 * 9 / 10 = 9000, which is 90% of a 100 by 100 area, so at least 1001 pixels
        // must be some colour other than white.
        EXPECT_LT(CountColor(Render(metafile), kWhite), 100 * 100 * 9 / 10);
    }
}

TEST(MetafileClass, CloneSharesTheRecordsAndDrawsTheSame) {
    for (const TFixtureFile& fixture : MetafileFixtures()) {
        SCOPED_TRACE(fixture.Name);
        auto original = std::make_unique<TMetafile>(LoadBytes(fixture.Bytes));
        const QImage expected = Render(*original);
        std::unique_ptr<TGraphic> clone = original->Clone();
        TMetafile assigned;
        assigned = *original;
        original.reset(); // the copies keep the shared records alive
        ASSERT_EQ(clone->ClassName(), "TMetafile");
        EXPECT_EQ(clone->Width(), assigned.Width());
        EXPECT_EQ(clone->Height(), assigned.Height());
        EXPECT_EQ(dynamic_cast<const TMetafile&>(*clone).Enhanced(), fixture.Name.ends_with(".emf"));
        // QImage equality also compares size and format, so this hand-made white RGB32 canvas has
        // to match what Render returns for the comparison to hold.
        QImage drawn(100, 100, QImage::Format_RGB32);
        drawn.fill(kWhite);
        QPainter painter(&drawn);
        clone->Draw(painter, QRectF(0, 0, 100, 100));
        painter.end();
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(Render(assigned), expected);
    }
}

TEST(MetafileClass, FailedLoadKeepsThePreviousPicture) {
    // Fixture 2 has to be an enhanced metafile, because the checks after the failed load expect
    // Enhanced to stay true.
    TMetafile metafile = LoadBytes(MetafileFixtures().at(2).Bytes);
    const QImage before = Render(metafile);
    const int width = metafile.Width();
    // Forty zero bytes carry no valid header. The rejection must leave the kind, the width and the
    // drawing exactly as they were.
    EXPECT_THROW(metafile.LoadFromMemory(std::vector<std::uint8_t>(40, 0)), EInvalidGraphic);
    EXPECT_TRUE(metafile.Enhanced());
    EXPECT_EQ(metafile.Width(), width);
    EXPECT_EQ(Render(metafile), before);
}

// ---- From files, through the picture.

class MetafileFile : public ::testing::Test {
protected:
    // TempDir::Write would pull in every format's fixture builders; this program needs none.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        // Write skips the shared fixture builders and puts the given bytes at a path in this
        // test's temporary folder.
        const std::string path = FDir.Path(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or a short write throws here, so a test never goes on to load a file that
        // is missing or truncated.
        if (!out)
            throw std::runtime_error("cannot write " + path);
        return path;
    }

    TempDir FDir;
    std::vector<TFixtureFile> FFixtures = MetafileFixtures();
    // The tests below rely on index 0 being a WMF and index 3 being an EMF.
    const TFixtureFile& Wmf() const { return FFixtures.at(0); }
    const TFixtureFile& Emf() const { return FFixtures.at(3); }
};

TEST_F(MetafileFile, ContentDecidesTheKindNotTheExtension) {
    struct TCase {
        const char* Name;
        // This is a reference into FFixtures, which lives as long as the test object and therefore
        // outlasts the loop.
        const std::vector<std::uint8_t>& Bytes;
        bool Enhanced;
    };
    // The last two cases give each kind the other kind's extension, one in upper case, so only the
    // bytes can decide Enhanced.
    const TCase cases[] = {{"picture.wmf", Wmf().Bytes, false},
                           {"picture.emf", Emf().Bytes, true},
                           {"emf_inside.wmf", Emf().Bytes, true},
                           {"wmf_inside.EMF", Wmf().Bytes, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture;
        picture.LoadFromFile(Write(c.Name, c.Bytes));
        ASSERT_NE(picture.Graphic(), nullptr);
        ASSERT_EQ(picture.Graphic()->ClassName(), "TMetafile");
        EXPECT_EQ(dynamic_cast<const TMetafile&>(*picture.Graphic()).Enhanced(), c.Enhanced);
        // The picture's width must equal the width of a metafile loaded directly from the same
        // bytes.
        EXPECT_EQ(picture.Width(), LoadBytes(c.Bytes).Width());
    }
}

TEST_F(MetafileFile, InvalidFileRaisesAndThePictureStays) {
    TPicture picture;
    picture.LoadFromFile(Write("good.emf", Emf().Bytes));
    // The test compares pointers, so after the failed load the picture must hold the very same
    // graphic object, not an equal copy.
    const TGraphic* before = picture.Graphic();
    // The text begins like a GIF header, yet the load must still fail with the metafile message.
    const std::string text = "GIF89a, not a metafile at all";
    try {
        picture.LoadFromFile(Write("bad.wmf", std::vector<std::uint8_t>(text.begin(), text.end())));
        FAIL() << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Metafile is not valid");
    }
    EXPECT_EQ(picture.Graphic(), before);
}

TEST_F(MetafileFile, FileOverOneGibibyteIsRefusedUnread) {
    const std::string path = Write("huge.emf", Emf().Bytes);
    // The new size is 1073741825 bytes, one byte past 2^30.
    std::filesystem::resize_file(path, (std::uintmax_t{1} << 30) + 1); // sparse: nothing is written
    TMetafile metafile;
    EXPECT_THROW(metafile.LoadFromFile(path), EInvalidGraphic);
    // Once the file shrinks back to the fixture's size, the same path loads, so the earlier
    // refusal came from the size alone.
    std::filesystem::resize_file(path, Emf().Bytes.size());
    metafile.LoadFromFile(path);
    EXPECT_TRUE(metafile.Enhanced());
}

TEST_F(MetafileFile, MissingFileIsAnOpenError) {
    TMetafile metafile;
    EXPECT_THROW(metafile.LoadFromFile(FDir.Path("missing.wmf")), EFOpenError);
    EXPECT_THROW(metafile.LoadFromFile(FDir.Path("")), EFOpenError); // the folder itself
    // Neither failed open may leave a picture behind, so the width stays 0.
    EXPECT_EQ(metafile.Width(), 0);
}

} // namespace
} // namespace tintwell::test
