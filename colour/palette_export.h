// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour.h"

namespace tintwell {

// The file types colours are exported to. Each writer is here, without Qt, so that the window and
// the command line write the same bytes.
enum class TExportType { Gpl, Css, Json, Txt, Ase };

struct TExportTypeInfo {
    TExportType Type;
    std::string_view Name;        // what `tintwell-cli export --as` takes: "gpl"
    std::string_view Extension;   // with its dot: ".gpl"
    std::string_view Description; // the save dialog's filter text, marked for translation
    bool Binary;                  // no text a terminal should show
};

// Every type, in the save dialog's order: GPL, CSS, JSON, TXT, ASE.
std::span<const TExportTypeInfo> ExportTypes() noexcept;
const TExportTypeInfo& ExportTypeInfo(TExportType type) noexcept;
// By name ("css"), exact; null when there is none.
const TExportTypeInfo* FindExportType(std::string_view name) noexcept;
// By a file name's extension, compared without regard to ASCII case; nullopt when it names no type.
std::optional<TExportType> ExportTypeOfFileName(std::string_view fileName);

// The gray-correction mode as the main window's selector shows it: "Maximized", "Average", "Partial".
std::string_view GrayCorrectionModeCaption(TGrayCorrectionMode mode) noexcept;

// What an export holds: a colour's derived set and the recent colours, newest first.
struct TExportColours {
    TColor Original = 0;
    TColor Inverse = 0;
    TColor Corrected = 0;
    TGrayCorrectionMode Mode = TGrayCorrectionMode::gcMaximized;
    std::array<TColor, 5> Palette{};
    std::vector<TColor> Recent;
};

// The derived set of a colour in a mode, as the main window shows it, with those recent colours.
TExportColours ExportColoursOf(TColor original, TGrayCorrectionMode mode, std::vector<TColor> recent = {});

// One exported colour with its name, in the order every type writes them: "original", "inverse",
// "corrected (Maximized)", "palette 1" ... "palette 5", "recent 1" ... "recent N".
struct TNamedExportColour {
    std::string Name;
    TColor Color;
};
std::vector<TNamedExportColour> NamedExportColours(const TExportColours& colours);

// The whole file's bytes. Text types end every line with "\n". ASE is big-endian throughout: the
// "ASEF" signature, version 1.0, the block count, then one global RGB colour entry per colour with
// its name in UTF-16 and no group blocks.
std::string ExportFileBytes(const TExportColours& colours, TExportType type);

} // namespace tintwell
