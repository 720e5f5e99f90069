// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/graphic.h"

#include "core/exception.h"
#include "core/resource_text.h"

namespace tintwell {

std::string CannotAssignMessage(std::string_view sourceClass, std::string_view targetClass) {
    return FormatText(ResString("Cannot assign a %s to a %s"), {sourceClass, targetClass});
}

// ClassName is virtual, so the message names the real class of the picture, for example "Cannot
// assign a TIcon to a TBitmap".
void TGraphic::AssignTo(TBitmap&) { throw EConvertError(CannotAssignMessage(ClassName(), "TBitmap")); }

} // namespace tintwell
