// SPDX-License-Identifier: GPL-3.0-or-later
// The copy formats in the main window: the "Copy as" and "Default copy format" menus, Ctrl+Shift+C,
// the swatches' tips, and the default kept in the settings store (the fake's, and the real file).
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "core/resource_text.h"
#include "settings/settings_store.h"
#include "support/fake_platform_services.h"
#include "support/recording_qt_platform.h"
#include "support/temp_dir.h"
#include "ui/main/main_window.h"

namespace tintwell::test {
namespace {

// What each "Copy as" entry shows and copies for #4761F0 (71, 97, 240), in the menu's order. The
// texts are the table; the nearest name was worked out by hand in OKLab (royalblue lies
// 0.030 away, the next, slateblue, 0.070).
struct CopyAsCase {
    const char* name;
    const char* text;
};
const CopyAsCase kCopyAs[] = {
    {"hex", "#4761F0"},
    {"hex_lower", "#4761f0"},
    {"hex_bare", "4761F0"},
    {"decimal", "71,97,240"},
    {"rgb", "rgb(71, 97, 240)"},
    {"hsl", "hsl(231, 85%, 61%)"},
    {"hsv", "hsv(231, 70%, 94%)"},
    {"cmyk", "cmyk(70%, 60%, 0%, 6%)"},
    {"float", "0.278, 0.380, 0.941"},
    {"lab", "lab(45.98% 27.92 -76.39)"},
    {"oklch", "oklch(55.94% 0.2156 270.00)"},
    {"name", "~royalblue"},
};
void PrintTo(const CopyAsCase& row, std::ostream* os) { *os << row.name; }

// The labels of "Default copy format", in the menu's order.
const char* const kLabels[] = {"Hex #RRGGBB",    "Hex #rrggbb", "Hex RRGGBB",  "Decimal R,G,B",
                               "CSS rgb()",      "CSS hsl()",   "HSV",         "CMYK",
                               "Fractions 0..1", "CSS lab()",   "CSS oklch()", "Nearest CSS name"};

QMenu* CopyAsMenu(QMenu& menu) { return menu.findChild<QMenu*>("mnuCopyAs"); }
QMenu* DefaultFormatMenu(QMenu& menu) { return menu.findChild<QMenu*>("mnuDefaultCopyFormat"); }

std::vector<std::string> TextsOf(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions())
        texts.push_back(action->text().toStdString());
    return texts;
}

// The labels of "Default copy format" that are checked.
std::vector<std::string> CheckedLabels(TfrmTintwell& form) {
    QMenu menu;
    form.AddCopyActions(menu, form.shpAvg->BrushColor());
    std::vector<std::string> checked;
    for (const QAction* action : DefaultFormatMenu(menu)->actions()) {
        EXPECT_TRUE(action->isCheckable()) << action->text().toStdString();
        if (action->isChecked())
            checked.push_back(action->text().toStdString());
    }
    return checked;
}

// Chooses a format in "Default copy format" of a swatch's menu, as a click on the entry does.
void ChooseDefault(TfrmTintwell& form, const std::string& label) {
    QMenu menu;
    form.AddCopyActions(menu, form.shpAvg->BrushColor());
    for (QAction* action : DefaultFormatMenu(menu)->actions())
        if (action->text().toStdString() == label) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no entry " << label;
}

// Types a code into the HTML field and leaves it, as the window sees a typed colour.
void EnterColour(TfrmTintwell& form, const QString& html) {
    form.dfHTML->setText(html);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.dfHTML, &out);
}

void Activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class CopyFormats : public ::testing::Test {
protected:
    void SetUp() override {
        FForm = std::make_unique<TfrmTintwell>(FPlatform);
        FForm->show();
        EnterColour(*FForm, "#4761F0");
    }

    // What triggering an action put on the fake's clipboard.
    std::string Copied(QAction& action) {
        FPlatform.Clipboard.reset();
        action.trigger();
        return FPlatform.Clipboard ? FPlatform.Clipboard->text().toStdString() : "(nothing)";
    }

    std::string PressCtrlShiftC(QWidget& target) {
        FPlatform.Clipboard.reset();
        QTest::keyClick(&target, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        return FPlatform.Clipboard ? FPlatform.Clipboard->text().toStdString() : "(nothing)";
    }

    TFakePlatformServices FPlatform;
    std::unique_ptr<TfrmTintwell> FForm;
};

// ---- "Copy as": each entry shows the text it copies, on a swatch's menu and on a code field's.

class CopyAs : public CopyFormats, public ::testing::WithParamInterface<CopyAsCase> {
protected:
    // The row's entry: at the row's place in the table, which is the menu's order.
    QAction* Entry(QMenu& menu) {
        QMenu* copyAs = CopyAsMenu(menu);
        if (copyAs == nullptr) {
            ADD_FAILURE() << "no Copy as";
            return nullptr;
        }
        const auto row = std::find_if(std::begin(kCopyAs), std::end(kCopyAs), [&](const CopyAsCase& c) {
            return std::string_view(c.name) == GetParam().name;
        });
        const auto at = static_cast<qsizetype>(row - std::begin(kCopyAs));
        if (copyAs->actions().size() != static_cast<qsizetype>(std::size(kCopyAs))) {
            ADD_FAILURE() << "entries: " << copyAs->actions().size();
            return nullptr;
        }
        return copyAs->actions()[at];
    }
};

TEST_P(CopyAs, SwatchEntryShowsAndCopiesItsText) {
    QMenu menu;
    FForm->AddCopyActions(menu, FForm->shpAvg->BrushColor());
    QAction* entry = Entry(menu);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), GetParam().text);
    EXPECT_EQ(Copied(*entry), GetParam().text);
}

TEST_P(CopyAs, CodeFieldEntryShowsAndCopiesItsColumnsText) {
    // The green field of the original column: its menu offers the original colour.
    const std::unique_ptr<QMenu> menu(FForm->dfG->createStandardContextMenu());
    ASSERT_TRUE(static_cast<bool>(FForm->dfG->OnExtendMenu));
    FForm->dfG->OnExtendMenu(*menu);
    QAction* entry = Entry(*menu);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), GetParam().text);
    EXPECT_EQ(Copied(*entry), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(, CopyAs, ::testing::ValuesIn(kCopyAs),
                         [](const auto& row) { return std::string(row.param.name); });

// Each menu offers its own colour: the inverse swatch and the corrected column's field.
TEST_F(CopyFormats, EachMenuCopiesItsOwnColour) {
    QMenu inverse;
    FForm->AddCopyActions(inverse, FForm->shpAvgInv->BrushColor());
    ASSERT_NE(CopyAsMenu(inverse), nullptr);
    EXPECT_EQ(TextsOf(*CopyAsMenu(inverse))[4], "rgb(184, 158, 15)");
    EXPECT_EQ(Copied(*CopyAsMenu(inverse)->actions()[0]), "#B89E0F");

    const std::unique_ptr<QMenu> corrected(FForm->dfBc->createStandardContextMenu());
    FForm->dfBc->OnExtendMenu(*corrected);
    ASSERT_NE(CopyAsMenu(*corrected), nullptr);
    EXPECT_EQ(TextsOf(*CopyAsMenu(*corrected))[0], FForm->dfHTMLc->text().toStdString());
}

// The entries come after the two designed ones, which stay as they were.
TEST_F(CopyFormats, MenusKeepTheirEntriesAndAddTwoSubmenus) {
    QMenu menu;
    FForm->AddCopyActions(menu, FForm->shpAvg->BrushColor());
    EXPECT_EQ(TextsOf(menu),
              (std::vector<std::string>{"Copy #4761F0", "Copy 71,97,240", "Copy as", "Default copy format"}));
    EXPECT_EQ(menu.actions()[2]->menu(), CopyAsMenu(menu));
    EXPECT_EQ(menu.actions()[3]->menu(), DefaultFormatMenu(menu));
    EXPECT_EQ(TextsOf(*DefaultFormatMenu(menu)),
              std::vector<std::string>(std::begin(kLabels), std::end(kLabels)));
}

// ---- "Default copy format", Ctrl+Shift+C and the tips.

TEST_F(CopyFormats, HexIsTheDefaultUntilAnotherIsChosen) {
    EXPECT_EQ(CheckedLabels(*FForm), std::vector<std::string>{"Hex #RRGGBB"});
    Activate(*FForm);
    EXPECT_EQ(PressCtrlShiftC(*FForm), "#4761F0");

    ChooseDefault(*FForm, "CSS hsl()");
    EXPECT_EQ(CheckedLabels(*FForm), std::vector<std::string>{"CSS hsl()"}) << "one checked at a time";
    EXPECT_EQ(PressCtrlShiftC(*FForm), "hsl(231, 85%, 61%)");
    ChooseDefault(*FForm, "CMYK");
    EXPECT_EQ(CheckedLabels(*FForm), std::vector<std::string>{"CMYK"});
    EXPECT_EQ(PressCtrlShiftC(*FForm), "cmyk(70%, 60%, 0%, 6%)");
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

// Ctrl+Shift+C copies the current colour, whatever swatch or field was used last, and follows it.
TEST_F(CopyFormats, CtrlShiftCCopiesTheCurrentColour) {
    Activate(*FForm);
    ChooseDefault(*FForm, "CSS rgb()");
    EnterColour(*FForm, "#102030");
    EXPECT_EQ(PressCtrlShiftC(*FForm), "rgb(16, 32, 48)");
    // A click makes the palette cell current; the palette then moves on to the new colour's.
    const TColor picked = FForm->shpScheme1->BrushColor();
    QTest::mouseClick(FForm->shpScheme1, Qt::LeftButton);
    ASSERT_EQ(FForm->CurrentColor(), picked);
    EXPECT_EQ(PressCtrlShiftC(*FForm), "rgb(" + std::to_string(GetRValue(picked)) + ", " +
                                           std::to_string(GetGValue(picked)) + ", " +
                                           std::to_string(GetBValue(picked)) + ")");
}

// In a code field with the keyboard, Ctrl+C stays the field's (its selected text, on the
// application's clipboard, the window's action untouched) and Ctrl+Shift+C is the window's.
TEST_F(CopyFormats, CodeFieldsKeepCtrlCAndLeaveCtrlShiftCToTheWindow) {
    Activate(*FForm);
    ChooseDefault(*FForm, "CSS hsl()");
    for (TEdit* field : {FForm->dfHTML, FForm->dfGi}) {
        field->setFocus();
        field->selectAll();
        QGuiApplication::clipboard()->setText("before");
        FPlatform.Clipboard.reset();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), field->text()) << field->objectName().toStdString();
        EXPECT_EQ(FPlatform.Clipboard, nullptr) << "Ctrl+C is no copy of the colour";

        EXPECT_EQ(PressCtrlShiftC(*field), "hsl(231, 85%, 61%)") << field->objectName().toStdString();
        EXPECT_EQ(field->text(), field->objectName() == "dfHTML" ? "#4761F0" : "158")
            << "the field is unchanged";
    }
}

// Each tip keeps the designed hint first, then the colour in the default format and, but for the
// original, its contrast with the original. #4761F0 against its inverse #B89E0F is 1.87:1 (the
// issue's example).
TEST_F(CopyFormats, TipsShowTheColourInTheDefaultFormatAndTheContrast) {
    EXPECT_EQ(FForm->shpAvg->toolTip().toStdString(), "original color...\n#4761F0");
    EXPECT_EQ(FForm->shpAvgInv->toolTip().toStdString(),
              "inversed color...\n#B89E0F — contrast with the original 1.87:1 (fail)");
    EXPECT_TRUE(FForm->shpAvgInvCorrected->toolTip().startsWith("inversed color with gray correction...\n" +
                                                                FForm->dfHTMLc->text() +
                                                                " — contrast with the original "))
        << FForm->shpAvgInvCorrected->toolTip().toStdString();
    for (TShape* swatch :
         {FForm->shpScheme1, FForm->shpScheme2, FForm->shpScheme3, FForm->shpScheme4, FForm->shpScheme5}) {
        const QString tip = swatch->toolTip();
        EXPECT_TRUE(
            tip.startsWith(FForm->findChild<QLabel*>("lblHTML" + swatch->objectName().right(1))->text() +
                           " — contrast with the original "))
            << tip.toStdString();
        EXPECT_FALSE(tip.contains('\n')) << "the palette has no designed hint";
    }

    ChooseDefault(*FForm, "CSS hsl()");
    EXPECT_EQ(FForm->shpAvg->toolTip().toStdString(), "original color...\nhsl(231, 85%, 61%)");
    EXPECT_EQ(FForm->shpAvgInv->toolTip().toStdString(),
              "inversed color...\nhsl(51, 85%, 39%) — contrast with the original 1.87:1 (fail)");

    // Black's inverse is white: the largest contrast there is.
    EnterColour(*FForm, "#000000");
    EXPECT_EQ(FForm->shpAvgInv->toolTip().toStdString(),
              "inversed color...\nhsl(0, 0%, 100%) — contrast with the original 21.00:1 (AAA)");
}

// The descriptions screen readers read are the HTML codes, whatever the tips say.
TEST_F(CopyFormats, AccessibleDescriptionsStayTheHtmlCodes) {
    ChooseDefault(*FForm, "Nearest CSS name");
    EXPECT_EQ(FForm->shpAvg->accessibleDescription(), "#4761F0");
    EXPECT_EQ(FForm->shpAvgInv->accessibleDescription(), "#B89E0F");
    EXPECT_EQ(FForm->shpAvg->accessibleName(), "original average");
}

// Menu titles, labels, the tip's template and the level go through the translation; the texts
// that are copied do not.
TEST_F(CopyFormats, MenusAndTipsAreTranslated) {
    SetResStringTranslator([](std::string_view text) {
        std::string marked(1, '<');
        marked.append(text).push_back('>');
        return marked;
    });
    struct TRestore {
        ~TRestore() { SetResStringTranslator({}); }
    } restore;
    EnterColour(*FForm, "#4761F0");
    EXPECT_EQ(FForm->shpAvgInv->toolTip().toStdString(),
              "inversed color...\n<#B89E0F — contrast with the original 1.87:1 (<fail>)>");
    QMenu menu;
    FForm->AddCopyActions(menu, FForm->shpAvg->BrushColor());
    EXPECT_EQ(TextsOf(menu), (std::vector<std::string>{"<Copy #4761F0>", "<Copy 71,97,240>", "<Copy as>",
                                                       "<Default copy format>"}));
    EXPECT_EQ(TextsOf(*DefaultFormatMenu(menu))[5], "<CSS hsl()>");
    EXPECT_EQ(TextsOf(*CopyAsMenu(menu))[5], "hsl(231, 85%, 61%)");
}

// ---- The default in the settings store.

// A choice made in one run is the default of the next, read from the file by a new store.
TEST(CopyFormatOnTheRealStore, IsKeptAcrossARestart) {
    const TempDir dir;
    const std::string file = dir.Path(kStoreFile);
    {
        TRecordingQtPlatform platform(file);
        const TSettingsModule module(platform);
        TfrmTintwell form(platform);
        form.show();
        ChooseDefault(form, "CSS oklch()");
        EXPECT_TRUE(platform.ErrorBoxes.empty());
    }
    const std::string text = ReadWholeFile(file);
    EXPECT_NE(text.find(std::string(kOwnKey) + "\"CopyFormat\"=\"oklch\"\n"), std::string::npos) << text;

    TRecordingQtPlatform platform(file);
    const TSettingsModule module(platform);
    TfrmTintwell again(platform);
    again.show();
    EnterColour(again, "#4761F0");
    EXPECT_EQ(CheckedLabels(again), std::vector<std::string>{"CSS oklch()"});
    EXPECT_EQ(again.shpAvg->toolTip().toStdString(), "original color...\noklch(55.94% 0.2156 270.00)");
    Activate(again);
    QTest::keyClick(&again, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "oklch(55.94% 0.2156 270.00)");
}

// A stored value that names no format (or is no text at all) means hex, and breaks nothing.
struct DamagedCase {
    const char* name;
    const char* line;
};
const DamagedCase kDamaged[] = {
    {"unknown_name", "\"CopyFormat\"=\"nonsense\""},
    {"other_case", "\"CopyFormat\"=\"HSL\""},
    {"empty", "\"CopyFormat\"=\"\""},
    {"padded", "\"CopyFormat\"=\" hsl\""},
    {"integer", "\"CopyFormat\"=dword:5"},
    {"binary", "\"CopyFormat\"=hex:01,02,03"},
};
void PrintTo(const DamagedCase& row, std::ostream* os) { *os << row.name; }
class DamagedCopyFormat : public ::testing::TestWithParam<DamagedCase> {};
TEST_P(DamagedCopyFormat, MeansHex) {
    const TempDir dir;
    const std::string file = dir.WriteText(kStoreFile, std::string(kOwnKey) + GetParam().line + "\n");
    TRecordingQtPlatform platform(file);
    const TSettingsModule module(platform);
    TfrmTintwell form(platform);
    form.show();
    EXPECT_EQ(CheckedLabels(form), std::vector<std::string>{"Hex #RRGGBB"});
    EXPECT_EQ(form.shpAvg->toolTip().toStdString(), "original color...\n#808080");
    EXPECT_TRUE(platform.ErrorBoxes.empty());
}
INSTANTIATE_TEST_SUITE_P(, DamagedCopyFormat, ::testing::ValuesIn(kDamaged),
                         [](const auto& row) { return std::string(row.param.name); });

// A store that cannot be written (its file is a folder): the choice applies for this run, copies
// still work, and the error box says once why the choice is not kept.
TEST(CopyFormatOnTheRealStore, AnUnwritableStoreKeepsTheChoiceForThisRunAndSaysWhyOnce) {
    const TempDir dir;
    const std::string file = dir.Path(kStoreFile);
    std::filesystem::create_directories(file);
    TRecordingQtPlatform platform(file);
    const TSettingsModule module(platform);
    TfrmTintwell form(platform);
    form.show();
    EXPECT_TRUE(platform.ErrorBoxes.empty()) << "an unreadable store is no error: hex it is";
    EnterColour(form, "#4761F0");
    // The typed colour joins the recent colours, which the store refuses too, in a box of its own.
    ASSERT_EQ(platform.ErrorBoxes.size(), 1U);
    EXPECT_EQ(platform.ErrorBoxes[0].second.rfind("The recent colours are kept for this run only: ", 0), 0U);
    platform.ErrorBoxes.clear();

    ChooseDefault(form, "CSS hsl()");
    ASSERT_EQ(platform.ErrorBoxes.size(), 1U);
    const std::string& box = platform.ErrorBoxes[0].second;
    EXPECT_EQ(box.rfind("The default copy format is kept for this run only: ", 0), 0U) << box;
    EXPECT_NE(box.find(file), std::string::npos) << "the reason names the file: " << box;
    EXPECT_EQ(box.back(), '.');

    EXPECT_EQ(CheckedLabels(form), std::vector<std::string>{"CSS hsl()"});
    EXPECT_EQ(form.shpAvg->toolTip().toStdString(), "original color...\nhsl(231, 85%, 61%)");
    Activate(form);
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "hsl(231, 85%, 61%)");
    QMenu menu;
    form.AddCopyActions(menu, form.shpAvgInv->BrushColor());
    CopyAsMenu(menu)->actions()[1]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "#b89e0f");
    EXPECT_EQ(platform.ErrorBoxes.size(), 1U) << "copies and tips raise nothing more";
    EXPECT_TRUE(std::filesystem::is_directory(file)) << "the folder in the file's place is left alone";
}

} // namespace
} // namespace tintwell::test
