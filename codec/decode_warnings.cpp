// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/decode_warnings.h"

#include "core/resource_text.h"

namespace tintwell {
namespace {

// This list sets the order in which Kinds reports warnings. A kind missing from it is never
// reported, even when Has is true.
constexpr TDecodeWarning kAllWarnings[] = {TDecodeWarning::JpegDataEndsEarly, TDecodeWarning::JpegDataCorrupt,
                                           TDecodeWarning::TiffUnreadable};

std::string_view WhatHappened(TDecodeWarning warning) {
    switch (warning) {
    case TDecodeWarning::JpegDataEndsEarly: return N_("The JPEG data ends early");
    case TDecodeWarning::JpegDataCorrupt: return N_("The JPEG data is corrupt and could not all be decoded");
    case TDecodeWarning::TiffUnreadable: return N_("Strips or tiles of the TIFF image could not be read");
    }
    // Reached only for a value outside the enumeration; it yields an empty text.
    return "";
}

} // namespace

std::vector<TDecodeWarning> TDecodeWarnings::Kinds() const {
    std::vector<TDecodeWarning> kinds;
    for (const TDecodeWarning warning : kAllWarnings)
        if (Has(warning))
            kinds.push_back(warning);
    return kinds;
}

std::string DecodeWarningText(TDecodeWarning warning) {
    // The fixed sentence and the part that varies are translated separately, then joined.
    return FormatText(ResString("%s; the missing part counts in the colour"),
                      {ResString(WhatHappened(warning))});
}

// Yields one sentence per kind present, or an empty list when there are no warnings.
std::vector<std::string> DecodeWarningTexts(const TDecodeWarnings& warnings) {
    std::vector<std::string> texts;
    for (const TDecodeWarning warning : warnings.Kinds())
        texts.push_back(DecodeWarningText(warning));
    return texts;
}

} // namespace tintwell
