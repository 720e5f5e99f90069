// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under the offscreen platform with the recording platform fake.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "colour/colour.h"
#include "core/format_settings.h"
#include "imaging/graphic.h"
#include "support/bmp_builder.h"
#include "support/fake_platform_services.h"
#include "support/fixtures.h"
#include "support/recording_picker.h"
#include "support/scoped_global.h"
#include "support/temp_dir.h"
#include "ui/main/main_window.h"

namespace tintwell::test {
namespace {

using TErrorBox = std::pair<std::string, std::string>;

// Returns the text a user would read on the widget: a label's or line edit's text, a button's
// caption or a group box's title, tried in that order. Any other widget, such as a shape or the
// image, gives an empty QString, which is why the layout rows for those carry "".
QString TextOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return {};
}

// Each test gets its own fake platform and a freshly built, shown window. FPlatform is declared
// before FForm, so the form built from it is destroyed before it.
class MainWindow : public ::testing::Test {
protected:
    // Showing here runs the first-show work (the mid-gray readouts and palette) before every test
    // body, so tests start from that state and not from the design texts.
    void SetUp() override {
        FForm = std::make_unique<TfrmTintwell>(FPlatform);
        FForm->show();
    }

    TfrmTintwell& Form() { return *FForm; }

    // Looks a child up by object name. A missing one records a non-fatal failure carrying the name
    // and still returns null, so callers must check the result before use.
    QWidget* Named(const char* name) const {
        QWidget* widget = FForm->findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Types text into a field and moves the focus on, as far as the field can tell.
    static void Leave(TEdit* field, const QString& text) {
        // setText alone does not run the field's exit rule. The synthetic FocusOut with
        // TabFocusReason is what the field treats as being left, while the widget never really
        // loses focus. Other reasons do not count, as LosingTheFocusToAnotherWindowIsNoExit shows.
        field->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &out);
    }

    // Tests that press real keys need the window to hold keyboard focus, so they activate it first
    // and wait until the offscreen platform reports it active.
    void Activate() {
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    // Gives all twelve field texts in a fixed order: original R, G, B and HTML at 0–3, inverse at
    // 4–7 and corrected at 8–11. CorrectionSwitch indexes into this vector and relies on that
    // order.
    std::vector<std::string> FieldTexts() const {
        std::vector<std::string> texts;
        for (const TEdit* field :
             {FForm->dfR, FForm->dfG, FForm->dfB, FForm->dfHTML, FForm->dfRi, FForm->dfGi, FForm->dfBi,
              FForm->dfHTMLi, FForm->dfRc, FForm->dfGc, FForm->dfBc, FForm->dfHTMLc})
            texts.push_back(field->text().toStdString());
        return texts;
    }

    // Records what the window asks of the platform (beeps, error boxes, shell opens), so tests
    // read outcomes here instead of seeing dialogs or sounds.
    TFakePlatformServices FPlatform;
    std::unique_ptr<TfrmTintwell> FForm;
};

// ---- the window as designed

struct LayoutCase {
    // Object name of the component. It also serves as the printed row and the instance name.
    const char* name;
    // Object name the component's parentWidget must have. Palette parts sit in the group box, not
    // in the window.
    const char* parent;
    QRect geometry; // width and height -1: sized by its text
    // Expected result of TextOf. It is empty for shapes, panels, the image and the unlabelled
    // controls.
    const char* text;
    // Expected tooltip, compared exactly; "" means none.
    const char* hint;
    // Cursor shown over the component. Editable fields use the I-beam, clickable swatches the
    // pointing hand.
    Qt::CursorShape cursor;
};

// Makes gtest print only the row's name in failure messages, instead of dumping the struct's raw
// bytes.
void PrintTo(const LayoutCase& row, std::ostream* os) { *os << row.name; }

// Read-only fields show the arrow: they can be selected and copied, not typed in.
const LayoutCase kLayout[] = {
    {"Panel1", "frmTintwell", {16, 15, 480, 320}, "", "", Qt::ArrowCursor},
    {"Image1", "Panel1", {2, 2, 476, 316}, "", "", Qt::ArrowCursor},
    {"pbColorPicker", "frmTintwell", {0, 0, 17, 17}, "", "pick a color from screen...", Qt::ArrowCursor},
    {"Button1", "frmTintwell", {16, 338, 75, 25}, "&Open Image", "", Qt::ArrowCursor},
    {"Label9", "frmTintwell", {104, 344, -1, -1}, "Gray correction", "", Qt::ArrowCursor},
    {"cmbCorrection", "frmTintwell", {179, 340, 89, 21}, "", "", Qt::ArrowCursor},
    {"Label6", "frmTintwell", {288, 341, -1, -1}, "original average", "", Qt::ArrowCursor},
    {"shpAvg", "frmTintwell", {288, 359, 100, 100}, "", "original color...", Qt::ArrowCursor},
    {"Label7", "frmTintwell", {392, 341, -1, -1}, "inverse", "", Qt::ArrowCursor},
    {"shpAvgInv", "frmTintwell", {392, 359, 60, 60}, "", "inversed color...", Qt::PointingHandCursor},
    {"shpAvgInvCorrected",
     "frmTintwell",
     {432, 399, 60, 60},
     "",
     "inversed color with gray correction...",
     Qt::PointingHandCursor},
    {"Label4", "frmTintwell", {53, 378, -1, -1}, "original", "", Qt::ArrowCursor},
    {"Label5", "frmTintwell", {127, 378, -1, -1}, "inverse", "", Qt::ArrowCursor},
    {"Label8", "frmTintwell", {195, 378, -1, -1}, "corrected", "", Qt::ArrowCursor},
    {"Label1", "frmTintwell", {16, 396, -1, -1}, "Red", "", Qt::ArrowCursor},
    {"Label2", "frmTintwell", {16, 420, -1, -1}, "Green", "", Qt::ArrowCursor},
    {"Label3", "frmTintwell", {16, 444, -1, -1}, "Blue", "", Qt::ArrowCursor},
    {"HTML", "frmTintwell", {16, 476, -1, -1}, "HTML", "", Qt::ArrowCursor},
    {"dfR", "frmTintwell", {53, 392, 60, 21}, "", "", Qt::IBeamCursor},
    {"dfG", "frmTintwell", {53, 416, 60, 21}, "", "", Qt::IBeamCursor},
    {"dfB", "frmTintwell", {53, 440, 60, 21}, "", "", Qt::IBeamCursor},
    {"dfHTML", "frmTintwell", {53, 472, 60, 21}, "", "", Qt::IBeamCursor},
    {"dfRi", "frmTintwell", {127, 392, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfGi", "frmTintwell", {127, 416, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfBi", "frmTintwell", {127, 440, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfHTMLi", "frmTintwell", {127, 472, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfRc", "frmTintwell", {195, 392, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfGc", "frmTintwell", {195, 416, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfBc", "frmTintwell", {195, 440, 60, 21}, "", "", Qt::ArrowCursor},
    {"dfHTMLc", "frmTintwell", {195, 472, 60, 21}, "", "", Qt::ArrowCursor},
    {"gbPallette", "frmTintwell", {16, 506, 481, 118}, " Palette ", "", Qt::ArrowCursor},
    {"shpScheme1", "gbPallette", {8, 21, 60, 60}, "", "", Qt::PointingHandCursor},
    {"shpScheme2", "gbPallette", {106, 21, 60, 60}, "", "", Qt::PointingHandCursor},
    {"shpScheme3", "gbPallette", {204, 21, 60, 60}, "", "", Qt::PointingHandCursor},
    {"shpScheme4", "gbPallette", {302, 21, 60, 60}, "", "", Qt::PointingHandCursor},
    {"shpScheme5", "gbPallette", {400, 21, 60, 60}, "", "", Qt::PointingHandCursor},
    {"lblHTML1", "gbPallette", {8, 84, -1, -1}, "1", "", Qt::ArrowCursor},
    {"lblHTML2", "gbPallette", {106, 84, -1, -1}, "2", "", Qt::ArrowCursor},
    {"lblHTML3", "gbPallette", {204, 84, -1, -1}, "3", "", Qt::ArrowCursor},
    {"lblHTML4", "gbPallette", {302, 84, -1, -1}, "4", "", Qt::ArrowCursor},
    {"lblHTML5", "gbPallette", {400, 84, -1, -1}, "5", "", Qt::ArrowCursor},
    {"lblRGB1", "gbPallette", {8, 100, -1, -1}, "1", "", Qt::ArrowCursor},
    {"lblRGB2", "gbPallette", {106, 100, -1, -1}, "2", "", Qt::ArrowCursor},
    {"lblRGB3", "gbPallette", {204, 100, -1, -1}, "3", "", Qt::ArrowCursor},
    {"lblRGB4", "gbPallette", {302, 100, -1, -1}, "4", "", Qt::ArrowCursor},
    {"lblRGB5", "gbPallette", {400, 100, -1, -1}, "5", "", Qt::ArrowCursor},
    {"pnlStatusBar", "frmTintwell", {0, 628, 511, 24}, "", "", Qt::ArrowCursor},
};

// Unlike MainWindow, this fixture builds no form. Each row builds its own, unshown, so the
// design-time state can be checked.
class Layout : public ::testing::TestWithParam<LayoutCase> {
protected:
    TFakePlatformServices FPlatform;
};

// Before the first show: the design texts, which the first ShowColor then replaces.
TEST_P(Layout, ComponentSitsWhereDesigned) {
    const LayoutCase& row = GetParam();
    // The form is never shown here, so the first-show readouts have not yet replaced the design
    // texts and every field reads "".
    TfrmTintwell form(FPlatform);
    auto* widget = form.findChild<QWidget*>(row.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), row.parent);
    // A negative width marks an auto-sized label. Only its position is fixed, and its size must
    // equal its sizeHint. For example, Label9 must sit at (104, 344) and be exactly as large as
    // "Gray correction" needs in the window's font.
    if (row.geometry.width() < 0) {
        EXPECT_EQ(widget->pos(), row.geometry.topLeft());
        EXPECT_EQ(widget->size(), widget->sizeHint()) << "a label is as large as its text";
    } else {
        // Fixed-size components must match the design rectangle exactly, including both position
        // and size.
        EXPECT_EQ(widget->geometry(), row.geometry);
    }
    EXPECT_EQ(TextOf(widget).toStdString(), row.text);
    EXPECT_EQ(widget->toolTip().toStdString(), row.hint);
    // The expected shape comes from the row. Read-only readouts keep the arrow, even though they
    // are line edits.
    EXPECT_EQ(widget->cursor().shape(), row.cursor);
}

// The empty prefix plus the row-name generator gives instances such as Layout/Button1. gtest
// accepts only unique names made of letters, digits and underscores, and each row name here is
// one.
INSTANTIATE_TEST_SUITE_P(, Layout, ::testing::ValuesIn(kLayout),
                         [](const auto& row) { return std::string(row.param.name); });

// Checks the window's identity and fixed setup: object name, title, client size, position, font
// and the correction choices.
TEST_F(MainWindow, HasItsCaptionSizeFontAndCentredPlace) {
    EXPECT_EQ(Form().objectName(), "frmTintwell");
    // The title is built by joining the literal with the project version macro at compile time.
    EXPECT_EQ(Form().windowTitle(), "Tintwell " TINTWELL_PROJECT_VERSION);
    // The client area is 511 x 652, while centring uses the outer size 519 x 686. Integer halving
    // gives (1920 − 519) / 2 = 1401 / 2 = 700 and (1080 − 686) / 2 = 197.
    EXPECT_EQ(Form().size(), QSize(511, 652));
    // Centred by the outer size 519 x 686 on the fake's 1920 x 1080 screen.
    EXPECT_EQ(Form().pos(), QPoint(700, 197));
    // QFontInfo reports the face actually resolved. A missing font would show up as a substituted
    // family instead of the requested one.
    EXPECT_EQ(QFontInfo(Form().font()).family(), "Liberation Sans") << "the font is installed and used";
    // The size is set in pixels, not points, so it stays the same whatever the screen's DPI.
    EXPECT_EQ(Form().font().pixelSize(), 11);
    // There are three fixed, non-editable choices, with the first selected after show.
    // CorrectionSwitch counts its Down presses from that first item.
    EXPECT_EQ(Form().cmbCorrection->count(), 3);
    EXPECT_EQ(Form().cmbCorrection->itemText(0), "Maximized");
    EXPECT_EQ(Form().cmbCorrection->itemText(1), "Average");
    EXPECT_EQ(Form().cmbCorrection->itemText(2), "Partial");
    EXPECT_EQ(Form().cmbCorrection->currentIndex(), 0);
    EXPECT_FALSE(Form().cmbCorrection->isEditable());
}

// Both panels use a Box frame with a Sunken shadow and a width of 2, which draws the
// lowered-outside, raised-inside bevel.
TEST_F(MainWindow, PanelsHaveATwoPixelBevelLoweredOutsideRaisedInside) {
    for (QFrame* frame : {static_cast<QFrame*>(Form().Panel1), static_cast<QFrame*>(Form().pnlStatusBar)}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        EXPECT_EQ(frame->frameShape(), QFrame::Box);
        EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
        EXPECT_EQ(frame->frameWidth(), 2);
    }
    // The contents rect is the panel's rect inset by the 2-pixel frame. For the 480 x 320 panel
    // that is (2, 2, 476, 316), the same rectangle the layout table gives Image1.
    EXPECT_EQ(Form().Image1->geometry(), Form().Panel1->contentsRect()) << "the preview fills the panel";
}

TEST_F(MainWindow, CentresOnAnyScreenSize) {
    // The screen size is changed before a second form is built. The fixture's form was already
    // placed for the default 1920 x 1080 screen.
    FPlatform.ScreenSize = QSize(1024, 768);
    TfrmTintwell form(FPlatform);
    // Expected position: (1024 − 519) / 2 = 252 and (768 − 686) / 2 = 41, using the same outer
    // size as on the larger screen.
    EXPECT_EQ(form.pos(), QPoint((1024 - 519) / 2, (768 - 686) / 2));
}

TEST_F(MainWindow, CorrectedSwatchLiesAboveTheInverseOne) {
    // A point inside both: the corrected swatch, created later and raised, takes it.
    EXPECT_EQ(Form().childAt(440, 405), Form().shpAvgInvCorrected);
    // The inverse swatch covers x 392–451 and y 359–418, and the corrected one covers x 432–491
    // and y 399–458. (440, 405) lies in both and must hit the corrected swatch, while (400, 365)
    // lies only in the inverse one.
    EXPECT_EQ(Form().childAt(400, 365), Form().shpAvgInv);
}

TEST_F(MainWindow, NoTextOverlapsAnotherControl) {
    // With the window's font every label keeps clear of its neighbours, also with the widest
    // readouts (white: "255,255,255" under each palette swatch).
    Leave(Form().dfHTML, "#FFFFFF");
    // Compares each QLabel among a container's direct children with every visible sibling. Hidden
    // widgets are skipped. Grandchildren are not reached, so the group box is checked by a second
    // call.
    const auto siblingsClear = [](QWidget* container) {
        const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* label : children) {
            if (!qobject_cast<QLabel*>(label))
                continue;
            for (QWidget* other : children) {
                if (other != label && other->isVisible()) {
                    EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                        << label->objectName().toStdString() << " " << TextOf(label).toStdString()
                        << " overlaps " << other->objectName().toStdString();
                }
            }
        }
    };
    siblingsClear(&Form());
    // The palette's HTML and RGB labels are children of the group box, so only this call checks
    // them against the swatches beside them.
    siblingsClear(Form().gbPallette);
}

// Resizing the window to 700 x 800 must stretch the strip to the full new width and keep it 24
// tall on the bottom edge (800 − 24 = 776). Other controls keep their design rectangles.
TEST_F(MainWindow, StatusStripFollowsTheBottomEdgeAndNothingElseMoves) {
    const QRect button = Form().Button1->geometry();
    const QRect palette = Form().gbPallette->geometry();
    Form().resize(700, 800);
    EXPECT_EQ(Form().pnlStatusBar->geometry(), QRect(0, 776, 700, 24));
    EXPECT_EQ(Form().Button1->geometry(), button);
    EXPECT_EQ(Form().gbPallette->geometry(), palette);
}

TEST_F(MainWindow, StatusStripShowsTheVendorLinkAndOpensItOnPress) {
    THtmlStatusBar& strip = *Form().pnlStatusBar;
    EXPECT_TRUE(strip.Html().contains(QString::fromUtf8(kVendorWebAddress.data())));
    // Having no focus keeps the strip out of the Tab order, which
    // TabVisitsEveryFieldInOrderAndChangesNothing lists without it.
    EXPECT_EQ(strip.focusPolicy(), Qt::NoFocus);
    // Find a point on the link, then press there: the press, not the release, opens it.
    QPoint onLink;
    // Scans the middle line pixel by pixel and stops at the first x where AnchorAt finds a link.
    // The point then moves 2 pixels right so the press lands inside the link rather than on its
    // edge.
    for (int x = 0; x < strip.width() && onLink.isNull(); ++x)
        if (!strip.AnchorAt(QPoint(x, strip.height() / 2)).isEmpty())
            onLink = QPoint(x + 2, strip.height() / 2);
    ASSERT_FALSE(onLink.isNull()) << "the link is not under the strip's middle line";
    // Only the press is sent before the check. The shell open must already be recorded then,
    // proving the press alone opens the link.
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, onLink);
    EXPECT_EQ(FPlatform.ShellOpens, std::vector<std::string>{std::string(kVendorWebAddress)});
    // Neither the release nor the click near the top-left corner may add a second shell open, so
    // the count stays at one.
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, onLink);
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(FPlatform.ShellOpens.size(), 1U) << "a press beside the link opens nothing";
}

// Each row gives a name for the printed case, a link target and whether IsOpenableLinkTarget must
// accept it.
struct LinkTargetCase {
    const char* name;
    const char* target;
    bool openable;
};
// Accepted targets are the http, file and mailto ones. Refused targets are a relative file name, a
// javascript target and the empty string.
const LinkTargetCase kLinkTargets[] = {
    {"web", "https://www.example.org/", true},    {"file_url", "file:///tmp/x.html", true},
    {"mail", "mailto:someone@example.org", true}, {"relative", "help.html", false},
    {"script", "javascript:alert(1)", false},     {"empty", "", false},
};
void PrintTo(const LinkTargetCase& row, std::ostream* os) { *os << row.name; }
class LinkTarget : public ::testing::TestWithParam<LinkTargetCase> {};
TEST_P(LinkTarget, OnlySchemesAndMailAddressesGoToTheDesktop) {
    EXPECT_EQ(IsOpenableLinkTarget(GetParam().target), GetParam().openable);
}
INSTANTIATE_TEST_SUITE_P(, LinkTarget, ::testing::ValuesIn(kLinkTargets),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindow, PressOnARelativeLinkOpensNothing) {
    // A standalone strip is used instead of the window's, so the link and its handler can be set
    // freely and nothing reaches the fake platform.
    THtmlStatusBar strip;
    const QString text = "notes notes notes notes notes";
    // Room for the link on one line in whatever face this machine gives the strip, so that the
    // presses below cross all of it.
    strip.resize(QFontMetrics(strip.font()).horizontalAdvance(text) + 40, 24);
    std::vector<std::string> opened;
    // Records every target the strip passes on, so an empty list at the end means nothing was
    // handed over.
    strip.OnLinkClick = [&](const std::string& target) { opened.push_back(target); };
    // The centred paragraph puts the link in the middle of the strip, with the extra 40 pixels of
    // width split around it.
    strip.SetHtml("<p align=\"center\"><a href=\"notes.html\">" + text + "</a></p>");
    int onLink = 0;
    // Presses every 4 pixels along y = 12, the middle of the 24-pixel strip. Each hit adds 1
    // through the bool-to-int conversion, counting the presses that fell on the anchor.
    for (int x = 0; x < strip.width(); x += 4) {
        onLink += strip.AnchorAt(QPoint(x, 12)) == "notes.html";
        QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12));
    }
    // More than ten hits shows the presses really crossed the link. So the empty list below means
    // the relative target was refused, not missed.
    EXPECT_GT(onLink, 10) << "the presses landed on the link";
    EXPECT_TRUE(opened.empty());
}

// ---- readouts

TEST_F(MainWindow, FirstShowReadsMidGray) {
    // After the first show, the current colour is 128 gray in every channel. The inverse readouts
    // show 127 (#7F7F7F), and the corrected ones, under the default Maximized choice, show white.
    EXPECT_EQ(Form().CurrentColor(), RGB(128, 128, 128));
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"128", "128", "128", "#808080", "127", "127", "127",
                                                      "#7F7F7F", "255", "255", "255", "#FFFFFF"}));
    EXPECT_EQ(Form().shpAvg->BrushColor(), RGB(128, 128, 128));
    EXPECT_EQ(Form().shpAvgInv->BrushColor(), RGB(127, 127, 127));
    EXPECT_EQ(Form().shpAvgInvCorrected->BrushColor(), RGB(255, 255, 255));
    const TShape* swatches[] = {Form().shpScheme1, Form().shpScheme2, Form().shpScheme3, Form().shpScheme4,
                                Form().shpScheme5};
    // Expected palette after the first show: #CCCCCC in slots 1 and 3 and #808080 in the other
    // three. Each HTML label must show the same code as its swatch.
    const char* expected[] = {"#CCCCCC", "#808080", "#CCCCCC", "#808080", "#808080"};
    const QLabel* htmlLabels[] = {Form().lblHTML1, Form().lblHTML2, Form().lblHTML3, Form().lblHTML4,
                                  Form().lblHTML5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ColorToHTML(swatches[i]->BrushColor()), expected[i]) << i;
        EXPECT_EQ(htmlLabels[i]->text().toStdString(), expected[i]) << i;
    }
    // RGB labels show the decimal channels joined by commas, for example 204,204,204 for #CCCCCC.
    EXPECT_EQ(Form().lblRGB1->text(), "204,204,204");
    EXPECT_EQ(Form().lblRGB2->text(), "128,128,128");
}

struct CorrectionCase {
    const char* name;
    // Number of Down presses from the first item (Maximized): 1 reaches Average and 2 reaches
    // Partial.
    int keyDowns;
    // Expected HTML code in dfHTMLc after the switch.
    const char* corrected;
    // Expected text in each of dfRc, dfGc and dfBc after the switch.
    const char* level;
};
const CorrectionCase kCorrections[] = {
    {"Average", 1, "#7F7F7F", "127"},
    {"Partial", 2, "#7F7F7F", "127"},
};
void PrintTo(const CorrectionCase& row, std::ostream* os) { *os << row.name; }
// Combines the shown-window fixture with a parameter, so each row starts from mid gray under
// Maximized.
class CorrectionSwitch : public MainWindow, public ::testing::WithParamInterface<CorrectionCase> {};
TEST_P(CorrectionSwitch, ChangesOnlyTheCorrectedReadouts) {
    auto before = FieldTexts();
    for (int i = 0; i < GetParam().keyDowns; ++i)
        QTest::keyClick(Form().cmbCorrection, Qt::Key_Down);
    // The row's name must match the combo item the presses land on. This confirms the item order
    // Maximized, Average, Partial.
    EXPECT_EQ(Form().cmbCorrection->currentText().toStdString(), GetParam().name);
    auto after = FieldTexts();
    // Indices 8–10 are dfRc, dfGc and dfBc, and index 11 is dfHTMLc, following FieldTexts' order.
    for (std::size_t i = 8; i < 11; ++i)
        EXPECT_EQ(after[i], GetParam().level);
    EXPECT_EQ(after[11], GetParam().corrected);
    // Cutting both vectors to their first eight entries compares the original and inverse
    // readouts, which must be untouched by the switch.
    after.resize(8);
    before.resize(8);
    EXPECT_EQ(after, before);
    // For mid gray, both Average and Partial give 127, so the corrected swatch changes from white
    // to the inverse's value. The current colour itself stays the same.
    EXPECT_EQ(Form().shpAvgInvCorrected->BrushColor(), RGB(127, 127, 127));
    EXPECT_EQ(Form().CurrentColor(), RGB(128, 128, 128));
}
INSTANTIATE_TEST_SUITE_P(, CorrectionSwitch, ::testing::ValuesIn(kCorrections),
                         [](const auto& row) { return std::string(row.param.name); });

struct SwatchCase {
    const char* name;
    // HTML code typed into dfHTML before the click, to set the starting colour.
    const char* start;
    // Object name of the swatch clicked.
    const char* swatch;
    // Mouse button used. Only the left one is expected to change the colour.
    Qt::MouseButton button;
    // Current colour expected after the click. It stays at the start colour for the non-left
    // buttons and for the original swatch.
    TColor expected;
    // The palette swatches afterwards, Scheme1 to Scheme5: white's and #CCCCCC's worked by hand
    // from the palette rules (grays only), red's from the reference table, and #FFD500's by hand in
    // the extended precision the rules ask for.
    std::array<const char*, 5> palette;
};
// White's palette is shared by the two rows that end at white.
constexpr std::array<const char*, 5> kWhitePalette = {"#B2B2B2", "#FFFFFF", "#B2B2B2", "#000000", "#FFFFFF"};
// Red's palette is shared by the rows where the click changes nothing and red stays current.
constexpr std::array<const char*, 5> kRedPalette = {"#B20000", "#FF5500", "#B23B00", "#000000", "#FFFFFF"};
const SwatchCase kSwatchClicks[] = {
    {"inverse_of_red_is_white", "#FF0000", "shpAvgInv", Qt::LeftButton, RGB(255, 255, 255), kWhitePalette},
    {"corrected_of_gray", "#808080", "shpAvgInvCorrected", Qt::LeftButton, RGB(255, 255, 255), kWhitePalette},
    {"scheme1_of_gray",
     "#808080",
     "shpScheme1",
     Qt::LeftButton,
     RGB(204, 204, 204),
     {"#808080", "#CCCCCC", "#808080", "#333333", "#CCCCCC"}},
    {"scheme2_of_azure",
     "#0080FF",
     "shpScheme2",
     Qt::LeftButton,
     RGB(255, 213, 0),
     {"#B29500", "#3D9CCC", "#B2E5FF", "#000000", "#FFFFFF"}},
    {"right_button", "#FF0000", "shpAvgInv", Qt::RightButton, RGB(255, 0, 0), kRedPalette},
    {"middle_button", "#FF0000", "shpScheme3", Qt::MiddleButton, RGB(255, 0, 0), kRedPalette},
    {"original_has_no_action", "#FF0000", "shpAvg", Qt::LeftButton, RGB(255, 0, 0), kRedPalette},
};
void PrintTo(const SwatchCase& row, std::ostream* os) { *os << row.name; }
class SwatchClick : public MainWindow, public ::testing::WithParamInterface<SwatchCase> {};
TEST_P(SwatchClick, MakesTheFillCurrentOnTheLeftButtonOnly) {
    // Sets the start colour through the HTML field's exit rule, which also rebuilds the palette
    // around it.
    Leave(Form().dfHTML, GetParam().start);
    auto* swatch = Form().findChild<TShape*>(GetParam().swatch);
    ASSERT_NE(swatch, nullptr);
    // The click lands at the widget's centre: press and release both over the swatch.
    QTest::mouseClick(swatch, GetParam().button);
    EXPECT_EQ(Form().CurrentColor(), GetParam().expected);
    // The HTML field must be rewritten from the new current colour, in the same format ColorToHTML
    // produces.
    EXPECT_EQ(Form().dfHTML->text().toStdString(), ColorToHTML(GetParam().expected));
    // The palette is rebuilt around the new colour.
    const TShape* const swatches[5] = {Form().shpScheme1, Form().shpScheme2, Form().shpScheme3,
                                       Form().shpScheme4, Form().shpScheme5};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ColorToHTML(swatches[i]->BrushColor()), GetParam().palette[i]) << "shpScheme" << i + 1;
    // Taking a swatch's colour never goes through the field checks, so it must neither beep nor
    // raise an error box.
    EXPECT_EQ(FPlatform.Beeps, 0);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}
INSTANTIATE_TEST_SUITE_P(, SwatchClick, ::testing::ValuesIn(kSwatchClicks),
                         [](const auto& row) { return std::string(row.param.name); });

// The first click on the inverse swatch turns red into white, as in the swatch table. The second
// shows that white's inverse swatch holds white too, so the colour stays white.
TEST_F(MainWindow, InverseOfWhiteStaysWhite) {
    Leave(Form().dfHTML, "#FF0000");
    QTest::mouseClick(Form().shpAvgInv, Qt::LeftButton);
    QTest::mouseClick(Form().shpAvgInv, Qt::LeftButton);
    EXPECT_EQ(Form().CurrentColor(), RGB(255, 255, 255));
}

// The press at (5, 5) is inside the 60-pixel-wide swatch, but the release at x = 70 is outside it.
// So this is no click, and the colour stays at the first-show mid gray.
TEST_F(MainWindow, ReleaseAfterDraggingOffASwatchChangesNothing) {
    QTest::mousePress(Form().shpScheme1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(Form().shpScheme1, Qt::LeftButton, Qt::NoModifier, QPoint(70, 5));
    EXPECT_EQ(Form().CurrentColor(), RGB(128, 128, 128));
}

// ---- the channel fields

struct ChannelCase {
    const char* name;
    // Text put into the field before it is left.
    const char* text;
    // Decimal separator installed in the format settings for this row. It decides which texts
    // count as reals.
    char separator;
    const char* shown; // the field's text afterwards
    int level;         // the channel of the current colour afterwards
    // Whether leaving the field beeps. Beeping rows reset the text to the previous 128 and keep
    // the colour.
    bool beep;
    const char* errorBox; // "" for none
};
// Prints the name and the quoted text, so a failure shows the exact input, including blanks.
void PrintTo(const ChannelCase& row, std::ostream* os) { *os << row.name << " '" << row.text << "'"; }

// There are three outcomes. An accepted text is rewritten and sets the channel; a refused one
// beeps and goes back to 128; a reported one raises an error box and stays as typed with the
// colour unchanged. For example, "1.0" is reported under '.' but refused under ',', while "1,0" is
// reported under ','.
const ChannelCase kChannels[] = {
    {"zero", "0", '.', "0", 0, false, ""},
    {"seven", "7", '.', "7", 7, false, ""},
    {"leading_zeros_rewritten", "007", '.', "7", 7, false, ""},
    {"full", "255", '.', "255", 255, false, ""},
    {"leading_blank", " 9", '.', "9", 9, false, ""},
    {"minus_zero", "-0", '.', "0", 0, false, ""},
    {"out_of_range", "256", '.', "128", 128, true, ""},
    {"four_characters", "1000", '.', "128", 128, true, ""},
    {"empty", "", '.', "128", 128, true, ""},
    {"negative", "-1", '.', "128", 128, true, ""},
    {"negative_two_digits", "-12", '.', "128", 128, true, ""},
    {"fraction", "1.5", '.', "128", 128, true, ""},
    {"twelve_point_zero_is_four_long", "12.0", '.', "128", 128, true, ""},
    {"letters", "abc", '.', "128", 128, true, ""},
    {"hex_digits", "1F", '.', "128", 128, true, ""},
    {"whole_real_is_no_integer", "1.0", '.', "1.0", 128, false, "'1.0' is not a valid integer value."},
    {"trailing_blank", "5 ", '.', "5 ", 128, false, "'5 ' is not a valid integer value."},
    {"second_minus", "--1", '.', "--1", 128, false, "'--1' is not a valid floating point value."},
    {"comma_locale_fraction", "1,5", ',', "128", 128, true, ""},
    {"comma_locale_point", "1.0", ',', "128", 128, true, ""},
    {"comma_locale_whole_real", "1,0", ',', "1,0", 128, false, "'1,0' is not a valid integer value."},
};

class ChannelField : public MainWindow, public ::testing::WithParamInterface<ChannelCase> {
protected:
    // The changed separator must be installed before MainWindow::SetUp builds and shows the
    // window, so the field rules see it from the start.
    void SetUp() override {
        TFormatSettings settings = FormatSettings();
        settings.DecimalSeparator = GetParam().separator;
        // The scoped setting lives in FFormats for the whole fixture. The optional lets it be
        // built here, once the row's separator is known.
        FFormats.emplace(SetFormatSettings, settings);
        MainWindow::SetUp();
    }
    std::optional<TScopedGlobal<TFormatSettings>> FFormats;
};

// Each of the three fields, on its own channel, in a fresh window at mid gray.
TEST_P(ChannelField, AcceptsRefusesOrReports) {
    const ChannelCase& row = GetParam();
    const char* const names[3] = {"dfR", "dfG", "dfB"};
    // Captureless lambdas convert to plain function pointers. Index i picks the red, green or blue
    // channel of a TColor, matching names[i].
    int (*const channel[3])(TColor) = {[](TColor c) { return int{GetRValue(c)}; },
                                       [](TColor c) { return int{GetGValue(c)}; },
                                       [](TColor c) { return int{GetBValue(c)}; }};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        // A fresh window for each channel keeps a reported text left in one field from blocking
        // the next channel. The other channels start again at 128.
        FForm = std::make_unique<TfrmTintwell>(FPlatform);
        FForm->show();
        // The counters are cleared after the show, so only the effects of this Leave are counted.
        FPlatform.Beeps = 0;
        FPlatform.ErrorBoxes.clear();
        auto* field = FForm->findChild<TEdit*>(names[i]);
        ASSERT_NE(field, nullptr);
        Leave(field, row.text);
        EXPECT_EQ(field->text().toStdString(), row.shown);
        EXPECT_EQ(channel[i](Form().CurrentColor()), row.level);
        // The two channels not under test must keep the mid-gray 128, whatever happened to this
        // one.
        for (int other = 0; other < 3; ++other) {
            if (other != i) {
                EXPECT_EQ(channel[other](Form().CurrentColor()), 128);
            }
        }
        EXPECT_EQ(FPlatform.Beeps, row.beep ? 1 : 0);
        // The first character tests for the empty string, which marks rows that expect no box at
        // all.
        if (*row.errorBox)
            EXPECT_EQ(FPlatform.ErrorBoxes, (std::vector<TErrorBox>{{"Tintwell", row.errorBox}}));
        else
            EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
        // An accepted text is rewritten with everything else: the HTML field follows the channels.
        EXPECT_EQ(Form().dfHTML->text().toStdString(), ColorToHTML(Form().CurrentColor()));
    }
}
INSTANTIATE_TEST_SUITE_P(, ChannelField, ::testing::ValuesIn(kChannels),
                         [](const auto& row) { return std::string(row.param.name); });

// A reported text stays in dfR. Leaving dfG then raises a second box carrying dfR's message, and
// the colour stays gray until dfR holds a valid text.
TEST_F(MainWindow, ABadTextLeftInOneChannelBlocksTheOthers) {
    Leave(Form().dfR, "1.0");
    ASSERT_EQ(FPlatform.ErrorBoxes.size(), 1U);
    Leave(Form().dfG, "5");
    ASSERT_EQ(FPlatform.ErrorBoxes.size(), 2U);
    EXPECT_EQ(FPlatform.ErrorBoxes[1].second, "'1.0' is not a valid integer value.");
    EXPECT_EQ(Form().CurrentColor(), RGB(128, 128, 128));
    EXPECT_EQ(Form().dfR->text(), "1.0");
}

TEST_F(MainWindow, AcceptedChannelTakesTheOtherFieldsAsTyped) {
    // dfG is never left, but leaving dfR reads all three channel fields as they stand. So the
    // colour becomes (20, 10, 128), with blue untouched.
    Form().dfG->setText("10"); // typed, not yet left
    Leave(Form().dfR, "20");
    EXPECT_EQ(Form().CurrentColor(), RGB(20, 10, 128));
}

// ---- the HTML field

struct HtmlCase {
    const char* name;
    const char* text;
    // Expected text of dfHTML after the field is left.
    const char* shown;
    // Expected current colour. It is 0 (black) for rows whose text is taken as black.
    TColor colour;
    // Expected error-box message, or "" for none.
    const char* errorBox;
};
void PrintTo(const HtmlCase& row, std::ostream* os) { *os << row.name << " '" << row.text << "'"; }

// Six hex digits, with or without '#', are taken and shown in upper case with a '#'. Text of the
// wrong length or with non-hex characters gives black. A blank within the code raises an error box
// and leaves the text and colour as they were.
const HtmlCase kHtmlCodes[] = {
    {"six_digits_get_a_hash", "ff8000", "#FF8000", RGB(255, 128, 0), ""},
    {"with_hash", "#ff8000", "#FF8000", RGB(255, 128, 0), ""},
    {"upper_case", "#3C9F4E", "#3C9F4E", RGB(0x3C, 0x9F, 0x4E), ""},
    {"five_digits_is_black", "#FF800", "#000000", 0, ""},
    {"letters_is_black", "xyz", "#000000", 0, ""},
    {"six_non_hex_is_black", "zzzzzz", "#000000", 0, ""},
    {"empty_is_black", "", "#000000", 0, ""},
    {"blank_at_the_end", "#12345 ", "#12345 ", RGB(128, 128, 128), "'$5 3412' is not a valid integer value."},
    {"blank_at_the_start", "# 12345", "# 12345", RGB(128, 128, 128),
     "'$4523 1' is not a valid integer value."},
};

class HtmlField : public MainWindow, public ::testing::WithParamInterface<HtmlCase> {};
// No row beeps. The HTML field either takes a colour, falls back to black, or reports through a
// box.
TEST_P(HtmlField, TakesTheCodeOrBlackWithoutABeep) {
    const HtmlCase& row = GetParam();
    Leave(Form().dfHTML, row.text);
    EXPECT_EQ(Form().dfHTML->text().toStdString(), row.shown);
    EXPECT_EQ(Form().CurrentColor(), row.colour);
    EXPECT_EQ(FPlatform.Beeps, 0);
    if (*row.errorBox)
        EXPECT_EQ(FPlatform.ErrorBoxes, (std::vector<TErrorBox>{{"Tintwell", row.errorBox}}));
    else
        EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}
INSTANTIATE_TEST_SUITE_P(, HtmlField, ::testing::ValuesIn(kHtmlCodes),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- keyboard focus

TEST_F(MainWindow, TabVisitsEveryFieldInOrderAndChangesNothing) {
    // A non-gray start makes any rewrite of a readout or of the colour on Tab visible in the
    // comparisons below.
    Leave(Form().dfHTML, "#3C9F4E");
    const auto before = FieldTexts();
    Activate();
    // Starting from Button1 with TabFocusReason gives a known first entry in the focus chain.
    Form().Button1->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited{QApplication::focusWidget()->objectName().toStdString()};
    // Fourteen Tabs cover the twelve fields and the combo box, and the last one wraps back to
    // Button1. Read-only readouts are included, and the status strip and picker button are not.
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Button1", "dfR", "dfG", "dfB", "dfHTML", "dfRi", "dfGi",
                                                 "dfBi", "dfHTMLi", "dfRc", "dfGc", "dfBc", "dfHTMLc",
                                                 "cmbCorrection", "Button1"}));
    // Each channel field passed through runs its exit rule. Accepted texts must come out unchanged
    // and raise nothing.
    EXPECT_EQ(FieldTexts(), before);
    EXPECT_EQ(Form().CurrentColor(), RGB(0x3C, 0x9F, 0x4E));
    EXPECT_EQ(FPlatform.Beeps, 0);
    EXPECT_TRUE(FPlatform.ErrorBoxes.empty());
}

TEST_F(MainWindow, RealFocusExitRunsTheRuleEvenWhenUnchanged) {
    Activate();
    Form().dfR->setFocus(Qt::TabFocusReason);
    // Set directly rather than typed, so the field has no edit of its own to react to. The exit
    // rule must still rewrite "007" to "7".
    Form().dfR->setText("007");
    QTest::keyClick(Form().dfR, Qt::Key_Tab);
    EXPECT_EQ(Form().dfR->text(), "7");
    EXPECT_EQ(QApplication::focusWidget(), Form().dfG);
    // Text the user did not type counts too (Qt's editingFinished would skip this field).
    Form().dfG->setText("020");
    // Leaving backwards with Backtab counts as an exit too, rewriting "020" to "20" and giving the
    // colour (7, 20, 128).
    QTest::keyClick(Form().dfG, Qt::Key_Backtab);
    EXPECT_EQ(Form().dfG->text(), "20");
    EXPECT_EQ(Form().CurrentColor(), RGB(7, 20, 128));
}

TEST_F(MainWindow, LosingTheFocusToAnotherWindowIsNoExit) {
    // "999" would be refused with a beep if either focus-out below counted as leaving the field.
    Form().dfR->setText("999");
    QFocusEvent toBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(Form().dfR, &toBox);
    // A popup taking the focus is no exit either, so the text stays as typed and no beep is
    // recorded.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(Form().dfR, &toMenu);
    EXPECT_EQ(FPlatform.Beeps, 0);
    EXPECT_EQ(Form().dfR->text(), "999");
}

TEST_F(MainWindow, ReadOnlyFieldsTakeTheFocusButNotTyping) {
    Activate();
    // Samples read-only fields from the inverse and corrected columns, including both HTML
    // readouts.
    for (TEdit* field : {Form().dfRi, Form().dfHTMLi, Form().dfBc, Form().dfHTMLc}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // They take the focus, which keeps them in the Tab order. Typed keys must leave their text
        // as it was.
        field->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), field);
        const QString before = field->text();
        QTest::keyClicks(field, "12");
        EXPECT_EQ(field->text(), before);
    }
}

// ---- accessibility

struct AccessibleCase {
    // Object name of the widget.
    const char* name;
    // Name a screen reader must get: the row word plus the column word for fields, or the caption
    // for swatches and buttons.
    const char* accessibleName;
};
const AccessibleCase kAccessible[] = {
    {"dfR", "Red original"},
    {"dfG", "Green original"},
    {"dfB", "Blue original"},
    {"dfHTML", "HTML original"},
    {"dfRi", "Red inverse"},
    {"dfGi", "Green inverse"},
    {"dfBi", "Blue inverse"},
    {"dfHTMLi", "HTML inverse"},
    {"dfRc", "Red corrected"},
    {"dfGc", "Green corrected"},
    {"dfBc", "Blue corrected"},
    {"dfHTMLc", "HTML corrected"},
    {"shpAvg", "original average"},
    {"shpAvgInv", "inverse"},
    {"shpAvgInvCorrected", "corrected"},
    {"shpScheme1", "Palette 1"},
    {"shpScheme2", "Palette 2"},
    {"shpScheme3", "Palette 3"},
    {"shpScheme4", "Palette 4"},
    {"shpScheme5", "Palette 5"},
    {"Button1", "Open Image"},
    {"pbColorPicker", "Pick a color from screen"},
};
void PrintTo(const AccessibleCase& row, std::ostream* os) { *os << row.name; }
class AccessibleName : public MainWindow, public ::testing::WithParamInterface<AccessibleCase> {};
TEST_P(AccessibleName, IsItsRowAndColumnWords) {
    // A missing widget has already been recorded with its name by Named, and the assert stops this
    // case there.
    QWidget* widget = Named(GetParam().name);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), GetParam().accessibleName);
}

// The preview is a picture area for screen readers, not a frame's border.
TEST_F(MainWindow, PreviewIsAClientArea) {
    // The preview must report the Client role and a fixed name, whatever the picture shows.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Form().Image1);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Client);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Image preview");
}
INSTANTIATE_TEST_SUITE_P(, AccessibleName, ::testing::ValuesIn(kAccessible),
                         [](const auto& row) { return std::string(row.param.name); });

// On Linux Qt names a combo box by its current item and tells its purpose through the label
// relation, which screen readers announce with it.
TEST_F(MainWindow, CorrectionSelectorIsLabelledGrayCorrection) {
    // The widget's own accessible name is the label text, while the interface's Value below
    // reports the current item.
    EXPECT_EQ(Form().cmbCorrection->accessibleName(), "Gray correction");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Form().cmbCorrection);
    ASSERT_NE(accessible, nullptr);
    // Exactly one label relation is expected, and it must point at the "Gray correction" text.
    const auto labels = accessible->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Gray correction");
    EXPECT_EQ(accessible->text(QAccessible::Value), "Maximized");
}

TEST_F(MainWindow, SwatchDescriptionsFollowTheColours) {
    // Red sets non-gray fills, so every description must differ from the first-show values and
    // follow the new colours.
    Leave(Form().dfHTML, "#FF0000");
    const auto description = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description).toStdString();
    };
    EXPECT_EQ(description(Form().shpAvg), "#FF0000");
    // The inverse swatch of red is white, matching the swatch-click table.
    EXPECT_EQ(description(Form().shpAvgInv), "#FFFFFF");
    for (TShape* swatch :
         {Form().shpScheme1, Form().shpScheme2, Form().shpScheme3, Form().shpScheme4, Form().shpScheme5})
        EXPECT_EQ(description(swatch), ColorToHTML(swatch->BrushColor()));
}

// ---- the picker's side

TEST_F(MainWindow, PickerButtonShowsThePicker) {
    // Counts how often the picker is shown and stopped. Attached after the first show, so it
    // starts with no calls.
    TRecordingPicker picker;
    Form().SetColorPicker(&picker);
    QTest::mouseClick(Form().pbColorPicker, Qt::LeftButton);
    EXPECT_EQ(picker.Shows, 1);
    // Showing the picker must not stop a capture.
    EXPECT_EQ(picker.Stops, 0) << "opening starts nothing";
    // The button takes no focus, so it stays out of the Tab order, and it draws a 13 x 13 icon
    // inside its 17 x 17 face.
    EXPECT_EQ(Form().pbColorPicker->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Form().pbColorPicker->iconSize(), QSize(13, 13));
    EXPECT_FALSE(Form().pbColorPicker->icon().isNull());
}

TEST_F(MainWindow, EveryShowRegistersTheThreeCallbacksInOrderBeforeTheColour) {
    TRecordingPicker picker;
    Form().SetColorPicker(&picker);
    // The picker was attached after the fixture's show. Only the hide and show here register its
    // callbacks: colour change, capture start and capture stop, in that order.
    Form().hide();
    Form().show();
    EXPECT_EQ(picker.Calls, (std::vector<std::string>{"color", "start", "stop"}));
    Form().hide();
    Form().show();
    // A second show registers all three callbacks again, so the record holds six calls.
    EXPECT_EQ(picker.Calls.size(), 6u);
    picker.Color = RGB(0x12, 0x34, 0x56);
    // Invoking the stored colour callback makes the picker's colour current and rewrites the HTML
    // field from it.
    picker.OnColorChange();
    EXPECT_EQ(Form().CurrentColor(), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(Form().dfHTML->text(), "#123456");
    picker.OnCaptureStart();
    picker.OnCaptureStop();
    EXPECT_EQ(Form().CurrentColor(), RGB(0x12, 0x34, 0x56)) << "start and stop change nothing";
}

struct PreviewClickCase {
    const char* name;
    // Whether the recording picker reports a capture in progress.
    bool capturing;
    // Button clicked on the preview.
    Qt::MouseButton button;
    // Expected number of stop requests: 1 only for a left click while capturing.
    int stops;
};

const PreviewClickCase kPreviewClicks[] = {
    {"left_while_capturing_stops", true, Qt::LeftButton, 1},
    {"left_while_idle", false, Qt::LeftButton, 0},
    {"right_while_capturing", true, Qt::RightButton, 0},
    {"middle_while_capturing", true, Qt::MiddleButton, 0},
};

class MainWindowPreviewClick : public MainWindow, public ::testing::WithParamInterface<PreviewClickCase> {};

TEST_P(MainWindowPreviewClick, StopsThePickerOnlyForTheLeftButtonWhileCapturing) {
    TRecordingPicker picker;
    // Set before attaching, so the window sees the picker's capture state from the start.
    picker.Capturing = GetParam().capturing;
    Form().SetColorPicker(&picker);
    const TColor before = Form().CurrentColor();
    // Clicks well inside the preview at (100, 100). In no row may the click change the current
    // colour.
    QTest::mouseClick(Form().Image1, GetParam().button, {}, QPoint(100, 100));
    EXPECT_EQ(picker.Stops, GetParam().stops);
    EXPECT_EQ(Form().CurrentColor(), before);
}

INSTANTIATE_TEST_SUITE_P(, MainWindowPreviewClick, ::testing::ValuesIn(kPreviewClicks),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tintwell::test
