// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/design_font.h"

namespace tintwell {

QFont DesignFont() {
    QFont font("Liberation Sans");
    // Pixels, not points, so widths do not follow the screen's DPI.
    font.setPixelSize(11);
    return font;
}

} // namespace tintwell
