// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colour/formats.h"

namespace tintwell {

class TPlatformServices;
class TTerminationSignals;

// `tintwell --pick`: one colour from the screen for a script or a desktop shortcut. Needs the
// application object and the modules start-up makes before its windows (the settings store above
// all, for the picker's placement and its pick area). Makes only the picker window, never the main
// window, and starts capturing at once.
//
// On X11 it grabs the pointer (crosshair) and the keyboard, trying again for a short while when
// another program holds either: a left click anywhere picks the pixel under it, or the median of
// the picker's area around it; Return or Enter pick under the pointer; the nudge keys and the
// preview's wheel work as in the window. The colour is printed in format with a newline on
// standard output: exit code 0. Esc, a right click or a close of the window by the window manager
// print nothing: exit code 1. Through the desktop portal, the portal is asked at once; its colour
// is printed (0) or its cancel ends with 1. Where nothing can pick, or the grab or the portal
// fails, the reason goes to standard error: exit code 1. A termination signal cancels as Esc does.
// The grabs are given back on every way out.
int RunOneShotPick(TPlatformServices& platform, const TColorFormat& format,
                   TTerminationSignals& terminationSignals);

} // namespace tintwell
