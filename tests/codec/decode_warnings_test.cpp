// SPDX-License-Identifier: GPL-3.0-or-later
// What a decoder made up in a picture it still delivered: a JPEG cut short or corrupt, a TIFF strip
// that cannot be read. Each kind once per picture, the same from bytes in memory and from the file,
// and one sentence per kind for the user.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "codec/decode_warnings.h"
#include "codec/errors.h"
#include "codec/jpeg_decode.h"
#include "codec/tiff_decode.h"
#include "core/resource_text.h"
#include "support/fixtures.h"
#include "support/jpeg_builder.h"
#include "support/temp_dir.h"

namespace tintwell {

void PrintTo(const TDecodeWarnings& warnings, std::ostream* out) {
    *out << '{';
    for (const TDecodeWarning kind : warnings.Kinds())
        *out << ' ' << static_cast<int>(kind);
    *out << " }";
}

namespace {

using W = TDecodeWarning;

TDecodeWarnings Of(std::initializer_list<TDecodeWarning> kinds) {
    TDecodeWarnings warnings;
    for (const TDecodeWarning kind : kinds)
        warnings.Add(kind);
    return warnings;
}

// Takes the rows and keeps nothing: only the warnings are looked at here.
class TDiscardingSink final : public TRasterSink {
public:
    std::uint32_t Begin(const TRasterLayout& layout) noexcept override {
        FRow.assign(layout.RowBytes() * kRows, 0);
        FStride = static_cast<std::ptrdiff_t>(layout.RowBytes());
        return kRows;
    }
    TBandView Band(std::uint32_t first, std::uint32_t count) noexcept override {
        return TBandView{FRow.data(), FStride, first, count};
    }
    void Commit(std::uint32_t rows) noexcept override { Rows += rows; }
    void Discard() noexcept override {}

    std::uint32_t Rows = 0;

private:
    static constexpr std::uint32_t kRows = 16;
    std::vector<std::uint8_t> FRow;
    std::ptrdiff_t FStride = 0;
};

std::vector<std::uint8_t> Damaged(const std::string& name) {
    for (const test::TFixtureFile& file : test::DamagedFixtures())
        if (file.Name == name)
            return file.Bytes;
    throw std::runtime_error("no damaged fixture " + name);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A picture whose file spans several read blocks.
test::TJpegRecipe Large(int restartInterval = 0) {
    test::TJpegRecipe recipe;
    recipe.Width = 640;
    recipe.Height = 480;
    recipe.RestartInterval = restartInterval;
    recipe.Pixel = [](int x, int y, std::uint8_t rgb[3]) {
        rgb[0] = static_cast<std::uint8_t>(x ^ y);
        rgb[1] = static_cast<std::uint8_t>(x * y);
        rgb[2] = static_cast<std::uint8_t>(x + 3 * y);
    };
    return recipe;
}

// Many restart intervals, each of which a cut leaves without its data and without its restart
// marker: libjpeg warns for every one of them.
std::vector<std::uint8_t> CutWithRestarts() {
    const std::vector<std::uint8_t> bytes = test::MakeJpeg(Large(1));
    return Cut(bytes, bytes.size() / 2);
}

// A run of all-one bits in the scan: no Huffman table gives a code to sixteen ones.
std::vector<std::uint8_t> WithBadCodes(std::vector<std::uint8_t> bytes, std::size_t at) {
    at &= ~std::size_t{1};
    for (std::size_t i = at; i < at + 16; i += 2) {
        bytes[i] = 0xFF;
        bytes[i + 1] = 0x00;
    }
    return bytes;
}

std::vector<std::uint8_t> Progressive() {
    test::TJpegRecipe recipe;
    recipe.Width = 40;
    recipe.Height = 24;
    recipe.Progressive = true;
    recipe.Pixel = [](int x, int y, std::uint8_t rgb[3]) {
        rgb[0] = static_cast<std::uint8_t>(x * 6);
        rgb[1] = static_cast<std::uint8_t>(y * 10);
        rgb[2] = static_cast<std::uint8_t>(x * y);
    };
    return test::MakeJpeg(recipe);
}

// Bad codes in a small picture, which libjpeg-turbo decodes on its careful path, and in the first
// block of a large one, where its faster path passes over them in silence: the decoder then loses
// its way and leaves scan data undecoded before the next marker.
std::vector<std::uint8_t> BadHuffmanCodes() {
    const std::vector<std::uint8_t> bytes = Damaged("whole.jpg");
    return WithBadCodes(bytes, bytes.size() / 2);
}
std::vector<std::uint8_t> BadHuffmanCodesEarlyInALargeFile() {
    return WithBadCodes(test::MakeJpeg(Large()), std::size_t{20} << 10);
}

struct TJpegCase {
    const char* Name;
    std::function<std::vector<std::uint8_t>()> Bytes;
    TDecodeWarnings Expected;
};
void PrintTo(const TJpegCase& row, std::ostream* out) { *out << row.Name; }

const TJpegCase kJpegCases[] = {
    {"whole", [] { return Damaged("whole.jpg"); }, {}},
    {"whole_progressive", Progressive, {}},
    {"cut_inside_its_scan", [] { return Damaged("cut.jpg"); }, Of({W::JpegDataEndsEarly})},
    {"cut_between_progressive_scans", [] { return Damaged("cut_progressive.jpg"); },
     Of({W::JpegDataEndsEarly})},
    {"marker_inside_the_scan", [] { return Damaged("corrupt.jpg"); }, Of({W::JpegDataCorrupt})},
    {"bad_huffman_codes", BadHuffmanCodes, Of({W::JpegDataCorrupt})},
    {"bad_huffman_codes_early_in_a_large_file", BadHuffmanCodesEarlyInALargeFile, Of({W::JpegDataCorrupt})},
    {"corrupt_then_cut",
     [] {
         const std::vector<std::uint8_t> corrupt = Damaged("corrupt.jpg");
         return Cut(corrupt, corrupt.size() * 3 / 4);
     },
     Of({W::JpegDataEndsEarly, W::JpegDataCorrupt})},
    // The missing restart markers are that same end, not corrupt data.
    {"cut_with_a_warning_for_every_restart", CutWithRestarts, Of({W::JpegDataEndsEarly})},
    // Every pixel came: only the end marker is missing.
    {"only_the_end_marker_missing",
     [] {
         const std::vector<std::uint8_t> whole = Damaged("whole.jpg");
         return Cut(whole, whole.size() - 2);
     },
     {}},
    {"progressive_only_the_end_marker_missing",
     [] {
         const std::vector<std::uint8_t> whole = Progressive();
         return Cut(whole, whole.size() - 2);
     },
     {}},
};

class JpegWarnings : public ::testing::TestWithParam<TJpegCase> {
protected:
    test::TempDir folder;
};

TEST_P(JpegWarnings, ComeOnceEachFromMemoryAndFromTheFileAlike) {
    const std::vector<std::uint8_t> bytes = GetParam().Bytes();
    TDiscardingSink memorySink;
    const TDecodeWarnings memory = DecodeJpeg(bytes.data(), bytes.size(), TJpegDecodeOptions{}, memorySink);
    EXPECT_EQ(memory, GetParam().Expected);
    EXPECT_GT(memorySink.Rows, 0u) << "the picture is still delivered";

    const std::string path = folder.Path("picture.jpg");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TDiscardingSink fileSink;
    EXPECT_EQ(DecodeJpegFile(path, TJpegDecodeOptions{}, fileSink), memory);
    EXPECT_EQ(fileSink.Rows, memorySink.Rows);
}

INSTANTIATE_TEST_SUITE_P(, JpegWarnings, ::testing::ValuesIn(kJpegCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(JpegWarningsFixtures, TheCutsFallWhereTheyAreMeantTo) {
    // A cut inside the scan must leave most of the picture to be made up, or the warning proves little.
    EXPECT_LT(Damaged("cut.jpg").size(), Damaged("whole.jpg").size() * 3 / 4);
    EXPECT_GT(CutWithRestarts().size(), std::size_t{64} << 10) << "the cut file spans several read blocks";
}

TEST(JpegWarningsErrors, AFileThatFailsRaisesAsBefore) {
    // A cut inside the header is no picture: the error, not a warning.
    const std::vector<std::uint8_t> header = Cut(Damaged("whole.jpg"), 100);
    TDiscardingSink sink;
    EXPECT_THROW(DecodeJpeg(header.data(), header.size(), TJpegDecodeOptions{}, sink), EJPEG);
}

struct TTiffCase {
    const char* Name;
    TDecodeWarnings Expected;
};
void PrintTo(const TTiffCase& row, std::ostream* out) { *out << row.Name; }

const TTiffCase kTiffCases[] = {
    {"whole.tif", {}},
    {"bad_strip.tif", Of({W::TiffUnreadable})},
};

class TiffWarnings : public ::testing::TestWithParam<TTiffCase> {
protected:
    test::TempDir folder;
};

TEST_P(TiffWarnings, ComeFromReadingThePixels) {
    const std::vector<std::uint8_t> bytes = Damaged(GetParam().Name);
    const std::string path = folder.Path(GetParam().Name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TTiffReader reader(path, 96, 96);
    TDiscardingSink sink;
    EXPECT_EQ(reader.ReadPixels(sink), GetParam().Expected);
    EXPECT_EQ(sink.Rows, 9u) << "every row is delivered, the unread ones as zeros";
}

INSTANTIATE_TEST_SUITE_P(, TiffWarnings, ::testing::ValuesIn(kTiffCases), [](const auto& row) {
    std::string name = row.param.Name;
    return name.substr(0, name.find('.'));
});

TEST(DecodeWarnings, EachKindOnceInTheOrderOfTheKinds) {
    TDecodeWarnings warnings;
    EXPECT_TRUE(warnings.Empty());
    for (int i = 0; i < 1000; ++i)
        warnings.Add(W::TiffUnreadable);
    warnings.Add(W::JpegDataEndsEarly);
    warnings.Add(Of({W::TiffUnreadable}));
    EXPECT_FALSE(warnings.Empty());
    EXPECT_TRUE(warnings.Has(W::JpegDataEndsEarly));
    EXPECT_FALSE(warnings.Has(W::JpegDataCorrupt));
    EXPECT_EQ(warnings.Kinds(), (std::vector<TDecodeWarning>{W::JpegDataEndsEarly, W::TiffUnreadable}));
}

TEST(DecodeWarnings, OneSentenceEachSayingWhatHappenedAndThatItCounts) {
    EXPECT_EQ(
        DecodeWarningTexts(Of({W::TiffUnreadable, W::JpegDataCorrupt, W::JpegDataEndsEarly})),
        (std::vector<std::string>{
            "The JPEG data ends early; the missing part counts in the colour",
            "The JPEG data is corrupt and could not all be decoded; the missing part counts in the colour",
            "Strips or tiles of the TIFF image could not be read; the missing part counts in the colour"}));
    EXPECT_TRUE(DecodeWarningTexts({}).empty());
}

TEST(DecodeWarnings, BothPartsOfTheSentenceAreTranslated) {
    SetResStringTranslator([](std::string_view text) {
        if (text == "%s; the missing part counts in the colour")
            return std::string("%s; der fehlende Teil geht in die Farbe ein");
        if (text == "The JPEG data ends early")
            return std::string("Die JPEG-Daten enden vorzeitig");
        return std::string(text);
    });
    const std::string text = DecodeWarningText(W::JpegDataEndsEarly);
    SetResStringTranslator({});
    EXPECT_EQ(text, "Die JPEG-Daten enden vorzeitig; der fehlende Teil geht in die Farbe ein");
}

} // namespace
} // namespace tintwell
