// SPDX-License-Identifier: GPL-3.0-or-later
// The fake stands in for the platform in every widget test, so its own behaviour must hold.
#include <gtest/gtest.h>

#include "support/fake_platform_services.h"

namespace tintwell {
namespace {

using test::TFakePlatformServices;

// The grab rectangle starts one column left of the 4x4 screen and reaches one row below it, so the
// result keeps the requested 3x3 size. Cells outside the screen come back black, and only the
// overlap carries the fill colour.
TEST(FakePlatformServices, ScreenGrabsAreUnclippedWithBlackOutside) {
    TFakePlatformServices platform;
    QImage grab;
    // With Screen still null the fake has nothing to copy from, so the grab reports failure
    // instead of producing an image.
    EXPECT_FALSE(platform.GrabScreen(QRect(0, 0, 3, 3), grab)) << "no screen, no capture";
    platform.Screen = QImage(4, 4, QImage::Format_RGB32);
    platform.Screen.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(platform.GrabScreen(QRect(-1, 2, 3, 3), grab));
    ASSERT_EQ(grab.size(), QSize(3, 3));
    EXPECT_EQ(grab.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(grab.pixel(1, 0), qRgb(10, 20, 30));
    // Grab row 2 maps to screen row 4, one past the bottom of the 4x4 image, so it is black like
    // column 0.
    EXPECT_EQ(grab.pixel(1, 2), qRgb(0, 0, 0));
}

TEST(FakePlatformServices, RegistryKeepsTypedValues) {
    TFakePlatformServices platform;
    // A read-only open of a key that was never written gives null rather than an empty key.
    EXPECT_EQ(platform.OpenRegistryKey("A\\B", TRegistryAccess::Read), nullptr);
    {
        // The key object is dropped at the end of this scope before the reopen below, so the
        // values must outlive it inside the fake itself.
        const auto key = platform.OpenRegistryKey("A\\B", TRegistryAccess::WriteCreate);
        key->WriteText("Name", "x");
        key->WriteInteger("Left", -5);
        key->WriteBinary("State", {1, 2});
    }
    const auto key = platform.OpenRegistryKey("A\\B", TRegistryAccess::Read);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadText("Name"), "x");
    EXPECT_EQ(key->ReadInteger("Left"), -5);
    EXPECT_EQ(key->ReadBinary("State"), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(key->ValueType("Left"), TRegistryValueType::Integer);
    EXPECT_EQ(key->ValueType("Missing"), TRegistryValueType::None);
    // A text value read as an integer throws EPlatformError rather than being converted.
    EXPECT_THROW(key->ReadInteger("Name"), EPlatformError);
}

TEST(FakePlatformServices, TimersTickOnlyWhenFiredAndEnabled) {
    TFakePlatformServices platform;
    int ticks = 0;
    // Timers lists the timers the fake created, so the test can fire one without waiting on the
    // clock; a new timer starts disabled and ignores Fire until enabled.
    const auto timer = platform.CreateMessageTimer(std::chrono::milliseconds(100), [&] { ++ticks; });
    platform.Timers.front()->Fire();
    EXPECT_EQ(ticks, 0);
    timer->SetEnabled(true);
    platform.Timers.front()->Fire();
    EXPECT_EQ(ticks, 1);
}

TEST(FakePlatformServices, RecordsWhatWidgetsAsk) {
    TFakePlatformServices platform;
    // These calls only record what was asked: a beep count, the caption and text of each error
    // box, and the filter rows given to the dialog, which answers with ChosenFile.
    platform.Beep();
    platform.ShowErrorBox("Tintwell", "Bitmap image is not valid.");
    platform.ChosenFile = "/tmp/a.jpg";
    EXPECT_EQ(platform.OpenPictureDialog(nullptr, {{"All (*.jpg)", "*.jpg"}}, {}), "/tmp/a.jpg");
    EXPECT_EQ(platform.Beeps, 1);
    ASSERT_EQ(platform.ErrorBoxes.size(), 1u);
    EXPECT_EQ(platform.ErrorBoxes.front().second, "Bitmap image is not valid.");
    EXPECT_EQ(platform.LastFilter.front().Masks, "*.jpg");
}

} // namespace
} // namespace tintwell
