// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/registry.h"

#include "codec/file_formats.h"
#include "core/file_name.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

// Maps a decoder kind to the class object whose address the registry stores. The results are
// namespace-level constants, so the pointers never dangle.
const TGraphicClass& ClassOf(TDecoderKind decoder) noexcept {
    switch (decoder) {
    case TDecoderKind::Metafile: return kMetafileClass;
    case TDecoderKind::Icon: return kIconClass;
    case TDecoderKind::Bitmap: return kBitmapClass;
    case TDecoderKind::Tiff: return kTiffGraphicClass;
    case TDecoderKind::Jpeg: return kJPEGImageClass;
    }
    // Reached only for a value outside the five enumerators, for example an integer cast to
    // TDecoderKind. Such a format is registered with the bitmap class.
    return kBitmapClass;
}

// Every registry starts with the formats read by our own code or Qt's; TIFF and JPEG, read through
// their libraries, join the application's registry when it is first used.
bool BuiltIn(TDecoderKind decoder) noexcept {
    return decoder != TDecoderKind::Tiff && decoder != TDecoderKind::Jpeg;
}

// One pass over the table registers only the entries on one side of BuiltIn. The constructor runs
// the true pass and GraphicFormats runs the false pass, so each entry is registered once and in
// table order. Translated descriptions go through ResString; the others are copied unchanged.
void RegisterFileFormats(TGraphicFormatRegistry& registry, bool builtIn) {
    for (const TFileFormat& format : kFileFormats)
        if (BuiltIn(format.Decoder) == builtIn)
            registry.RegisterGraphicFormat(format.Extension,
                                           format.Translated ? ResString(format.Description)
                                                             : std::string(format.Description),
                                           ClassOf(format.Decoder));
}

} // namespace

// Any registry, including a local one, holds only the built-in pass. The library-backed formats
// are added by GraphicFormats alone.
TGraphicFormatRegistry::TGraphicFormatRegistry() { RegisterFileFormats(*this, true); }

void TGraphicFormatRegistry::RegisterGraphicFormat(std::string_view extension, std::string description,
                                                   const TGraphicClass& graphicClass) {
    // Duplicates are kept. A later entry with the same extension shadows the earlier one in
    // FindGraphicClass. The stored address requires graphicClass to outlive the registry.
    FFormats.push_back(TGraphicFormat{LowerCaseAscii(extension), std::move(description), &graphicClass});
}

// Searching from the back makes the latest registration win. If "tif" were registered twice, the
// second entry's class is returned.
const TGraphicClass* TGraphicFormatRegistry::FindGraphicClass(std::string_view extension) const noexcept {
    for (auto it = FFormats.rbegin(); it != FFormats.rend(); ++it)
        if (SameTextAscii(it->Extension, extension))
            return it->Class;
    return nullptr;
}

std::vector<TFileFilterRow> TGraphicFormatRegistry::BuildGraphicFilter() const {
    std::vector<TFileFilterRow> rows;
    std::string allMasks;
    for (auto it = FFormats.rbegin(); it != FFormats.rend(); ++it) {
        // Extension "jpg" with description "JPEG image" gives the row text "JPEG image (*.jpg)"
        // and the mask "*.jpg".
        const std::string mask = "*." + it->Extension;
        rows.push_back(TFileFilterRow{it->Description + " (" + mask + ")", mask});
        if (!allMasks.empty())
            allMasks += ';';
        allMasks += mask;
    }
    // With zero entries there is no row to combine, and with one entry the "All" row would repeat
    // it. For entries [tif, jpg] the "All" row's mask is "*.jpg;*.tif", newest first like the
    // rows.
    if (rows.size() > 1)
        rows.insert(rows.begin(), TFileFilterRow{ResString("All") + " (" + allMasks + ")", allMasks});
    return rows;
}

const TGraphicFormatRegistry& GraphicFormats() {
    // This is a function-local static, built once even with concurrent callers. The lambda runs
    // the library pass after the constructor's built-in pass, so library formats come later and
    // shadow any built-in with the same extension.
    static const TGraphicFormatRegistry registry = [] {
        TGraphicFormatRegistry formats;
        RegisterFileFormats(formats, false);
        return formats;
    }();
    return registry;
}

} // namespace tintwell
