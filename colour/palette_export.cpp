// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/palette_export.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "colour/readouts.h"
#include "core/conversions.h"
#include "core/file_name.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

// The order here is the order ExportTypes hands out. ExportTypeInfo falls back to the first entry,
// GPL. Only the ASE entry is marked Binary.
constexpr std::array<TExportTypeInfo, 5> kExportTypes = {{
    {TExportType::Gpl, "gpl", ".gpl", N_("GIMP palette"), false},
    {TExportType::Css, "css", ".css", N_("CSS custom properties"), false},
    {TExportType::Json, "json", ".json", N_("JSON"), false},
    {TExportType::Txt, "txt", ".txt", N_("Plain text"), false},
    {TExportType::Ase, "ase", ".ase", N_("Adobe Swatch Exchange"), true},
}};

// CSS gets the HTML code with its letters lowered byte by byte, for example "#CC00FF" becomes
// "#cc00ff".
std::string LowerHex(TColor color) { return LowerCaseAscii(ColorToHTML(color)); }

// "%3d" right-aligns a value in three columns: 5 becomes "  5" and 204 stays "204". The eight-byte
// buffer holds any channel level of 0..255 with its terminator.
std::string Padded3(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", value);
    return text;
}

// After the four header lines, each row holds three padded channels, a tab and the export name. A
// colour with levels 204, 0 and 5 named "palette 1" gives "204   0   5\tpalette 1".
std::string GplBytes(const TExportColours& colours) {
    std::string file = "GIMP Palette\nName: Tintwell " + ColorToHTML(colours.Original) + "\nColumns: 8\n#\n";
    for (const TNamedExportColour& entry : NamedExportColours(colours)) {
        // The channels are read from ColorToRGB's result, not from the stored TColor.
        const TColor rgb = ColorToRGB(entry.Color);
        file += Padded3(GetRValue(rgb)) + ' ' + Padded3(GetGValue(rgb)) + ' ' + Padded3(GetBValue(rgb)) +
                '\t' + entry.Name + '\n';
    }
    return file;
}

// The custom property names are the export names made into identifiers: "palette 1" is
// --palette-1, and the corrected colour drops its mode (a property name holds no parentheses).
std::string CssBytes(const TExportColours& colours) {
    std::string file = ":root {\n";
    // The lambda appends to file by reference, so the properties come out in call order.
    const auto property = [&file](std::string_view name, TColor color) {
        file.append("  --").append(name).append(": ").append(LowerHex(color)).append(";\n");
    };
    property("original", colours.Original);
    property("inverse", colours.Inverse);
    property("corrected", colours.Corrected);
    // Indexes 0..4 become palette-1..palette-5; the recent colours below are numbered the same
    // way.
    for (std::size_t i = 0; i < colours.Palette.size(); ++i)
        property("palette-" + IntToStr(static_cast<long long>(i + 1)), colours.Palette[i]);
    for (std::size_t i = 0; i < colours.Recent.size(); ++i)
        property("recent-" + IntToStr(static_cast<long long>(i + 1)), colours.Recent[i]);
    return file + "}\n";
}

// Pretty-printed with two spaces, one array item a line, an empty array as [].
std::string JsonBytes(const TExportColours& colours) {
    const auto quoted = [](TColor color) {
        std::string text(1, '"');
        return text.append(ColorToHTML(color)).append(1, '"');
    };
    // Each item sits on its own line with four spaces of indent. Every item but the last carries a
    // comma. The closing bracket gets two spaces to line up with its key. Two items give "[\n
    // \"#A\",\n    \"#B\"\n  ]".
    const auto array = [&quoted](std::span<const TColor> items) {
        if (items.empty())
            return std::string("[]");
        std::string text = "[\n";
        for (std::size_t i = 0; i < items.size(); ++i)
            text += "    " + quoted(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
        return text + "  ]";
    };
    std::string file = "{\n";
    file += "  \"original\": " + quoted(colours.Original) + ",\n";
    file += "  \"inverse\": " + quoted(colours.Inverse) + ",\n";
    // The corrected colour is a nested object pairing the mode's caption with the colour, so a
    // reader knows which correction made it.
    file += "  \"corrected\": {\n    \"mode\": \"" + std::string(GrayCorrectionModeCaption(colours.Mode)) +
            "\",\n    \"color\": " + quoted(colours.Corrected) + "\n  },\n";
    file += "  \"palette\": " + array(colours.Palette) + ",\n";
    // "recent" is the last key, so it gets no trailing comma.
    file += "  \"recent\": " + array(colours.Recent) + "\n";
    return file + "}\n";
}

// Each line is the HTML code, a tab and the name, in NamedExportColours order. There is no header.
std::string TxtBytes(const TExportColours& colours) {
    std::string file;
    for (const TNamedExportColour& entry : NamedExportColours(colours))
        file += ColorToHTML(entry.Color) + '\t' + entry.Name + '\n';
    return file;
}

// The high byte comes first (big-endian): 0x1234 is written as 0x12 and then 0x34.
void PutU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

// The high half comes first, which keeps the whole value big-endian.
void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
    PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
}

// The float's bit pattern is written unchanged as a big-endian 32-bit word.
void PutF32(std::string& out, float value) { PutU32(out, std::bit_cast<std::uint32_t>(value)); }

// The names are ours and ASCII, so each byte is one UTF-16 code unit.
std::string AseBytes(const TExportColours& colours) {
    // The list is built once so that the block count and the blocks written below agree.
    const std::vector<TNamedExportColour> entries = NamedExportColours(colours);
    std::string file = "ASEF";
    // The version is written as major 1, then minor 0.
    PutU16(file, 1);
    PutU16(file, 0);
    // The block count equals the number of entries, because each colour is one block and no group
    // blocks are written.
    PutU32(file, static_cast<std::uint32_t>(entries.size()));
    for (const TNamedExportColour& entry : entries) {
        // The unit count includes the terminating zero unit, so "original" (8 bytes) gives 9.
        const auto units = static_cast<std::uint16_t>(entry.Name.size() + 1);
        PutU16(file, 0x0001); // colour entry
        // What follows the block's head: the name's length and units, the model, three channels
        // and the colour type.
        PutU32(file, 2u + 2u * units + 4u + 3u * 4u + 2u);
        PutU16(file, units);
        for (const char c : entry.Name)
            PutU16(file, static_cast<unsigned char>(c));
        // This is the terminating zero unit counted in units.
        PutU16(file, 0);
        // The colour model tag is four bytes, with a trailing space.
        file += "RGB ";
        const TColor rgb = ColorToRGB(entry.Color);
        for (const int level : {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)})
            PutF32(file, static_cast<float>(level) / 255.0f);
        PutU16(file, 0); // global
    }
    return file;
}

} // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const TExportTypeInfo> ExportTypes() noexcept { return kExportTypes; }

// Each enum value has an entry, so the fallback to GPL is reached only for a value outside the
// enum.
const TExportTypeInfo& ExportTypeInfo(TExportType type) noexcept {
    for (const TExportTypeInfo& info : kExportTypes)
        if (info.Type == type)
            return info;
    return kExportTypes.front();
}

// The match is exact and case-sensitive: "CSS" finds nothing. The pointer points into the static
// array.
const TExportTypeInfo* FindExportType(std::string_view name) noexcept {
    for (const TExportTypeInfo& info : kExportTypes)
        if (info.Name == name)
            return &info;
    return nullptr;
}

// ExtractFileExt returns the extension without its dot, so each Extension drops its dot before the
// case-blind compare. "Swatches.JSON" gives Json. A name without an extension yields "", which
// matches no entry.
std::optional<TExportType> ExportTypeOfFileName(std::string_view fileName) {
    const std::string extension = ExtractFileExt(std::string(fileName));
    for (const TExportTypeInfo& info : kExportTypes)
        if (SameTextAscii(extension, info.Extension.substr(1)))
            return info.Type;
    return std::nullopt;
}

// GrayCorrectionModeCaption has no default case, so gcMaximized and any value outside the enum
// both yield "Maximized".
std::string_view GrayCorrectionModeCaption(TGrayCorrectionMode mode) noexcept {
    switch (mode) {
    case TGrayCorrectionMode::gcAverage: return "Average";
    case TGrayCorrectionMode::gcPartial: return "Partial";
    case TGrayCorrectionMode::gcMaximized: break;
    }
    return "Maximized";
}

// The recent colours are taken by value and moved into the result, so a caller passing an rvalue
// avoids a copy.
TExportColours ExportColoursOf(TColor original, TGrayCorrectionMode mode, std::vector<TColor> recent) {
    const TColorReadouts readouts = ComputeReadouts(original, mode);
    TExportColours colours;
    // Current.Color is the colour ComputeReadouts was given, stored unchanged.
    colours.Original = readouts.Current.Color;
    colours.Inverse = readouts.Inverse.Color;
    colours.Corrected = readouts.Corrected.Color;
    colours.Mode = mode;
    // Palette slots 1..5 are Scheme1..Scheme5 in that order.
    for (std::size_t i = 0; i < colours.Palette.size(); ++i)
        colours.Palette[i] = readouts.Palette[i].Color;
    colours.Recent = std::move(recent);
    return colours;
}

// There are always eight fixed entries, then one per recent colour. Every text writer and the ASE
// writer use this order and these names.
std::vector<TNamedExportColour> NamedExportColours(const TExportColours& colours) {
    std::vector<TNamedExportColour> named;
    named.push_back({"original", colours.Original});
    named.push_back({"inverse", colours.Inverse});
    // The name carries the mode, for example "corrected (Average)".
    named.push_back(
        {"corrected (" + std::string(GrayCorrectionModeCaption(colours.Mode)) + ")", colours.Corrected});
    for (std::size_t i = 0; i < colours.Palette.size(); ++i)
        named.push_back({"palette " + IntToStr(static_cast<long long>(i + 1)), colours.Palette[i]});
    for (std::size_t i = 0; i < colours.Recent.size(); ++i)
        named.push_back({"recent " + IntToStr(static_cast<long long>(i + 1)), colours.Recent[i]});
    return named;
}

// Gpl, and any value outside the enum, fall through to GplBytes.
std::string ExportFileBytes(const TExportColours& colours, TExportType type) {
    switch (type) {
    case TExportType::Css: return CssBytes(colours);
    case TExportType::Json: return JsonBytes(colours);
    case TExportType::Txt: return TxtBytes(colours);
    case TExportType::Ase: return AseBytes(colours);
    case TExportType::Gpl: break;
    }
    return GplBytes(colours);
}

} // namespace tintwell
