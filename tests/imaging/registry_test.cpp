// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/resource_text.h"
#include "imaging/registry.h"

namespace tintwell {
namespace {

// The global registry holds eight formats. Extension, description and class are joined so order
// and content are checked in one comparison.
TEST(GraphicFormats, EightEntriesInRegistrationOrder) {
    std::vector<std::string> seen;
    for (const TGraphicFormat& format : GraphicFormats().Formats())
        seen.push_back(format.Extension + "|" + format.Description + "|" + std::string(format.Class->Name));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "wmf|Metafiles|TMetafile", "emf|Enhanced Metafiles|TMetafile", "ico|Icons|TIcon",
                        "bmp|Bitmaps|TBitmap", "tif|TIFF file|TTiffGraphic", "tiff|TIFF file|TTiffGraphic",
                        "jpeg|JPEG Image File|TJPEGImage", "jpg|JPEG Image File|TJPEGImage"}));
}

// The rows after All list the formats in reverse registration order, jpg first and wmf last. The
// All row joins the masks in that same order.
TEST(GraphicFormats, FilterHasNineRowsAllFirst) {
    const std::vector<TFileFilterRow> expected = {
        {"All (*.jpg;*.jpeg;*.tiff;*.tif;*.bmp;*.ico;*.emf;*.wmf)",
         "*.jpg;*.jpeg;*.tiff;*.tif;*.bmp;*.ico;*.emf;*.wmf"},
        {"JPEG Image File (*.jpg)", "*.jpg"},
        {"JPEG Image File (*.jpeg)", "*.jpeg"},
        {"TIFF file (*.tiff)", "*.tiff"},
        {"TIFF file (*.tif)", "*.tif"},
        {"Bitmaps (*.bmp)", "*.bmp"},
        {"Icons (*.ico)", "*.ico"},
        {"Enhanced Metafiles (*.emf)", "*.emf"},
        {"Metafiles (*.wmf)", "*.wmf"},
    };
    const std::vector<TFileFilterRow> rows = GraphicFormats().BuildGraphicFilter();
    // Stops here on a count mismatch, so the loop below never indexes past either vector.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row numbers start at 1 and include the All row.
        EXPECT_EQ(rows[i].Text, expected[i].Text) << "row " << i + 1;
        EXPECT_EQ(rows[i].Masks, expected[i].Masks) << "row " << i + 1;
    }
}

// A null className marks an extension that must not be found.
struct FindCase {
    const char* extension;
    const char* className; // nullptr: not registered
};
// Prints the extension quoted, so an empty string still shows as ''.
void PrintTo(const FindCase& c, std::ostream* os) { *os << "'" << c.extension << "'"; }

// Mixed case must match. The empty string, the prefix "jp", the longer "jpgx" and a non-ASCII byte
// sequence must all miss, so matching is exact.
const FindCase kFindCases[] = {
    {"jpg", "TJPEGImage"},    {"JPG", "TJPEGImage"}, {"Jpeg", "TJPEGImage"}, {"TIF", "TTiffGraphic"},
    {"tiff", "TTiffGraphic"}, {"bmp", "TBitmap"},    {"ico", "TIcon"},       {"EMF", "TMetafile"},
    {"wmf", "TMetafile"},     {"gif", nullptr},      {"", nullptr},          {"jp", nullptr},
    {"jpgx", nullptr},        {"\xC3\xA9", nullptr},
};

class FindGraphicClassTable : public ::testing::TestWithParam<FindCase> {};

// Checks by class name, not pointer, since the global registry's classes are compared through
// Name.
TEST_P(FindGraphicClassTable, IgnoresCase) {
    const TGraphicClass* found = GraphicFormats().FindGraphicClass(GetParam().extension);
    if (GetParam().className == nullptr) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name, GetParam().className);
    }
}

// With no name generator, the tests are numbered by row. PrintTo shows which extension a number
// stands for.
INSTANTIATE_TEST_SUITE_P(, FindGraphicClassTable, ::testing::ValuesIn(kFindCases));

// A new registry already knows bmp. Registering "BMP" again stores it lower-cased at the end;
// lookup returns the newer class, and it becomes filter row 1, right after All.
TEST(GraphicFormatRegistry, LatestRegistrationWinsAndExtensionsAreLowerCased) {
    TGraphicFormatRegistry registry;
    EXPECT_EQ(registry.FindGraphicClass("bmp"), &kBitmapClass);
    registry.RegisterGraphicFormat("BMP", "Other bitmaps", kIconClass);
    EXPECT_EQ(registry.FindGraphicClass("bmp"), &kIconClass);
    EXPECT_EQ(registry.Formats().back().Extension, "bmp");
    EXPECT_EQ(registry.BuildGraphicFilter()[1].Text, "Other bitmaps (*.bmp)");
}

// A registry built on its own holds just the four built-ins, so the filter has All plus four rows,
// again in reverse order.
TEST(GraphicFormatRegistry, BuiltInsAloneListTheirOwnMasks) {
    const TGraphicFormatRegistry registry;
    const std::vector<TFileFilterRow> rows = registry.BuildGraphicFilter();
    EXPECT_EQ(rows.front().Text, "All (*.bmp;*.ico;*.emf;*.wmf)");
    EXPECT_EQ(rows.size(), 5u);
}

// Descriptions are looked up as the formats register, so a registry made after translation was
// switched on lists them in the user's language.
TEST(GraphicFormatRegistry, TranslatesTheDescriptionsAsItRegistersThem) {
    // Wraps each looked-up text in angle brackets, so translated descriptions can be told apart
    // from raw ones.
    SetResStringTranslator([](std::string_view text) {
        std::string marked = "<";
        marked.append(text).append(">");
        return marked;
    });
    // The destructor resets the translator when the test ends, including after an early return, so
    // later tests see untranslated text.
    struct TRestore {
        ~TRestore() { SetResStringTranslator({}); }
    } restore;
    // Built after the translator is set, so each built-in description passes through it as the
    // format registers.
    const TGraphicFormatRegistry registry;
    std::vector<std::string> seen;
    for (const TGraphicFormat& format : registry.Formats())
        seen.push_back(format.Extension + "|" + format.Description);
    EXPECT_EQ(seen, (std::vector<std::string>{"wmf|<Metafiles>", "emf|<Enhanced Metafiles>", "ico|<Icons>",
                                              "bmp|<Bitmaps>"}));
}

} // namespace
} // namespace tintwell
