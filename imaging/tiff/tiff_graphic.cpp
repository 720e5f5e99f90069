// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/tiff/tiff_graphic.h"

#include "codec/tiff_decode.h"
#include "imaging/display_info.h"
#include "imaging/image_sink.h"
#include "imaging/registry.h"

namespace tintwell {

// Create makes an empty TTiffGraphic, returned as the base type.
const TGraphicClass kTiffGraphicClass{
    "TTiffGraphic", [] { return std::unique_ptr<TGraphic>(std::make_unique<TTiffGraphic>()); }};

// Everything is decoded into a local graphic, and only the final move replaces this one. Any
// exception from the reader, CreateRaster or SetPalette leaves the previous picture and warnings.
void TTiffGraphic::LoadFromFile(const std::string& fileName) {
    TTiffReader reader(fileName, DisplayInfo().DpiX, DisplayInfo().DpiY);
    TTiffGraphic loaded;
    loaded.CreateRaster(static_cast<int>(reader.Width()), static_cast<int>(reader.Height()), reader.Format(),
                        reader.DpiX(), reader.DpiY());
    // Only the colour formats take the file's palette. The other formats keep the standard palette
    // from CreateRaster.
    if (reader.Format() == TDibPixelFormat::Color16 || reader.Format() == TDibPixelFormat::Color256)
        loaded.SetPalette(reader.Palette());
    loaded.FCompression = reader.Compression();
    // An empty raster has no pixels to read, so its warnings stay empty.
    if (!loaded.FImage.isNull()) {
        TImageSink sink(loaded.FImage, TImageSink::Existing);
        loaded.FWarnings = reader.ReadPixels(sink);
    }
    // Both transforms run after the pixels are read, so they apply to the decoded data.
    if (reader.Invert())
        loaded.NegativeTransform();
    if (reader.Rotate180())
        loaded.Rotate180();
    *this = std::move(loaded);
}

} // namespace tintwell
