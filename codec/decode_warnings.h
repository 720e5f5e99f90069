// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace tintwell {

// What a decoder had to make up while it still delivered the whole picture: the pixels it could
// not read hold what the decoder put there (a JPEG's gray, a TIFF's zeros), and they count in the
// colour like the rest.
enum class TDecodeWarning {
    JpegDataEndsEarly, // the file stops before the picture's last scan is complete
    JpegDataCorrupt,   // the entropy-coded data breaks off or holds codes that mean nothing
    TiffUnreadable,    // strips or tiles that libtiff could not read
};

// One picture's warnings, each kind at most once however often the decoder met it; the kinds
// come out in the order of TDecodeWarning, whatever the order they were met in.
class TDecodeWarnings {
public:
    void Add(TDecodeWarning warning) noexcept { FKinds |= Bit(warning); }
    void Add(const TDecodeWarnings& other) noexcept { FKinds |= other.FKinds; }
    bool Has(TDecodeWarning warning) const noexcept { return (FKinds & Bit(warning)) != 0; }
    bool Empty() const noexcept { return FKinds == 0; }
    std::vector<TDecodeWarning> Kinds() const;

    friend bool operator==(const TDecodeWarnings&, const TDecodeWarnings&) = default;

private:
    static constexpr unsigned Bit(TDecodeWarning warning) noexcept {
        return 1u << static_cast<unsigned>(warning);
    }
    unsigned FKinds = 0;
};

// The sentence that tells the user, translated: what happened, then that the missing part counts
// in the colour ("The JPEG data ends early; the missing part counts in the colour"). No full stop:
// the error box adds one, the command line writes it as it is.
std::string DecodeWarningText(TDecodeWarning warning);

// DecodeWarningText of each kind, in the order of Kinds().
std::vector<std::string> DecodeWarningTexts(const TDecodeWarnings& warnings);

} // namespace tintwell
