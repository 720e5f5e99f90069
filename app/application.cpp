// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "ui/common/design_font.h"
#include "ui/common/error_box.h"

namespace tintwell {

// setFont makes the design face the default for every widget made afterwards, so it is set before
// any window exists.
TApplication::TApplication(int& argc, char** argv, TPlatformServices& platform)
    : QApplication(argc, argv), FPlatform(platform) {
    setFont(DesignFont());
}

// An exception thrown while Qt delivers the event goes to the error box; returning false tells Qt
// the event was not handled, and the loop keeps running.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(FPlatform, std::current_exception());
        return false;
    }
}

} // namespace tintwell
