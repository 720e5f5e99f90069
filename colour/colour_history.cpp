// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/colour_history.h"

#include <algorithm>

#include "colour/colour.h"
#include "core/conversions.h"

namespace tintwell {

std::optional<TColor> ParseHexColor(std::string_view code) noexcept {
    // Only length and the leading '#' are checked here; the six digits are checked pair by pair
    // below.
    if (code.size() != 7 || code.front() != '#')
        return std::nullopt;
    int channels[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        // A negative result is treated as a non-hexadecimal character, and it rejects the whole
        // code.
        const int high = HexDigitValue(code[1 + 2 * i]);
        const int low = HexDigitValue(code[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "#1A2B3C" gives channels 26, 43 and 60.
        channels[i] = high * 16 + low;
    }
    return RGB(channels[0], channels[1], channels[2]);
}

bool TRecentColors::Add(TColor color) {
    if (!FColors.empty() && FColors.front() == color)
        return false;
    const auto found = std::find(FColors.begin(), FColors.end(), color);
    // Removing the earlier copy keeps the list free of repeats before the colour goes to the
    // front.
    if (found != FColors.end())
        FColors.erase(found);
    FColors.insert(FColors.begin(), color);
    // The oldest colours sit at the back, so resizing drops them.
    if (FColors.size() > kLimit)
        FColors.resize(kLimit);
    return true;
}

std::string TRecentColors::StoredText() const {
    std::string text;
    for (const TColor color : FColors) {
        if (!text.empty())
            text += ',';
        text += ColorToHTML(color);
    }
    return text;
}

TRecentColors TRecentColors::FromStoredText(std::string_view text) {
    TRecentColors recent;
    // Reading stops once kLimit colours are kept; the rest of the text is ignored.
    while (!text.empty() && recent.FColors.size() < kLimit) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        const std::optional<TColor> color = ParseHexColor(item);
        // A repeat keeps its first, newest, position.
        if (color && std::find(recent.FColors.begin(), recent.FColors.end(), *color) == recent.FColors.end())
            recent.FColors.push_back(*color);
    }
    return recent;
}

void TColorUndo::Push(TColor color) {
    if (color == Current())
        return;
    // Cutting to FAt + 1 drops the redo states ahead of the current one before the new state is
    // appended.
    FStates.resize(FAt + 1);
    FStates.push_back(color);
    // kSteps + 1 states hold the current colour plus 100 back. Once over that, the oldest goes and
    // FAt is recomputed below as kSteps.
    if (FStates.size() > kSteps + 1)
        FStates.erase(FStates.begin());
    FAt = FStates.size() - 1;
}

std::optional<TColor> TColorUndo::Undo() {
    if (!CanUndo())
        return std::nullopt;
    // Pre-decrement moves to the earlier state and returns it, and that state becomes Current.
    return FStates[--FAt];
}

std::optional<TColor> TColorUndo::Redo() {
    if (!CanRedo())
        return std::nullopt;
    return FStates[++FAt];
}

} // namespace tintwell
