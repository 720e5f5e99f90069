// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tcolor.h"

namespace tintwell {

// "#RRGGBB" with hexadecimal digits in either case, nothing before or after; nullopt otherwise.
// Unlike HTMLToColor, a rejection is told apart from black.
std::optional<TColor> ParseHexColor(std::string_view code) noexcept;

// The colours that became current, newest first, without repeats.
class TRecentColors {
public:
    static constexpr std::size_t kLimit = 50;

    // Moves the colour to the front, adding it when it is new and dropping the oldest beyond the
    // limit. False when it was at the front already (nothing changed).
    bool Add(TColor color);
    void Clear() noexcept { FColors.clear(); }
    const std::vector<TColor>& Colors() const noexcept { return FColors; }

    // The stored form: the codes "#RRGGBB" joined by commas, newest first; "" when empty.
    std::string StoredText() const;
    // Read from the stored form. A damaged text keeps what it can: every item that is a code
    // (blanks around it ignored) in its order, a repeat after the first dropped, at most kLimit;
    // everything else is dropped.
    static TRecentColors FromStoredText(std::string_view text);

private:
    std::vector<TColor> FColors;
};

// The current colour's undo and redo: the colours it has been, up to kSteps steps back, in memory.
class TColorUndo {
public:
    static constexpr std::size_t kSteps = 100;

    explicit TColorUndo(TColor current) : FStates{current} {}

    // A colour that became current: the steps ahead (after undos) are dropped, as editors do, and
    // the oldest beyond kSteps. The current colour again is no step.
    void Push(TColor color);
    // The colour one step back or ahead, which is then current; nullopt when there is none.
    std::optional<TColor> Undo();
    std::optional<TColor> Redo();
    bool CanUndo() const noexcept { return FAt > 0; }
    bool CanRedo() const noexcept { return FAt + 1 < FStates.size(); }
    TColor Current() const noexcept { return FStates[FAt]; }

private:
    std::vector<TColor> FStates;
    std::size_t FAt = 0;
};

} // namespace tintwell
