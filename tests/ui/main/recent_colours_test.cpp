// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the main window keeps: the recent colours (their menu and the settings store, the
// fake's and the real file), undo and redo of the current colour, and the export through the save
// dialog.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/resource.h>

#include "colour/colour.h"
#include "colour/palette_export.h"
#include "core/resource_text.h"
#include "settings/settings_store.h"
#include "support/bmp_builder.h"
#include "support/fake_platform_services.h"
#include "support/fixtures.h"
#include "support/recording_picker.h"
#include "support/recording_qt_platform.h"
#include "support/temp_dir.h"
#include "ui/main/main_window.h"

namespace tintwell::test {
namespace {

// The key the window's own settings sit under in the fake's registry; Stored and RecentWrites look
// up the value "RecentColors" beneath it.
constexpr const char* kOwnKeyPath = "\\Software\\zorVIK\\Quelm\\Tintwell";

// Turns a colour into its RGB form and then its HTML code, so every check compares upper-case text
// such as "#4761F0". A typed "4761f0" therefore reads back as "#4761F0".
std::string Html(TColor colour) { return ColorToHTML(ColorToRGB(colour)); }

// Keeps the order of the window's own list, which every expectation below gives newest first.
std::vector<std::string> RecentCodes(const TfrmTintwell& form) {
    std::vector<std::string> codes;
    for (const TColor colour : form.RecentColors().Colors())
        codes.push_back(Html(colour));
    return codes;
}

// Types a code into a field and leaves it with Tab, as far as the field can tell.
void Leave(TEdit& field, const QString& text) {
    // Setting the text alone commits nothing. The focus-out event with the Tab reason is what
    // makes the field take the code. sendEvent delivers it at once, so the colour has changed by
    // the time Leave returns, and focus never has to move.
    field.setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &out);
}

void EnterColour(TfrmTintwell& form, const std::string& html) {
    // The HTML code field takes a code with or without the leading hash.
    Leave(*form.dfHTML, QString::fromStdString(html));
}

void Activate(QWidget& window) {
    // Key clicks sent to the window reach its shortcuts only while it is active. An ASSERT inside
    // a void helper ends only the helper, but gtest still records the failure.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// findChild searches the whole tree by object name, so the submenu is found under any menu the
// window extends. It yields nullptr when the submenu is absent.
QMenu* RecentMenu(QMenu& menu) { return menu.findChild<QMenu*>("mnuRecentColors"); }

std::vector<std::string> TextsOf(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions())
        texts.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    return texts;
}

// The entries of "Recent colours" on a code field's menu, the way the window builds it.
std::vector<std::string> RecentMenuTexts(TfrmTintwell& form) {
    // Builds the menu a right-click on the green field would show: the field's standard menu,
    // extended by OnExtendMenu. The unique_ptr owns the menu that createStandardContextMenu hands
    // back.
    const std::unique_ptr<QMenu> menu(form.dfG->createStandardContextMenu());
    form.dfG->OnExtendMenu(*menu);
    QMenu* recent = RecentMenu(*menu);
    if (recent == nullptr) {
        // An empty result makes the caller's comparison fail as well, rather than leaving it to
        // dereference a null pointer.
        ADD_FAILURE() << "no Recent colours";
        return {};
    }
    return TextsOf(*recent);
}

// Triggers the entry of "Recent colours" whose text is text.
void ChooseRecent(TfrmTintwell& form, const std::string& text) {
    QMenu menu;
    // A bare menu is enough, because AddHistoryActions adds the "Recent colours" submenu the
    // entries live in. Only the first entry with a matching text is triggered.
    form.AddHistoryActions(menu);
    for (QAction* action : RecentMenu(menu)->actions())
        if (action->text().toStdString() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no entry " << text;
}

void TriggerNamed(TfrmTintwell& form, const char* name) {
    QMenu menu;
    form.AddHistoryActions(menu);
    // The search is recursive, so it finds actions on the top menu, such as actExportColours, and
    // actions inside the submenu, such as actClearRecentColors.
    QAction* action = menu.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

std::vector<std::uint8_t> PlainBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A 12 by 8 picture in a single colour. The pixel callback ignores its coordinates and
    // captures r, g and b by value, so the recipe stays valid after PlainBmp returns.
    TBmpRecipe recipe;
    recipe.Width = 12;
    recipe.Height = 8;
    recipe.Pixel = [=](int, int, std::uint8_t rgb[3]) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    };
    return MakeBmp(recipe);
}

// The window over the fake platform, with the settings store open on the fake's registry and the
// picker seam connected.
class ColourHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // Members are built in declaration order: the fake first, then the settings module on it.
        // The window made here therefore finds the store already open, and it is destroyed before
        // either of them.
        FForm = std::make_unique<TfrmTintwell>(FPlatform);
        // The picker seam is connected before show, so the window never opens a real colour
        // dialog.
        FForm->SetColorPicker(&FPicker);
        FForm->show();
    }

    // The recent colours as the store holds them; "(none)" when never written.
    std::string Stored() const {
        // Reads the fake's registry directly, not through the window. A missing key or value gives
        // "(none)", which keeps "never written" apart from an empty text.
        const auto key = FPlatform.Registry.find(kOwnKeyPath);
        if (key == FPlatform.Registry.end() || key->second.count("RecentColors") == 0)
            return "(none)";
        // std::get throws if the value is held as anything other than a string.
        return std::get<std::string>(key->second.at("RecentColors"));
    }

    int RecentWrites() const {
        // The fake logs every write as "key|value". Counting them lets a test tell "nothing
        // written" apart from "written again with the same text".
        const std::string entry = std::string(kOwnKeyPath) + "|RecentColors";
        return static_cast<int>(
            std::count(FPlatform.RegistryWrites.begin(), FPlatform.RegistryWrites.end(), entry));
    }

    TFakePlatformServices FPlatform;
    // Takes the fake by reference, so it must be declared after FPlatform.
    TSettingsModule FModule{FPlatform};
    TRecordingPicker FPicker;
    // A temporary folder for the pictures opened and the files exported.
    TempDir FFiles;
    std::unique_ptr<TfrmTintwell> FForm;
};

// ---- Which acts add a colour

struct ActCase {
    // Used both as the test's name suffix and by PrintTo, so it must be a valid, unique
    // identifier.
    const char* name;
    // Does the act to the window; the test fixture gives the fake, the picker and a folder.
    std::function<void(TfrmTintwell&, TFakePlatformServices&, TRecordingPicker&, const TempDir&)> act;
    std::vector<std::string> recent; // newest first, afterwards
    const char* current;             // the current colour afterwards
};
// gtest calls this to print a parameter in failure messages. The row's name stands for the whole
// row.
void PrintTo(const ActCase& row, std::ostream* os) { *os << row.name; }

// A plain (50, 100, 150) picture averages one level above: #336597.
const ActCase kActs[] = {
    {"typed_channel",
     [](auto& form, auto&, auto&, auto&) { Leave(*form.dfR, "10"); },
     {"#0A8080"},
     "#0A8080"},
    {"typed_html",
     [](auto& form, auto&, auto&, auto&) { EnterColour(form, "#4761F0"); },
     {"#4761F0"},
     "#4761F0"},
    {"typed_html_without_hash",
     [](auto& form, auto&, auto&, auto&) { EnterColour(form, "4761f0"); },
     {"#4761F0"},
     "#4761F0"},
    {"clicked_inverse_swatch",
     [](auto& form, auto&, auto&, auto&) { QTest::mouseClick(form.shpAvgInv, Qt::LeftButton); },
     {"#7F7F7F"},
     "#7F7F7F"},
    {"clicked_palette_swatch",
     [](auto& form, auto&, auto&, auto&) { QTest::mouseClick(form.shpScheme1, Qt::LeftButton); },
     {"#CCCCCC"},
     "#CCCCCC"},
    {"picked_colour",
     [](auto&, auto&, auto& picker, auto&) {
         // Plays the picker's part: sets its colour, then fires the change callback the window
         // listens to. Average (50, 100, 150) appears in the table as #336597, that is 51, 101 and
         // 151.
         picker.Color = RGB(0x12, 0x34, 0x56);
         picker.OnColorChange();
     },
     {"#123456"},
     "#123456"},
    {"opened_image",
     [](auto& form, auto& platform, auto&, auto& files) {
         // The fake's open dialog answers with this path. In "cancelled_open" nothing is chosen,
         // so the same click opens nothing.
         platform.ChosenFile = files.Write("plain.bmp", PlainBmp(50, 100, 150));
         QTest::mouseClick(form.Button1, Qt::LeftButton);
     },
     {"#336597"},
     "#336597"},
    {"file_on_the_command_line",
     [](auto& form, auto&, auto&, auto& files) {
         // Opens the file the way a path given on the command line is opened, with no dialog
         // involved.
         form.OpenImage(files.Write("plain.bmp", PlainBmp(50, 100, 150)));
     },
     {"#336597"},
     "#336597"},
    {"pasted_image",
     [](auto& form, auto& platform, auto&, auto&) {
         // A 20 by 10 image placed on the fake's clipboard and pasted through actPaste. Its
         // average comes out the same as the plain picture's.
         QImage plain(20, 10, QImage::Format_RGB32);
         plain.fill(QColor(50, 100, 150));
         platform.Clipboard = std::make_unique<QMimeData>();
         platform.Clipboard->setImageData(plain);
         form.actPaste->trigger();
     },
     {"#336597"},
     "#336597"},
    {"three_in_a_row_newest_first",
     [](auto& form, auto&, auto&, auto&) {
         // Three separate acts, so the list holds all three codes, newest first.
         for (const char* code : {"#111111", "#222222", "#333333"})
             EnterColour(form, code);
     },
     {"#333333", "#222222", "#111111"},
     "#333333"},
    {"a_colour_again_moves_to_the_front",
     [](auto& form, auto&, auto&, auto&) {
         // The repeated #111111 moves to the front instead of appearing twice, which leaves two
         // entries.
         for (const char* code : {"#111111", "#222222", "#111111"})
             EnterColour(form, code);
     },
     {"#111111", "#222222"},
     "#111111"},
    // What adds nothing.
    {"start_up", [](auto&, auto&, auto&, auto&) {}, {}, "#808080"},
    {"tab_through_the_fields_unchanged",
     [](auto& form, auto&, auto&, auto&) {
         // "128" is the red channel of the start colour #808080 (0x80), and "#808080" is its code.
         // Leaving either field changes nothing, so nothing is added. By contrast, red 10 in
         // "typed_channel" gives #0A8080.
         Leave(*form.dfR, "128");
         Leave(*form.dfHTML, "#808080");
     },
     {},
     "#808080"},
    {"mode_change",
     [](auto& form, auto&, auto&, auto&) { QTest::keyClick(form.cmbCorrection, Qt::Key_Down); },
     {},
     "#808080"},
    {"undo",
     [](auto& form, auto&, auto&, auto&) {
         // Undo brings back the start colour, but the typed colour stays in the list, so undo
         // never takes entries out of it.
         EnterColour(form, "#4761F0");
         form.actUndo->trigger();
     },
     {"#4761F0"},
     "#808080"},
    {"cancelled_open",
     [](auto& form, auto&, auto&, auto&) { QTest::mouseClick(form.Button1, Qt::LeftButton); },
     {},
     "#808080"},
    {"failed_open",
     [](auto& form, auto&, auto&, auto& files) { form.OpenImage(files.WriteText("broken.bmp", "BM")); },
     {},
     "#808080"},
};

// The fixture's window and fake combined with one row of kActs.
class UserAct : public ColourHistory, public ::testing::WithParamInterface<ActCase> {};

TEST_P(UserAct, AddsTheColourItMadeCurrentAndStoresTheList) {
    // Runs the row's act first, then checks the current colour, the list and the stored text. The
    // inverse swatch row expects #7F7F7F, which is 0xFF minus 0x80 on each channel.
    GetParam().act(*FForm, FPlatform, FPicker, FFiles);
    EXPECT_EQ(Html(FForm->CurrentColor()), GetParam().current);
    EXPECT_EQ(RecentCodes(*FForm), GetParam().recent);
    // An act that adds nothing must not write to the store at all. This covers start-up, which
    // reads the list but leaves it as it was.
    if (GetParam().recent.empty()) {
        EXPECT_EQ(RecentWrites(), 0) << "nothing changed, nothing written";
    } else {
        // Joins the expected codes with commas, newest first. {"#333333", "#222222", "#111111"}
        // becomes "#333333,#222222,#111111".
        std::string joined;
        for (const std::string& code : GetParam().recent)
            joined.append(joined.empty() ? "" : ",").append(code);
        EXPECT_EQ(Stored(), joined);
    }
    // The name is a const char*, so the comparison goes through string_view; comparing the
    // pointers would compare addresses.
    const bool failedOpen = std::string_view(GetParam().name) == "failed_open";
    // Only the broken picture's row expects an error box, exactly one.
    EXPECT_EQ(FPlatform.ErrorBoxes.size(), failedOpen ? 1U : 0U);
}

// The empty prefix leaves the row names alone as test names. Each generated name must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, UserAct, ::testing::ValuesIn(kActs),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- The "Recent colours" submenu

TEST_F(ColourHistory, MenusOfferRecentColoursAndExportAfterTheCopyEntries) {
    // The blue channel field's menu, extended by the window. Its last three entries must be the
    // separator, the submenu and the export entry.
    const std::unique_ptr<QMenu> field(FForm->dfBc->createStandardContextMenu());
    FForm->dfBc->OnExtendMenu(*field);
    std::vector<std::string> texts = TextsOf(*field);
    // Guards the texts.end() - 3 below, which needs at least three entries.
    ASSERT_GE(texts.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"---", "Recent colours", "Export colours…"}));

    // A swatch's own menu, read while it is open.
    std::vector<std::string> seen;
    // The test relies on the swatch's menu running its own event loop inside sendEvent. The zero
    // timer fires from within that loop, reads the popup that is open, and closes it so sendEvent
    // can return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = TextsOf(*menu);
            menu->close();
        }
    });
    // Carries both the local point and the same point mapped to global coordinates, as a real
    // right-click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            FForm->shpScheme3->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(FForm->shpScheme3, &event);
    // When no popup was active, seen stays empty and this assertion stops the test.
    ASSERT_GE(seen.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()),
              (std::vector<std::string>{"---", "Recent colours", "Export colours…"}));
}

TEST_F(ColourHistory, AnEmptyListShowsNoneAndNothingToClear) {
    // With an empty list the submenu holds a "(none)" placeholder, a separator and the clear
    // entry.
    EXPECT_EQ(RecentMenuTexts(*FForm), (std::vector<std::string>{"(none)", "---", "Clear recent colours"}));
    QMenu menu;
    FForm->AddHistoryActions(menu);
    for (const QAction* action : RecentMenu(menu)->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
}

// 20 colours typed: the menu offers the 16 newest, newest first, each with its swatch, in the
// default copy format, which it follows.
TEST_F(ColourHistory, TheMenuListsTheSixteenNewestInTheDefaultFormat) {
    // Blue values 1 to 20 give twenty distinct colours, so each one is added.
    for (int i = 1; i <= 20; ++i)
        EnterColour(*FForm, Html(RGB(0, 0, i)));
    // The list itself keeps all twenty; the limit of sixteen belongs to the menu.
    ASSERT_EQ(FForm->RecentColors().Colors().size(), 20U);
    std::vector<std::string> expected;
    // Counts from 20 down to 5, which is sixteen entries, newest first. With the separator and the
    // clear entry the menu has 18 texts, as checked below.
    for (int i = 20; i > 4; --i)
        expected.push_back(Html(RGB(0, 0, i)));
    expected.insert(expected.end(), {"---", "Clear recent colours"});
    EXPECT_EQ(RecentMenuTexts(*FForm), expected);

    QMenu menu;
    FForm->AddHistoryActions(menu);
    const QAction* newest = RecentMenu(menu)->actions().front();
    // Rendered at 16 by 16 pixels: the middle carries the colour and the corners the outline.
    const QImage icon = newest->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(0, 0, 20)) << "filled with the colour";
    EXPECT_EQ(icon.pixelColor(0, 0), QColor(64, 64, 64)) << "a dark outline";
    EXPECT_EQ(icon.pixelColor(15, 15), QColor(64, 64, 64));

    QMenu copy;
    // AddCopyActions builds the copy menu, and its default-format submenu sets the format shared
    // with the recent menu. Triggering "CSS rgb()" switches the texts of the recent entries.
    FForm->AddCopyActions(copy, FForm->shpAvg->BrushColor());
    for (QAction* format : copy.findChild<QMenu*>("mnuDefaultCopyFormat")->actions())
        if (format->text() == "CSS rgb()")
            format->trigger();
    const std::vector<std::string> texts = RecentMenuTexts(*FForm);
    ASSERT_EQ(texts.size(), 18U);
    // The first and the last of the sixteen shown, written in the new format.
    EXPECT_EQ(texts[0], "rgb(0, 0, 20)");
    EXPECT_EQ(texts[15], "rgb(0, 0, 5)");
}

TEST_F(ColourHistory, ChoosingARecentColourMakesItCurrentAndMovesItToTheFront) {
    for (const char* code : {"#111111", "#222222", "#333333"})
        EnterColour(*FForm, code);
    // The list [#333333, #222222, #111111] becomes [#111111, #333333, #222222]. The HTML field
    // shows the choice, and the store is rewritten right away.
    ChooseRecent(*FForm, "#111111");
    EXPECT_EQ(Html(FForm->CurrentColor()), "#111111");
    EXPECT_EQ(FForm->dfHTML->text(), "#111111");
    EXPECT_EQ(RecentCodes(*FForm), (std::vector<std::string>{"#111111", "#333333", "#222222"}));
    EXPECT_EQ(Stored(), "#111111,#333333,#222222");
    // The choice is a step of its own.
    FForm->actUndo->trigger();
    // Undo returns to #333333, the colour current before the choice, so choosing counts as one
    // step.
    EXPECT_EQ(Html(FForm->CurrentColor()), "#333333");
}

TEST_F(ColourHistory, ClearEmptiesTheListAndStoresAnEmptyText) {
    for (const char* code : {"#111111", "#222222"})
        EnterColour(*FForm, code);
    // The clear entry lives inside the submenu; TriggerNamed finds it there.
    TriggerNamed(*FForm, "actClearRecentColors");
    EXPECT_TRUE(FForm->RecentColors().Colors().empty());
    // An empty text, not "(none)": clearing writes the value instead of removing it.
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(RecentMenuTexts(*FForm), (std::vector<std::string>{"(none)", "---", "Clear recent colours"}));
    // The list and the undo steps are kept apart, so clearing one leaves the current colour and
    // the other untouched.
    EXPECT_EQ(Html(FForm->CurrentColor()), "#222222") << "the current colour stays";
    FForm->actUndo->trigger();
    EXPECT_EQ(Html(FForm->CurrentColor()), "#111111") << "and so do the undo steps";
}

TEST_F(ColourHistory, MenuTextsAreTranslated) {
    // Wraps every resource text in angle brackets, so each translated text can be seen in the
    // menus.
    SetResStringTranslator([](std::string_view text) {
        std::string marked(1, '<');
        marked.append(text).push_back('>');
        return marked;
    });
    struct TRestore {
        // The destructor puts the translator back even when an ASSERT ends the test early, so
        // later tests see plain texts.
        ~TRestore() { SetResStringTranslator({}); }
    } restore;
    QMenu empty;
    FForm->AddHistoryActions(empty);
    // The "---" is TextsOf's marker for a separator, not a resource text, so it stays unmarked.
    EXPECT_EQ(TextsOf(empty), (std::vector<std::string>{"---", "<Recent colours>", "<Export colours…>"}));
    EXPECT_EQ(TextsOf(*RecentMenu(empty)),
              (std::vector<std::string>{"<(none)>", "---", "<Clear recent colours>"}));
    EnterColour(*FForm, "#4761F0");
    // Entries built from colour codes bypass the translator.
    EXPECT_EQ(RecentMenuTexts(*FForm).front(), "#4761F0") << "a code is no text to translate";
    // With no choice the fake's dialog cancels and nothing is written. The filter it was offered
    // is still recorded.
    FPlatform.SaveChoice.reset();
    TriggerNamed(*FForm, "actExportColours");
    ASSERT_EQ(FPlatform.LastSaveFilter.size(), 5U);
    // Only the type's name is translated; the pattern is appended after it.
    EXPECT_EQ(FPlatform.LastSaveFilter[0].Text, "<GIMP palette> (*.gpl)");
}

// ---- Undo and redo

// A script of steps, each with the current colour after it: a code typed into the HTML field,
// "undo" (Ctrl+Z), "redo" (Ctrl+Shift+Z), "redo_y" (Ctrl+Y), "mode" (the selector one down).
struct UndoStep {
    // Either a code typed into the HTML field or one of the keywords listed above.
    const char* step;
    const char* current;
};
struct UndoCase {
    const char* name;
    std::vector<UndoStep> steps;
    // Each "mode" step moves the selector one entry down from 0, so two steps end at index 2.
    int mode; // the selector's index at the end
};
void PrintTo(const UndoCase& row, std::ostream* os) { *os << row.name; }

// In each script, undo past the start colour and redo past the newest step leave the colour where
// it is. A new colour after an undo drops the step ahead: #222222 is gone, and undo runs #444444,
// #111111, #808080. Neither a mode change nor a repeated colour adds a step.
const UndoCase kUndoScripts[] = {
    {"back_and_forth",
     {{"#111111", "#111111"},
      {"#222222", "#222222"},
      {"#333333", "#333333"},
      {"undo", "#222222"},
      {"undo", "#111111"},
      {"redo", "#222222"},
      {"redo_y", "#333333"},
      {"redo", "#333333"}},
     0},
    {"undo_ends_at_the_start_colour",
     {{"#111111", "#111111"}, {"undo", "#808080"}, {"undo", "#808080"}, {"redo_y", "#111111"}},
     0},
    {"a_new_colour_after_undo_drops_the_steps_ahead",
     {{"#111111", "#111111"},
      {"#222222", "#222222"},
      {"undo", "#111111"},
      {"#444444", "#444444"},
      {"redo", "#444444"},
      {"undo", "#111111"},
      {"undo", "#808080"}},
     0},
    {"the_mode_is_no_step",
     {{"#111111", "#111111"},
      {"mode", "#111111"},
      {"#222222", "#222222"},
      {"mode", "#222222"},
      {"undo", "#111111"},
      {"undo", "#808080"}},
     2},
    {"the_same_colour_again_is_no_step",
     {{"#111111", "#111111"}, {"#111111", "#111111"}, {"undo", "#808080"}},
     0},
};

class UndoScript : public ColourHistory, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoScript, KeysWalkTheColours) {
    // Ctrl+Z and the redo keys are sent to the window, whose shortcuts need it active.
    Activate(*FForm);
    for (const UndoStep& step : GetParam().steps) {
        const std::string_view what = step.step;
        if (what == "undo")
            QTest::keyClick(FForm.get(), Qt::Key_Z, Qt::ControlModifier);
        else if (what == "redo")
            QTest::keyClick(FForm.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else if (what == "redo_y")
            QTest::keyClick(FForm.get(), Qt::Key_Y, Qt::ControlModifier);
        else if (what == "mode")
            QTest::keyClick(FForm->cmbCorrection, Qt::Key_Down);
        else
            EnterColour(*FForm, step.step);
        // ASSERT stops at the first wrong step, so one wrong step does not make every later check
        // fail as well.
        ASSERT_EQ(Html(FForm->CurrentColor()), step.current) << "after " << what;
        ASSERT_EQ(FForm->dfHTML->text().toStdString(), step.current) << "the fields show it";
    }
    // Undo and redo move only the colour, never the selector.
    EXPECT_EQ(FForm->cmbCorrection->currentIndex(), GetParam().mode) << "undo leaves the mode";
    // The corrected readout follows the mode the selector shows.
    const TColor current = FForm->CurrentColor();
    // The corrected inverse must be recomputed for the restored colour in the selector's mode.
    // This shows that undo leaves this readout neither stale nor in an older mode.
    EXPECT_EQ(FForm->shpAvgInvCorrected->BrushColor(),
              CorrectedInverse(current, GrayCorrectionModeFromIndex(GetParam().mode)));
    // Key presses that have nothing to undo or redo show no error.
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(, UndoScript, ::testing::ValuesIn(kUndoScripts),
                         [](const auto& row) { return std::string(row.param.name); });

// A code field whose text the user has just edited keeps Ctrl+Z for its text; once it has nothing
// of theirs left to undo, Ctrl+Z is the colour's again.
TEST_F(ColourHistory, CtrlZInAFieldWithAFreshEditUndoesTheFieldsText) {
    // Committing the colour before the edit makes #4761F0 a colour step that can be undone later.
    EnterColour(*FForm, "#4761F0");
    Activate(*FForm);
    FForm->dfHTML->setFocus();
    // Position 7 is the end of the seven characters "#4761F0". The backspace and the "1" give
    // "#4761F1" without committing.
    FForm->dfHTML->setCursorPosition(7);
    QTest::keyClick(FForm->dfHTML, Qt::Key_Backspace);
    QTest::keyClicks(FForm->dfHTML, "1");
    ASSERT_EQ(FForm->dfHTML->text(), "#4761F1");
    // Keeps pressing Ctrl+Z while the field still has edits of its own, however many steps the
    // keystrokes made. The colour must not move during any of them.
    while (FForm->dfHTML->isUndoAvailable()) {
        QTest::keyClick(FForm->dfHTML, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Html(FForm->CurrentColor()), "#4761F0") << "the colour stays while the field undoes";
    }
    EXPECT_EQ(FForm->dfHTML->text(), "#4761F0") << "the field's own undo";
    // Once the field has nothing left to undo, the same keys undo the colour, from #4761F0 back to
    // the start, #808080.
    QTest::keyClick(FForm->dfHTML, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Html(FForm->CurrentColor()), "#808080") << "nothing of the field's left: the colour's undo";
    EXPECT_EQ(FForm->dfHTML->text(), "#808080");
}

// Right after a Tab out of a field the keyboard is in the next field, which has no edit of its own.
TEST_F(ColourHistory, CtrlZRightAfterATabOutOfAFieldUndoesTheColour) {
    EnterColour(*FForm, "#4761F0");
    Activate(*FForm);
    FForm->dfR->setFocus();
    // Selects the whole red field, so typing "10" replaces "71" instead of adding to it.
    FForm->dfR->selectAll();
    QTest::keyClicks(FForm->dfR, "10");
    // The Tab commits red 10, giving #0A61F0, and moves focus to the green field, which has no
    // edits of its own.
    QTest::keyClick(FForm->dfR, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), FForm->dfG);
    ASSERT_EQ(Html(FForm->CurrentColor()), "#0A61F0");
    // The key therefore goes to the colour's undo: back to #4761F0, with the red field showing 71
    // again (0x47).
    QTest::keyClick(FForm->dfG, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Html(FForm->CurrentColor()), "#4761F0");
    EXPECT_EQ(FForm->dfR->text(), "71");
    // Redo restores #0A61F0. Undo and redo neither add to the list nor reorder it.
    QTest::keyClick(FForm->dfG, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Html(FForm->CurrentColor()), "#0A61F0");
    EXPECT_EQ(RecentCodes(*FForm), (std::vector<std::string>{"#0A61F0", "#4761F0"}));
}

// ---- Export

struct ExportRowCase {
    const char* name;
    // The index of the type's row in the save dialog's filter list.
    std::size_t row;
    TExportType type;
};
void PrintTo(const ExportRowCase& row, std::ostream* os) { *os << row.name; }
const ExportRowCase kExportRows[] = {
    {"gpl", 0, TExportType::Gpl}, {"css", 1, TExportType::Css}, {"json", 2, TExportType::Json},
    {"txt", 3, TExportType::Txt}, {"ase", 4, TExportType::Ase},
};

// Every export test starts with two typed colours: current #4761F0, list [#4761F0, #102030].
class ExportColours : public ColourHistory {
protected:
    void SetUp() override {
        ColourHistory::SetUp();
        for (const char* code : {"#102030", "#4761F0"})
            EnterColour(*FForm, code);
    }
    // Exports through the menu, the dialog answering name under row.
    void Export(const std::string& name, std::size_t row) {
        // The fake's save dialog answers with this path and filter row instead of asking.
        FPlatform.SaveChoice = TSaveFileChoice{name, row};
        TriggerNamed(*FForm, "actExportColours");
    }
    std::string Expected(TExportType type) const {
        // Builds the expected bytes with the same export code from the window's current state:
        // colour, mode from the selector's index, and list. The tests thus check what the window
        // hands over and under which type, not the file formats themselves.
        return ExportFileBytes(
            ExportColoursOf(FForm->CurrentColor(),
                            GrayCorrectionModeFromIndex(FForm->cmbCorrection->currentIndex()),
                            FForm->RecentColors().Colors()),
            type);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        // Lists only the top level of the temporary folder.
        for (const auto& entry : std::filesystem::directory_iterator(FFiles.Path("")))
            names.push_back(entry.path().filename().string());
        // Sorted, because the directory iterator gives no fixed order and the lists are compared
        // as a whole.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ExportColours, TheDialogOffersEveryTypeInOrder) {
    // Row 0 is chosen here, but the test checks only the rows offered.
    Export(FFiles.Path("colours"), 0);
    EXPECT_EQ(FPlatform.SaveDialogs, 1);
    // The order matters, because the row index a choice carries points into this list.
    EXPECT_EQ(FPlatform.LastSaveFilter,
              (std::vector<TFileFilterRow>{{"GIMP palette (*.gpl)", "*.gpl"},
                                           {"CSS custom properties (*.css)", "*.css"},
                                           {"JSON (*.json)", "*.json"},
                                           {"Plain text (*.txt)", "*.txt"},
                                           {"Adobe Swatch Exchange (*.ase)", "*.ase"}}));
}

class ExportUnderRow : public ExportColours, public ::testing::WithParamInterface<ExportRowCase> {};

// A name without an extension gets the chosen row's, and the file that row's bytes.
TEST_P(ExportUnderRow, WritesThatTypesBytesUnderTheRowsExtension) {
    // "colours" has no extension, so the row's is appended: row 1 writes colours.css.
    Export(FFiles.Path("colours"), GetParam().row);
    const std::string file = FFiles.Path("colours" + std::string(ExportTypeInfo(GetParam().type).Extension));
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(ReadWholeFile(file), Expected(GetParam().type));
    // Only the exported file appears, with no temporary file left beside it.
    EXPECT_EQ(Files().size(), 1U);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(, ExportUnderRow, ::testing::ValuesIn(kExportRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The set holds the current colour in the selector's mode and the recent colours, newest first.
TEST_F(ExportColours, TheFileHoldsTheCurrentSetInTheShownModeAndTheRecentColours) {
    // Two steps down set the selector to index 2. Row 3 is the plain text type.
    QTest::keyClick(FForm->cmbCorrection, Qt::Key_Down);
    QTest::keyClick(FForm->cmbCorrection, Qt::Key_Down);
    Export(FFiles.Path("colours.txt"), 3);
    const std::string text = ReadWholeFile(FFiles.Path("colours.txt"));
    EXPECT_EQ(text, Expected(TExportType::Txt));
    // A starts-with check. The file opens with the current colour labelled original.
    EXPECT_EQ(text.rfind("#4761F0\toriginal\n", 0), 0U) << text;
    // The corrected line carries the name of the mode the selector shows.
    EXPECT_NE(text.find("\tcorrected (Partial)\n"), std::string::npos) << text;
    // Recent colours are numbered from 1, newest first: #4761F0, then #102030.
    EXPECT_NE(text.find("#4761F0\trecent 1\n#102030\trecent 2\n"), std::string::npos) << text;
}

// A typed extension of another type wins over the row, in any case; one of no type gets the row's.
struct TypedNameCase {
    const char* name;
    const char* typed;
    std::size_t row;
    const char* written;
    TExportType type;
};
void PrintTo(const TypedNameCase& row, std::ostream* os) { *os << row.name; }
// Extensions are matched without regard to case. An unknown one such as ".v2" gets the row's
// extension appended, and a dot in a folder name is not read as an extension.
const TypedNameCase kTypedNames[] = {
    {"css_typed_under_gpl", "palette.css", 0, "palette.css", TExportType::Css},
    {"upper_case_json_under_txt", "palette.JSON", 3, "palette.JSON", TExportType::Json},
    {"ase_typed_under_css", "swatches.ase", 1, "swatches.ase", TExportType::Ase},
    {"same_as_row", "palette.gpl", 0, "palette.gpl", TExportType::Gpl},
    {"other_extension_gets_the_rows", "palette.v2", 0, "palette.v2.gpl", TExportType::Gpl},
    {"dot_in_folder_only", "my.colours/palette", 2, "my.colours/palette.json", TExportType::Json},
};
class TypedName : public ExportColours, public ::testing::WithParamInterface<TypedNameCase> {};
TEST_P(TypedName, DecidesTheType) {
    // Needed by the last row only; the count below skips it because it is a folder, not a file.
    std::filesystem::create_directory(FFiles.Path("my.colours"));
    Export(FFiles.Path(GetParam().typed), GetParam().row);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
    const std::string file = FFiles.Path(GetParam().written);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_EQ(ReadWholeFile(file), Expected(GetParam().type));
    int files = 0;
    // Counts regular files in every subfolder, so a file left anywhere, inside my.colours
    // included, fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FFiles.Path("")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "the file alone, nothing beside it";
}
INSTANTIATE_TEST_SUITE_P(, TypedName, ::testing::ValuesIn(kTypedNames),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ExportColours, CancelWritesNothing) {
    // No choice means the dialog was cancelled. It was still shown once, and nothing is written or
    // reported.
    FPlatform.SaveChoice.reset();
    TriggerNamed(*FForm, "actExportColours");
    EXPECT_EQ(FPlatform.SaveDialogs, 1);
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

// A place that cannot be written ends in one error box naming the file, and changes nothing on the
// disk or in the window.
struct UnwritableCase {
    const char* name;
    const char* target;
};
void PrintTo(const UnwritableCase& row, std::ostream* os) { *os << row.name; }
const UnwritableCase kUnwritable[] = {
    {"missing_folder", "missing/colours.gpl"},
    {"name_is_a_folder", "taken.gpl"},
};
class UnwritableExport : public ExportColours, public ::testing::WithParamInterface<UnwritableCase> {};
TEST_P(UnwritableExport, ShowsTheErrorBoxAndLeavesEverything) {
    // A file and a folder are already present, so the test can show that neither is touched.
    FFiles.WriteText("kept.gpl", "GIMP Palette\nold\n");
    // The folder is created for both rows; in "name_is_a_folder" it is the export's own target.
    std::filesystem::create_directory(FFiles.Path("taken.gpl"));
    const std::vector<std::string> before = Files();
    const std::string target = FFiles.Path(GetParam().target);
    Export(target, 0);
    ASSERT_EQ(FPlatform.ErrorBoxes.size(), 1U);
    const std::string& box = FPlatform.ErrorBoxes[0].second;
    // rfind at position 0 is a starts-with check. The box names the full target path, followed by
    // a reason.
    EXPECT_EQ(box.rfind("Cannot write the file \"" + target + "\": ", 0), 0U) << box;
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(std::filesystem::is_directory(FFiles.Path("taken.gpl")));
    EXPECT_EQ(ReadWholeFile(FFiles.Path("kept.gpl")), "GIMP Palette\nold\n");
    // The window's colour is the one SetUp left, so a failed export changes nothing in the window.
    EXPECT_EQ(Html(FForm->CurrentColor()), "#4761F0");
}
INSTANTIATE_TEST_SUITE_P(, UnwritableExport, ::testing::ValuesIn(kUnwritable),
                         [](const auto& row) { return std::string(row.param.name); });

// A write cut short (a file size limit fails it as a full disk does) leaves the old file byte for
// byte and no half-written file beside it.
TEST_F(ExportColours, AWriteCutShortLeavesTheOldFileByteForByte) {
    const std::string old = "GIMP Palette\nName: old\n";
    // The old content is written before the limit is set, so it stays complete.
    const std::string file = FFiles.WriteText("colours.gpl", old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would end the process by default once a write passes the limit. Ignored, the write
    // fails with an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers only the soft limit to 16 bytes. The hard limit stays, so the saved limit can be set
    // back.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Export(file, 0);
    // Limit and signal are restored before any ASSERT can end the test, so no later test runs
    // under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(FPlatform.ErrorBoxes.size(), 1U);
    EXPECT_EQ(FPlatform.ErrorBoxes[0].second.rfind("Cannot write the file \"" + file + "\": ", 0), 0U)
        << FPlatform.ErrorBoxes[0].second;
    // The old file is unchanged, and the folder holds no second file beside it.
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"colours.gpl"});
}

// ---- The real settings store in a temporary folder

TEST(RecentColoursOnTheRealStore, AreKeptAcrossARestart) {
    const TempDir dir;
    // The store file does not exist yet; the first change has to create it.
    const std::string file = dir.Path(kStoreFile);
    {
        // The inner block destroys window, module and platform in turn, so the file is complete
        // before it is read.
        TRecordingQtPlatform platform(file);
        const TSettingsModule module(platform);
        TfrmTintwell form(platform);
        form.show();
        for (const char* code : {"#111111", "#222222", "#333333"})
            EnterColour(form, code);
        EXPECT_TRUE(platform.ErrorBoxes.empty());
    }
    const std::string text = ReadWholeFile(file);
    // The value sits under the window's own key line, newest first.
    EXPECT_NE(text.find(std::string(kOwnKey) + "\"RecentColors\"=\"#333333,#222222,#111111\"\n"),
              std::string::npos)
        << text;

    TRecordingQtPlatform platform(file);
    const TSettingsModule module(platform);
    TfrmTintwell again(platform);
    again.show();
    // The second run starts at #808080 instead of the newest stored colour.
    EXPECT_EQ(Html(again.CurrentColor()), "#808080") << "the start colour is not taken from the list";
    EXPECT_EQ(RecentMenuTexts(again),
              (std::vector<std::string>{"#333333", "#222222", "#111111", "---", "Clear recent colours"}));
    ChooseRecent(again, "#222222");
    EXPECT_EQ(Html(again.CurrentColor()), "#222222");
    // The choice is written at once; no restart is needed to see it.
    EXPECT_NE(ReadWholeFile(file).find("\"RecentColors\"=\"#222222,#333333,#111111\"\n"), std::string::npos);
    EXPECT_TRUE(platform.ErrorBoxes.empty());
}

// A damaged value keeps its valid codes, in order and without repeats; a value that is no text is
// an empty list. Neither is an error.
struct DamagedCase {
    const char* name;
    // The raw value line written under the window's own key.
    const char* line;
    std::vector<std::string> kept;
};
void PrintTo(const DamagedCase& row, std::ostream* os) { *os << row.name; }
// In the first row, spaces around " #a0b0c0 " are trimmed and the code is upper-cased. A space
// inside "# 445566", too few digits in "#4455" and letters outside hex in "#GG0000" are rejected,
// and the second #112233 is a repeat.
const DamagedCase kDamaged[] = {
    {"some_codes_broken",
     "\"RecentColors\"=\"#112233,nonsense,#GG0000,#4455,# 445566, #a0b0c0 ,#112233\"",
     {"#112233", "#A0B0C0"}},
    {"no_separators", "\"RecentColors\"=\"#112233#445566\"", {}},
    {"empty_items", "\"RecentColors\"=\",,#010203,,\"", {"#010203"}},
    {"integer", "\"RecentColors\"=dword:5", {}},
    {"binary", "\"RecentColors\"=hex:23,31,31", {}},
};
class DamagedRecentColours : public ::testing::TestWithParam<DamagedCase> {};
TEST_P(DamagedRecentColours, KeepTheValidCodes) {
    const TempDir dir;
    // A store file holding only the window's key and the damaged line.
    const std::string file = dir.WriteText(kStoreFile, std::string(kOwnKey) + GetParam().line + "\n");
    TRecordingQtPlatform platform(file);
    const TSettingsModule module(platform);
    TfrmTintwell form(platform);
    form.show();
    EXPECT_EQ(RecentCodes(form), GetParam().kept);
    EXPECT_TRUE(platform.ErrorBoxes.empty());
    // The next colour writes the list back whole, repaired.
    EnterColour(form, "#FFFFFF");
    // The next colour goes in front of the kept codes: in the first row the stored text becomes
    // "#FFFFFF,#112233,#A0B0C0".
    std::string stored = "#FFFFFF";
    for (const std::string& code : GetParam().kept)
        stored.append(",").append(code);
    EXPECT_NE(ReadWholeFile(file).find("\"RecentColors\"=\"" + stored + "\"\n"), std::string::npos)
        << ReadWholeFile(file);
}
INSTANTIATE_TEST_SUITE_P(, DamagedRecentColours, ::testing::ValuesIn(kDamaged),
                         [](const auto& row) { return std::string(row.param.name); });

// A store that cannot be written (its file is a folder): the first change says why, once; the
// colours, the list, its menu and undo all still work.
TEST(RecentColoursOnTheRealStore, AnUnwritableStoreSaysSoOnceAndEverythingElseWorks) {
    const TempDir dir;
    const std::string file = dir.Path(kStoreFile);
    // A folder in the store file's place can be neither read nor written.
    std::filesystem::create_directories(file);
    TRecordingQtPlatform platform(file);
    const TSettingsModule module(platform);
    TfrmTintwell form(platform);
    form.show();
    // An unreadable store opens as an empty list, with no box.
    EXPECT_TRUE(platform.ErrorBoxes.empty()) << "an unreadable store is an empty list";

    for (const char* code : {"#111111", "#222222", "#333333", "#444444"})
        EnterColour(form, code);
    // The inverse of #444444 is #BBBBBB (0xFF minus 0x44 on each channel), a fifth new colour.
    QTest::mouseClick(form.shpAvgInv, Qt::LeftButton);
    // Five changes each try to write, yet only the first one shows a box.
    ASSERT_EQ(platform.ErrorBoxes.size(), 1U) << "one box over several new colours";
    const std::string& box = platform.ErrorBoxes[0].second;
    EXPECT_EQ(box.rfind("The recent colours are kept for this run only: ", 0), 0U) << box;
    EXPECT_NE(box.find(file), std::string::npos) << "the reason names the file: " << box;

    EXPECT_EQ(RecentCodes(form),
              (std::vector<std::string>{"#BBBBBB", "#444444", "#333333", "#222222", "#111111"}));
    EXPECT_EQ(RecentMenuTexts(form).front(), "#BBBBBB");
    form.actUndo->trigger();
    EXPECT_EQ(Html(form.CurrentColor()), "#444444");
    // Clearing writes the store as well, and it stays silent after the first box.
    TriggerNamed(form, "actClearRecentColors");
    EXPECT_TRUE(form.RecentColors().Colors().empty());
    EXPECT_EQ(platform.ErrorBoxes.size(), 1U) << "clearing says nothing more";
    EXPECT_TRUE(std::filesystem::is_directory(file)) << "the folder in the file's place is left alone";
}

} // namespace
} // namespace tintwell::test
