// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/display_info.h"

#include <utility>

namespace tintwell {
namespace {

TDisplayInfo gDisplayInfo;

} // namespace

const TDisplayInfo& DisplayInfo() noexcept { return gDisplayInfo; }

// std::exchange stores the new values and returns the old ones, so a caller can put the previous
// ones back.
TDisplayInfo SetDisplayInfo(const TDisplayInfo& info) noexcept { return std::exchange(gDisplayInfo, info); }

} // namespace tintwell
