// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "i18n/gnu_gettext.h"
#include "support/catalogue_files.h"
#include "support/temp_dir.h"

namespace tintwell {
namespace {

using test::CatalogueUnder;
using test::CompileCatalogue;
using test::PoEntry;
using test::PoHeader;

// Each test gets its own temporary folder, so catalogues made by one test are never seen by
// another.
class CatalogueFile : public ::testing::Test {
protected:
    test::TempDir FLocale;
    std::string Dir() const { return FLocale.Path("locale"); }
    // Compiles a catalogue with a header and no entries under the folder named by a language code,
    // which is all the search needs to find a file there.
    void Make(const std::string& folder) { CompileCatalogue(CatalogueUnder(Dir(), folder), PoHeader()); }
};

TEST_F(CatalogueFile, IsLookedForUnderTheFullCodeThenItsFirstTwoLetters) {
    Make("de");
    EXPECT_EQ(FindCatalogueFile(Dir(), "de_DE", "default"), CatalogueUnder(Dir(), "de"));
    // Once a "de_DE" folder exists the full code wins over its two-letter prefix, while "de_AT"
    // still falls back to "de" because it has no folder of its own.
    Make("de_DE");
    EXPECT_EQ(FindCatalogueFile(Dir(), "de_DE", "default"), CatalogueUnder(Dir(), "de_DE"));
    EXPECT_EQ(FindCatalogueFile(Dir(), "de_AT", "default"), CatalogueUnder(Dir(), "de"));
    EXPECT_EQ(FindCatalogueFile(Dir(), "de", "default"), CatalogueUnder(Dir(), "de"));
    // No "fr" folder exists, so "fr_CA" has nothing to fall back to; "C" and the empty code find
    // nothing either.
    EXPECT_EQ(FindCatalogueFile(Dir(), "fr_CA", "default"), "");
    EXPECT_EQ(FindCatalogueFile(Dir(), "C", "default"), "");
    EXPECT_EQ(FindCatalogueFile(Dir(), "", "default"), "");
}

TEST_F(CatalogueFile, ACodeThatCouldLeaveTheLocaleFolderFindsNothing) {
    Make("de");
    // A catalogue one level up, where "../locale/de" and "de/../de" would reach.
    for (const char* code : {"../locale/de", "de/../de", "de/", "..", "de_DE/.."})
        EXPECT_EQ(FindCatalogueFile(Dir(), code, "default"), "") << code;
}

class Domain : public ::testing::Test {
protected:
    test::TempDir FLocale;
    std::string Dir() const { return FLocale.Path("locale"); }
    // Returns the catalogue's path so that a test can compare it with the file name a report
    // gives.
    std::string Compile(const std::string& folder, const std::string& po) {
        const std::string path = CatalogueUnder(Dir(), folder);
        CompileCatalogue(path, po);
        return path;
    }
};

TEST_F(Domain, OpensAtTheFirstLookupAndTranslates) {
    Compile("de", PoHeader() + PoEntry("Bitmaps", "Bitmaps (de)"));
    // Making the domain opens nothing: the state stays NotTried until the first Lookup reads the
    // catalogue.
    TGnuGettext domain(Dir(), "de_DE");
    EXPECT_EQ(domain.State(), TCatalogueState::NotTried);
    EXPECT_EQ(domain.Lookup("Bitmaps"), "Bitmaps (de)");
    EXPECT_EQ(domain.State(), TCatalogueState::Open);
    // A text the open catalogue lacks comes back unchanged from Lookup, while Find tells it apart
    // with nullopt.
    EXPECT_EQ(domain.Lookup("Icons"), "Icons");
    EXPECT_EQ(domain.Find("Icons"), std::nullopt);
    EXPECT_EQ(domain.TakeReport(), std::nullopt);
}

TEST_F(Domain, WithoutACatalogueEveryTextStaysAsWrittenAndNothingIsReported) {
    // Neither "fr_CA" nor "fr" has a catalogue, so the first lookup turns the state to NotFound,
    // and a missing file gives no report.
    TGnuGettext domain(Dir(), "fr_CA");
    EXPECT_EQ(domain.Lookup("Bitmaps"), "Bitmaps");
    EXPECT_EQ(domain.State(), TCatalogueState::NotFound);
    EXPECT_EQ(domain.TakeReport(), std::nullopt);
}

TEST_F(Domain, LineBreaksMatchWithoutCarriageReturnsAndComeBackWithThem) {
    // The doubled backslash writes the .po escape for a line feed, so the compiled catalogue holds
    // plain line feeds.
    Compile("de", PoHeader() + PoEntry("Line one\\nLine two", "Zeile eins\\nZeile zwei"));
    TGnuGettext domain(Dir(), "de");
    // Both line endings of the key reach the same entry, and the translation comes back with
    // "\r\n" in place of each line feed.
    EXPECT_EQ(domain.Lookup("Line one\r\nLine two"), "Zeile eins\r\nZeile zwei");
    EXPECT_EQ(domain.Lookup("Line one\nLine two"), "Zeile eins\r\nZeile zwei");
    // Untranslated texts follow the same rule; a carriage return without a line feed is lost.
    EXPECT_EQ(domain.Lookup("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(domain.Lookup("a\rb"), "ab");
    EXPECT_EQ(domain.Lookup(""), "");
}

TEST_F(Domain, ALatin1CatalogueIsReportedOnceAndThenTreatedAsAbsent) {
    // A header with charset ISO-8859-1 makes the whole catalogue refused; the returned path is the
    // file the report must name.
    const std::string file = Compile("de", PoHeader("ISO-8859-1") + PoEntry("Bitmaps", "Bitmaps (de)"));
    TGnuGettext domain(Dir(), "de_DE");
    EXPECT_EQ(domain.Lookup("Bitmaps"), "Bitmaps");
    EXPECT_EQ(domain.State(), TCatalogueState::NotFound);
    EXPECT_EQ(domain.TakeReport(), "The translation for the language code de_DE (in " + file +
                                       ") does not have charset=utf-8 in its Content-Type. Translations are "
                                       "turned off.");
    // Taking the report empties it: later lookups still give the source text and produce no second
    // report.
    EXPECT_EQ(domain.Lookup("Bitmaps"), "Bitmaps");
    EXPECT_EQ(domain.TakeReport(), std::nullopt);
}

TEST_F(Domain, AFileThatIsNotACatalogueIsReportedOnce) {
    const std::string file = CatalogueUnder(Dir(), "de");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // Written by hand rather than compiled, so its bytes do not form a mo file.
    std::ofstream(file) << "this is no catalogue, but long enough to have a header";
    TGnuGettext domain(Dir(), "de");
    EXPECT_EQ(domain.Lookup("Bitmaps"), "Bitmaps");
    EXPECT_EQ(domain.TakeReport(), "This file is not a valid GNU gettext mo file: " + file);
    EXPECT_EQ(domain.TakeReport(), std::nullopt);
}

TEST_F(Domain, ATranslationThatIsNotUtf8CannotBeTranslated) {
    const std::string file = Compile("de", PoHeader() + PoEntry("Bitmaps", "Bitmaps (deX)"));
    // Changes the bytes of the compiled translation at "(deX" so that they are no longer valid
    // UTF-8; the test stops here if that change could not be made.
    ASSERT_TRUE(test::MakeUndecodable(file, "(deX"));
    TGnuGettext domain(Dir(), "de");
    const std::string message =
        "Error: Could not translate Bitmaps. Probably because the mo file doesn't contain "
        "utf-8 encoded translations.";
    // Lookup throws here instead of falling back to the source text; FAIL is reached only if
    // nothing was thrown.
    try {
        domain.Lookup("Bitmaps");
        FAIL() << "translated";
    } catch (const EGnuGettextError& error) {
        EXPECT_EQ(error.Message(), message);
    }
    // Find refuses the damaged entry with the same error, whichever of the two calls reaches it.
    EXPECT_THROW(domain.Find("Bitmaps"), EGnuGettextError);
    // The catalogue itself stays open for every other text.
    EXPECT_EQ(domain.State(), TCatalogueState::Open);
    EXPECT_EQ(domain.Lookup("Icons"), "Icons");
}

} // namespace
} // namespace tintwell
