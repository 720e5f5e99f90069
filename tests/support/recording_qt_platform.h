// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/qt_platform_services.h"

namespace tintwell::test {

// The platform over the real settings file, for tests of what the window keeps there, with the
// error box recorded instead of shown.
class TRecordingQtPlatform : public TQtPlatformServices {
public:
    using TQtPlatformServices::TQtPlatformServices;
    void ShowErrorBox(const std::string& caption, const std::string& text) override {
        ErrorBoxes.emplace_back(caption, text);
    }
    std::vector<std::pair<std::string, std::string>> ErrorBoxes;
};

// Where the window's store keeps its file below a settings folder, and the line of Tintwell's own key.
constexpr const char* kStoreFile = "tintwell/settings.conf";
constexpr const char* kOwnKey = "[Software\\zorVIK\\Quelm\\Tintwell]\n";

} // namespace tintwell::test
