// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/analysis.h"

#include "stats/average_colour.h"

namespace tintwell {

// AssignTo may share the graphic's decoded pixels. SetPixelFormat converts them only when they are
// not already Format_BGR888.
TBitmap AnalysisBitmap(TGraphic& graphic) {
    TBitmap bitmap;
    graphic.AssignTo(bitmap);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    return bitmap;
}

TColor PictureAverageColor(TGraphic& graphic) { return BitmapAverageColor(AnalysisBitmap(graphic).View()); }

} // namespace tintwell
