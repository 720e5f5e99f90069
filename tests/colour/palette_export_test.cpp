// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "colour/palette_export.h"

namespace tintwell {
namespace {

// Reads a golden file whole in binary mode, so no newline translation alters the bytes. A missing
// file is reported with EXPECT_TRUE because gtest's ASSERT macros work only in void functions; the
// empty string returned then fails the caller's comparison.
std::string ReadGolden(const std::string& name) {
    std::ifstream file(std::string(TINTWELL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing golden file " << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Recent colours used by the _recent rows and by the ASE read-back.
const std::vector<TColor> kRecent = {RGB(0x47, 0x61, 0xF0), RGB(0x00, 0xFF, 0x7F), RGB(0x0A, 0x0B, 0x0C)};

// The golden files were written apart from this code, by a short script that follows each file
// type's published description (Python's json.dumps(indent=2) for the JSON, struct.pack(">...")
// for the ASE).
struct TGoldenRow {
    const char* Name;
    TExportType Type;
    // Chooses between kRecent and an empty recent list.
    bool WithRecent;
    const char* File;
};

void PrintTo(const TGoldenRow& row, std::ostream* out) { *out << row.Name; }

const TGoldenRow kGoldenRows[] = {
    {"gpl", TExportType::Gpl, false, "4761F0.gpl"},
    {"css", TExportType::Css, false, "4761F0.css"},
    {"json", TExportType::Json, false, "4761F0.json"},
    {"txt", TExportType::Txt, false, "4761F0.txt"},
    {"ase", TExportType::Ase, false, "4761F0.ase"},
    {"gpl_recent", TExportType::Gpl, true, "4761F0_recent.gpl"},
    {"css_recent", TExportType::Css, true, "4761F0_recent.css"},
    {"json_recent", TExportType::Json, true, "4761F0_recent.json"},
    {"txt_recent", TExportType::Txt, true, "4761F0_recent.txt"},
    {"ase_recent", TExportType::Ase, true, "4761F0_recent.ase"},
};

class ExportGolden : public ::testing::TestWithParam<TGoldenRow> {};

// The export colours of #4761F0 in Maximized mode, with or without kRecent, must serialise to
// exactly the golden file's bytes.
TEST_P(ExportGolden, WritesTheFileByteForByte) {
    const TGoldenRow& row = GetParam();
    const TExportColours colours = ExportColoursOf(RGB(0x47, 0x61, 0xF0), TGrayCorrectionMode::gcMaximized,
                                                   row.WithRecent ? kRecent : std::vector<TColor>{});
    EXPECT_EQ(ExportFileBytes(colours, row.Type), ReadGolden(row.File));
}

INSTANTIATE_TEST_SUITE_P(, ExportGolden, ::testing::ValuesIn(kGoldenRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// A reader of swatch exchange files that trusts nothing: every length field is checked against
// the bytes that are really there.
struct TAseSwatch {
    std::string Name;
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
};

// Keeps only a view into the caller's bytes, so the string must outlive the reader. The first
// failure stays in FError. After a short read the position sits at the end, so every later read
// also fails and returns a filler value.
class TAseReader {
public:
    explicit TAseReader(std::string_view bytes) : FBytes(bytes) {}

    // Reads big-endian fields: the ASEF signature, version 1.0 and a 32-bit block count. Each
    // block then holds type 0x0001, a 32-bit length, a name as UTF-16 units ending in zero, the
    // RGB model, three floats and a 16-bit type that must be 0. Any failure yields an empty list.
    std::vector<TAseSwatch> Read() {
        std::vector<TAseSwatch> swatches;
        if (Take(4) != "ASEF")
            return Fail("no ASEF signature");
        if (U16() != 1 || U16() != 0)
            return Fail("not version 1.0");
        // A short read here sets FError, so the loop condition ends the loop before its first
        // block.
        const std::uint32_t blocks = U32();
        for (std::uint32_t i = 0; i < blocks && FError.empty(); ++i) {
            if (U16() != 0x0001)
                return Fail("block " + std::to_string(i) + " is not a colour entry");
            const std::uint32_t length = U32();
            // The length counts the bytes after its own field; a name of 8 letters gives 2 + 9 × 2
            // + 4 + 3 × 4 + 2 = 38.
            const std::size_t start = FAt;
            TAseSwatch swatch;
            const std::uint16_t units = U16();
            // The unit count includes the terminating zero, so a count of 0 cannot be right.
            if (units == 0)
                return Fail("a name without its terminating zero");
            // Reads every unit except the final zero. u + 1 is computed as int, so a count of
            // 65535 cannot wrap.
            for (std::uint16_t u = 0; u + 1 < units; ++u) {
                const std::uint16_t unit = U16();
                // Only units 1 to 0x7F are accepted, so each unit maps to one char of the name.
                if (unit == 0 || unit > 0x7F)
                    return Fail("a name unit that is not plain ASCII");
                swatch.Name += static_cast<char>(unit);
            }
            if (U16() != 0)
                return Fail("the name's last unit is not zero");
            if (Take(4) != "RGB ")
                return Fail("not an RGB colour");
            for (std::uint8_t* level : {&swatch.R, &swatch.G, &swatch.B}) {
                const float value = std::bit_cast<float>(U32());
                // Written as a negated range test so that NaN, for which every comparison is
                // false, is refused as well.
                if (!(value >= 0.0f && value <= 1.0f))
                    return Fail("a channel outside 0..1");
                *level = static_cast<std::uint8_t>(value * 255.0f + 0.5f);
                // The level is value × 255 rounded. Dividing it by 255 as a float must give back
                // the stored bits exactly, so only values written as level / 255f pass; for 0x47,
                // only the float nearest 71 / 255 is accepted.
                if (std::bit_cast<std::uint32_t>(static_cast<float>(*level) / 255.0f) !=
                    std::bit_cast<std::uint32_t>(value))
                    return Fail("a channel that is not level / 255");
            }
            if (U16() != 0)
                return Fail("not a global colour");
            // A gap between the declared length and the bytes actually read is an error;
            // TheReaderCatchesABadLength relies on this check.
            if (FAt - start != length)
                return Fail("block " + std::to_string(i) + " says " + std::to_string(length) +
                            " bytes, holds " + std::to_string(FAt - start));
            swatches.push_back(swatch);
        }
        if (FError.empty() && FAt != FBytes.size())
            return Fail("bytes after the last block");
        // Take can set FError without a Fail return, so the swatches gathered so far are dropped
        // here as well.
        return FError.empty() ? swatches : std::vector<TAseSwatch>{};
    }

    const std::string& Error() const { return FError; }

private:
    // FAt never exceeds the size, so the subtraction cannot wrap. A short field sets the error
    // once, jumps to the end and returns an empty view.
    std::string_view Take(std::size_t count) {
        if (FBytes.size() - FAt < count) {
            if (FError.empty())
                FError = "the file ends inside a field";
            FAt = FBytes.size();
            return {};
        }
        const std::string_view field = FBytes.substr(FAt, count);
        FAt += count;
        return field;
    }
    // Returns 0xFFFF on a short read; by then FError already holds the cause, and Fail keeps it.
    std::uint16_t U16() {
        const std::string_view b = Take(2);
        return b.size() == 2 ? static_cast<std::uint16_t>((static_cast<unsigned char>(b[0]) << 8) |
                                                          static_cast<unsigned char>(b[1]))
                             : 0xFFFF;
    }
    std::uint32_t U32() {
        const std::uint32_t high = U16();
        return (high << 16) | U16();
    }
    // Keeps only the first reason and returns an empty list, so Read can end with return
    // Fail(...).
    std::vector<TAseSwatch> Fail(const std::string& why) {
        if (FError.empty())
            FError = why;
        return {};
    }

    std::string_view FBytes;
    std::size_t FAt = 0;
    std::string FError;
};

// Writes an ASE file in Partial mode with recent colours, reads it back, and compares each
// swatch's name and colour with NamedExportColours in order. Index 2 is the corrected entry, whose
// name carries the mode's caption.
TEST(AseFile, ReadsBackEveryColourWithItsName) {
    const TExportColours colours =
        ExportColoursOf(RGB(0x47, 0x61, 0xF0), TGrayCorrectionMode::gcPartial, kRecent);
    const std::string bytes = ExportFileBytes(colours, TExportType::Ase);
    TAseReader reader(bytes);
    const std::vector<TAseSwatch> swatches = reader.Read();
    ASSERT_EQ(reader.Error(), "");
    const std::vector<TNamedExportColour> expected = NamedExportColours(colours);
    // ASSERT stops the test before the loop could index past the end of the shorter list.
    ASSERT_EQ(swatches.size(), expected.size());
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        EXPECT_EQ(swatches[i].Name, expected[i].Name);
        EXPECT_EQ(RGB(swatches[i].R, swatches[i].G, swatches[i].B), expected[i].Color) << expected[i].Name;
    }
    EXPECT_EQ(swatches[2].Name, "corrected (Partial)");
}

// The untouched golden file reads as 8 swatches: original, inverse, corrected and five palette
// colours. The first length field takes bytes 14 to 17, after a 4-byte signature, 4 bytes of
// version, 4 of block count and the 2-byte block type. Raising byte 17 by 2 makes that field
// disagree with the block.
TEST(AseFile, TheReaderCatchesABadLength) {
    std::string bytes = ReadGolden("4761F0.ase");
    TAseReader good(bytes);
    EXPECT_EQ(good.Read().size(), 8u);
    EXPECT_EQ(good.Error(), "");
    bytes[17] = static_cast<char>(bytes[17] + 2); // the first block's length
    TAseReader bad(bytes);
    EXPECT_TRUE(bad.Read().empty());
    EXPECT_NE(bad.Error(), "");
}

// Names follow a fixed order, with the recent colours last and in the order given. The expected
// #F9DF50 is the inverse #B89E0F with 0x41 added to each channel.
TEST(ExportColours, NamesInTheirOrder) {
    const TExportColours colours =
        ExportColoursOf(RGB(0x47, 0x61, 0xF0), TGrayCorrectionMode::gcAverage, {RGB(1, 2, 3), RGB(4, 5, 6)});
    std::vector<std::string> names;
    for (const TNamedExportColour& entry : NamedExportColours(colours))
        names.push_back(entry.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"original", "inverse", "corrected (Average)", "palette 1",
                                               "palette 2", "palette 3", "palette 4", "palette 5", "recent 1",
                                               "recent 2"}));
    EXPECT_EQ(colours.Corrected, RGB(0xF9, 0xDF, 0x50)) << "the chosen mode's corrected inverse";
    EXPECT_EQ(GrayCorrectionModeCaption(TGrayCorrectionMode::gcMaximized), "Maximized");
}

// Type is empty when the file name must map to no export type.
struct TFileNameRow {
    const char* Name;
    std::string_view FileName;
    std::optional<TExportType> Type;
};

void PrintTo(const TFileNameRow& row, std::ostream* out) { *out << row.Name; }

// Matching ignores case and looks only at the text after the last dot of the last path part; a dot
// in a folder name, or a trailing dot, gives no type.
const TFileNameRow kFileNameRows[] = {
    {"gpl", "/tmp/colours.gpl", TExportType::Gpl},
    {"upper_case", "COLOURS.GPL", TExportType::Gpl},
    {"css", "site.css", TExportType::Css},
    {"json", "a.b.json", TExportType::Json},
    {"txt", "list.txt", TExportType::Txt},
    {"ase", "swatches.Ase", TExportType::Ase},
    {"last_extension_counts", "colours.gpl.txt", TExportType::Txt},
    {"none", "colours", std::nullopt},
    {"other", "colours.png", std::nullopt},
    {"dot_in_folder_only", "/tmp/x.gpl/colours", std::nullopt},
    {"dot_alone", "colours.", std::nullopt},
};

class ExportTypeOfName : public ::testing::TestWithParam<TFileNameRow> {};

TEST_P(ExportTypeOfName, FollowsTheExtension) {
    EXPECT_EQ(ExportTypeOfFileName(GetParam().FileName), GetParam().Type);
}

INSTANTIATE_TEST_SUITE_P(, ExportTypeOfName, ::testing::ValuesIn(kFileNameRows),
                         [](const auto& row) { return std::string(row.param.Name); });

// For each table entry: lookup by name finds it, the extension is a dot plus the name, the reverse
// lookup by type agrees, and only ASE is binary. Lookup by name is exact, so "GPL" and the empty
// name find nothing.
TEST(ExportTypeTable, NamesAndExtensionsAgree) {
    for (const TExportTypeInfo& info : ExportTypes()) {
        // ASSERT, because the next line dereferences the result.
        ASSERT_NE(FindExportType(info.Name), nullptr) << info.Name;
        EXPECT_EQ(FindExportType(info.Name)->Type, info.Type);
        EXPECT_EQ(info.Extension, "." + std::string(info.Name));
        EXPECT_EQ(ExportTypeInfo(info.Type).Name, info.Name);
        EXPECT_EQ(info.Binary, info.Type == TExportType::Ase);
    }
    EXPECT_EQ(FindExportType("GPL"), nullptr);
    EXPECT_EQ(FindExportType(""), nullptr);
}

} // namespace
} // namespace tintwell
