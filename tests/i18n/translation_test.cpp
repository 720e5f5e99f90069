// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <filesystem>

#include "core/conversions.h"
#include "core/resource_text.h"
#include "i18n/language.h"
#include "i18n/translation.h"
#include "support/catalogue_files.h"
#include "support/fake_platform_services.h"
#include "support/temp_dir.h"

namespace tintwell {
namespace {

using test::CatalogueUnder;
using test::CompileCatalogue;
using test::PoEntry;
using test::PoHeader;

// Packs the language into the upper 16 bits and the territory into the lower 16, the form the fake
// platform's LocaleId is given in the table below.
std::uint32_t Id(QLocale::Language language, QLocale::Territory territory) {
    return std::uint32_t(language) << 16 | std::uint32_t(territory);
}

// One row of the language table: the LANG value, the ISO language and territory names the user
// locale reports, a locale id, and the name ChooseLanguage must return.
struct LanguageCase {
    const char* name;
    std::string lang;
    std::pair<std::string, std::string> isoNames;
    std::uint32_t localeId;
    std::string expected;
};

// The rows show the order. A non-empty LANG wins and is cut at the first dot, so
// "sr_RS.UTF-8@latin" gives "sr_RS" and "C.UTF-8" gives "C". Only with LANG empty do the ISO names
// count: they are joined as "fil_PH", or the language stands alone when the territory is empty. A
// language that is empty or holds digits falls back to "C".
const LanguageCase kLanguages[] = {
    {"lang_with_charset", "de_DE.UTF-8", {"en", "US"}, 0, "de_DE"},
    {"lang_alone_wins", "pt_BR", {"fr", "CA"}, 0, "pt_BR"},
    {"lang_with_modifier_cut_at_dot", "sr_RS.UTF-8@latin", {"en", "US"}, 0, "sr_RS"},
    {"lang_C", "C", {"de", "DE"}, 0, "C"},
    {"lang_C_UTF8", "C.UTF-8", {"de", "DE"}, 0, "C"},
    {"empty_lang_user_locale", "", {"fr", "CA"}, 0, "fr_CA"},
    {"empty_lang_three_letter_language",
     "",
     {"fil", "PH"},
     Id(QLocale::Filipino, QLocale::Philippines),
     "fil_PH"},
    {"empty_lang_no_country", "", {"de", ""}, Id(QLocale::German, QLocale::AnyTerritory), "de"},
    {"empty_lang_unknown_locale", "", {"", ""}, 0, "C"},
    {"empty_lang_digits_are_no_letters", "", {"d1", "DE"}, 0, "C"},
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

// Each row sets the three platform inputs on a fresh fake, so nothing carries over between rows.
TEST_P(LanguageChoice, FollowsLangThenTheUserLocaleThenTheTable) {
    test::TFakePlatformServices platform;
    platform.Lang = GetParam().lang;
    platform.IsoNames = GetParam().isoNames;
    platform.LocaleId = GetParam().localeId;
    EXPECT_EQ(ChooseLanguage(platform), GetParam().expected);
}

// The row's name becomes the test name, so a failing row is reported by its name rather than by an
// index.
INSTANTIATE_TEST_SUITE_P(, LanguageChoice, ::testing::ValuesIn(kLanguages),
                         [](const auto& row) { return std::string(row.param.name); });

// Each test gets a fresh temporary folder. Catalogues are compiled into its "locale" subfolder,
// one folder per language.
class TranslationModule : public ::testing::Test {
protected:
    test::TempDir FFolder;
    std::string Locale() const { return FFolder.Path("locale"); }
    void Compile(const std::string& folder, const std::string& po) {
        CompileCatalogue(CatalogueUnder(Locale(), folder), po);
    }
    // A header plus five entries. The two conversion messages keep their quotes and %s, because a
    // lookup must match the untranslated format exactly.
    std::string German() const {
        return PoHeader() + PoEntry("Bitmaps", "Bitmaps (de)") +
               PoEntry("'%s' is not a valid integer value", "„%s“ ist kein gültiger Ganzzahlwert") +
               PoEntry("'%s' is not a valid floating point value", "„%s“ ist kein gültiger Gleitkommawert") +
               PoEntry("OK", "OK (de)") + PoEntry("&Capture", "&Erfassen");
    }
};

// The program path names a file "tintwell" inside the temporary folder, so the "locale" folder
// that Compile fills is the one beside it.
TEST_F(TranslationModule, AProgramFindsTheCatalogueBesideItself) {
    Compile("fr", PoHeader() + PoEntry("Bitmaps", "Images bitmap"));
    test::TFakePlatformServices platform;
    platform.IsoNames = {"fr", "CA"}; // LANG empty: French as used in Canada, only "fr" present
    const TTranslationModule module(platform, FFolder.Path("tintwell"));
    EXPECT_EQ(CurrentLanguage(), "fr_CA");
    EXPECT_EQ(ResString("Bitmaps"), "Images bitmap");
}

// Installed (bin/tintwell with share/tintwell/locale beside bin/), the program finds its catalogues
// there; a locale folder beside the program wins; with neither, the one beside it is named.
TEST(LocaleDirectory, BesideTheProgramElseTheInstalledShare) {
    const test::TempDir root;
    const std::filesystem::path top(root.Path(""));
    std::filesystem::create_directories(top / "share" / "tintwell" / "locale");
    std::filesystem::create_directories(top / "bin");
    const std::string program = (top / "bin" / "tintwell").string();
    // At first only the installed share exists, reached from bin/ by going up one level.
    // lexically_normal lets the comparison ignore how the expected path is spelled.
    EXPECT_EQ(std::filesystem::path(LocaleDirectoryOf(program)),
              (top / "share" / "tintwell" / "locale").lexically_normal());
    std::filesystem::create_directories(top / "bin" / "locale");
    // Once bin/locale exists, it is preferred over the share.
    EXPECT_EQ(std::filesystem::path(LocaleDirectoryOf(program)), top / "bin" / "locale");
    const std::string elsewhere = (top / "share" / "tintwell" / "tintwell").string();
    // For a program inside share/tintwell, the folder beside it is share/tintwell/locale itself.
    EXPECT_EQ(std::filesystem::path(LocaleDirectoryOf(elsewhere)), top / "share" / "tintwell" / "locale");
}

TEST_F(TranslationModule, AProgramFindsItsInstalledCatalogues) {
    std::filesystem::create_directories(FFolder.Path("bin"));
    CompileCatalogue(CatalogueUnder(FFolder.Path("share/tintwell/locale"), "fr"),
                     PoHeader() + PoEntry("Bitmaps", "Images bitmap"));
    test::TFakePlatformServices platform;
    platform.Lang = "fr_FR.UTF-8";
    // LANG "fr_FR.UTF-8" chooses fr_FR. The only catalogue is "fr" in the installed share, which
    // is found from the program path bin/tintwell.
    const TTranslationModule module(platform, FFolder.Path("bin/tintwell"));
    EXPECT_EQ(ResString("Bitmaps"), "Images bitmap");
}

TEST_F(TranslationModule, RoutesResourceTextsQtTextsAndTranslateTextWhileItLives) {
    Compile("de", German());
    {
        // This constructor takes the locale folder and the language directly, without
        // ChooseLanguage. "de_AT" still reaches the "de" catalogue.
        const TTranslationModule module(Locale(), "de_AT");
        EXPECT_EQ(ResString("Bitmaps"), "Bitmaps (de)");
        // "Icons" has no entry, so it comes back unchanged.
        EXPECT_EQ(ResString("Icons"), "Icons");
        EXPECT_EQ(TranslateText("&Capture"), "&Erfassen");
        EXPECT_EQ(TranslateText(QString("&Capture")), QString("&Erfassen"));
        // While the module lives, Qt's own texts are also routed through the catalogue.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "OK (de)");
        // Look the format up, quotes and all, then fill it in: a formatted text would match no
        // entry, and the translation decides how the value is quoted.
        const auto messageOf = [](const auto& convert) -> std::string {
            try {
                convert();
            } catch (const EConvertError& error) {
                return error.Message();
            }
            return "converted";
        };
        EXPECT_EQ(messageOf([] { static_cast<void>(StrToInt("abc")); }),
                  "„abc“ ist kein gültiger Ganzzahlwert");
        EXPECT_EQ(messageOf([] { static_cast<void>(StrToFloat("1..5", '.')); }),
                  "„1..5“ ist kein gültiger Gleitkommawert");
    }
    // The module is destroyed at the end of the block. After that every route returns the English
    // text and the language is back to "C".
    EXPECT_EQ(ResString("Bitmaps"), "Bitmaps");
    EXPECT_EQ(TranslateText("&Capture"), "&Capture");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "OK");
    EXPECT_EQ(CurrentLanguage(), "C");
}

TEST_F(TranslationModule, ALatin1CatalogueIsReportedOnceAndEveryTextStaysEnglish) {
    // Only the header's charset differs from a working catalogue.
    Compile("de", PoHeader("ISO-8859-1") + PoEntry("Bitmaps", "Bitmaps (de)"));
    const TTranslationModule module(Locale(), "de_DE");
    EXPECT_EQ(ResString("Bitmaps"), "Bitmaps");
    EXPECT_EQ(TranslateText("Bitmaps"), "Bitmaps");
    const std::optional<std::string> report = TakeTranslationReport();
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("does not have charset=utf-8 in its Content-Type. Translations are turned off."),
              std::string::npos);
    // Taking the report empties it, so a second take finds nothing.
    EXPECT_EQ(TakeTranslationReport(), std::nullopt);
}

TEST_F(TranslationModule, AnUndecodableEntryFailsTranslateTextButAResourceTextStaysEnglish) {
    Compile("de", PoHeader() + PoEntry("&Capture", "&ErfassenX") + PoEntry("Bitmaps", "Bitmaps (deX)"));
    // Both entries are damaged after compiling, one for each route.
    for (const char* marker : {"&ErfassenX", "(deX"})
        ASSERT_TRUE(test::MakeUndecodable(CatalogueUnder(Locale(), "de"), marker));
    const TTranslationModule module(Locale(), "de");
    // TranslateText passes the decoding failure on as an exception, while ResString falls back to
    // the English text.
    EXPECT_THROW(TranslateText("&Capture"), EGnuGettextError);
    EXPECT_EQ(ResString("Bitmaps"), "Bitmaps");
    // The resource text is asked for twice but still yields one report, as the checks below show.
    EXPECT_EQ(ResString("Bitmaps"), "Bitmaps");
    EXPECT_EQ(TakeTranslationReport(),
              "Error: Could not translate Bitmaps. Probably because the mo file doesn't "
              "contain utf-8 encoded translations.");
    EXPECT_EQ(TakeTranslationReport(), std::nullopt);
}

TEST_F(TranslationModule, OnlyOneLivesAtATime) {
    const TTranslationModule module(Locale(), "de");
    // The second module is refused while the first lives, and the first keeps its language.
    EXPECT_THROW(TTranslationModule(Locale(), "fr"), std::logic_error);
    EXPECT_EQ(CurrentLanguage(), "de");
}

} // namespace
} // namespace tintwell
