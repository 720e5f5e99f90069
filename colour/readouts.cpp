// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/readouts.h"

#include "core/conversions.h"

namespace tintwell {
namespace {

// The channels are shown in decimal with IntToStr, next to the colour's HTML code.
TColorReadout ReadoutOf(TColor color) {
    return {color, IntToStr(GetRValue(color)), IntToStr(GetGValue(color)), IntToStr(GetBValue(color)),
            ColorToHTML(color)};
}

} // namespace

// Each readout comes from its own conversion of the same colour. The palette cells take their
// labels from the very schemes they fill, so labels and swatches agree.
TColorReadouts ComputeReadouts(TColor color, TGrayCorrectionMode mode) {
    TColorReadouts readouts;
    readouts.Current = ReadoutOf(color);
    readouts.Inverse = ReadoutOf(InvertColor(color));
    readouts.Corrected = ReadoutOf(CorrectedInverse(color, mode));

    readouts.Scheme = BuildPalette(color);
    const std::array<TColor, 5> schemes = readouts.Scheme.Schemes();
    for (std::size_t i = 0; i < schemes.size(); ++i)
        readouts.Palette[i] = {schemes[i], ColorToHTML(schemes[i]), ColorToRGBText(schemes[i])};
    return readouts;
}

} // namespace tintwell
