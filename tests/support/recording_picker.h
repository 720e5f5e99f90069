// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "ui/common/color_picker.h"

namespace tintwell::test {

// A screen picker that records what the main window asks of it; a test plays the picker's part by
// setting Color and calling the callbacks the window registered.
class TRecordingPicker : public IColorPicker {
public:
    TColor GetColor() const override { return Color; }
    bool IsCapturing() const override { return Capturing; }
    void StopCapture() override { ++Stops; }
    void SetOnColorChange(TNotify callback) override {
        Calls.push_back("color");
        OnColorChange = std::move(callback);
    }
    void SetOnCaptureStart(TNotify callback) override {
        Calls.push_back("start");
        OnCaptureStart = std::move(callback);
    }
    void SetOnCaptureStop(TNotify callback) override {
        Calls.push_back("stop");
        OnCaptureStop = std::move(callback);
    }
    void ShowPicker() override { ++Shows; }

    TColor Color = RGB(1, 2, 3);
    bool Capturing = false;
    int Stops = 0;
    int Shows = 0;
    std::vector<std::string> Calls;
    TNotify OnColorChange;
    TNotify OnCaptureStart;
    TNotify OnCaptureStop;
};

} // namespace tintwell::test
