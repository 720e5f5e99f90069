// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/jpeg_image.h"

#include <QPainter>
#include <algorithm>
#include <vector>

#include "codec/file_io.h"
#include "codec/jpeg_decode.h"
#include "imaging/bitmap.h"
#include "imaging/display_info.h"
#include "imaging/image_sink.h"
#include "imaging/registry.h"

namespace tintwell {

const TGraphicClass kJPEGImageClass{"TJPEGImage",
                                    [] { return std::unique_ptr<TGraphic>(std::make_unique<TJPEGImage>()); }};

namespace {

// Quantized output is asked for when the display has 8 bits per pixel or fewer. warnings is
// optional, and previews pass none.
QImage Decode(const std::vector<std::uint8_t>& bytes, unsigned scaleDenominator,
              TDecodeWarnings* warnings = nullptr) {
    QImage image;
    TImageSink sink(image, TImageSink::Create);
    const TDecodeWarnings met =
        DecodeJpeg(bytes.data(), bytes.size(),
                   TJpegDecodeOptions{DisplayInfo().BitsPerPixel <= 8, scaleDenominator}, sink);
    if (warnings != nullptr)
        *warnings = met;
    return image;
}

} // namespace

// Copies of a TJPEGImage, Clone's included, share one TState through shared_ptr. A decode made by
// one copy's Prepare is seen by all of them.
struct TJPEGImage::TState {
    std::vector<std::uint8_t> Bytes;
    TJpegHeader Header{};
    QImage Decoded;
    TDecodeWarnings Warnings;
};

TJPEGImage::TJPEGImage() : FState(std::make_shared<TState>()) {}
TJPEGImage::~TJPEGImage() = default;
TJPEGImage::TJPEGImage(const TJPEGImage&) = default;
TJPEGImage& TJPEGImage::operator=(const TJPEGImage&) = default;

// A new state is built and swapped in only after the file is read and its header parsed. A failure
// leaves the previous picture, and earlier copies keep the old state. Decoding waits for Prepare.
void TJPEGImage::LoadFromFile(const std::string& fileName) {
    auto state = std::make_shared<TState>();
    state->Bytes = ReadWholeFile(fileName);
    state->Header = ReadJpegHeader(state->Bytes.data(), state->Bytes.size());
    FState = std::move(state);
}

int TJPEGImage::Width() const noexcept { return FState->Header.Width; }
int TJPEGImage::Height() const noexcept { return FState->Header.Height; }
bool TJPEGImage::Grayscale() const noexcept { return FState->Header.Grayscale; }
bool TJPEGImage::ProgressiveEncoding() const noexcept { return FState->Header.Progressive; }

void TJPEGImage::Prepare() {
    // Decoding happens once; a picture that was never loaded has no bytes and is not decoded. A
    // decode that gave a null image is tried again on the next call.
    if (FState->Decoded.isNull() && !FState->Bytes.empty())
        FState->Decoded = Decode(FState->Bytes, 1, &FState->Warnings);
}

void TJPEGImage::Draw(QPainter& painter, const QRectF& rect) const {
    if (!FState->Decoded.isNull())
        painter.drawImage(rect, FState->Decoded);
}

void TJPEGImage::AssignTo(TBitmap& bitmap) {
    Prepare();
    // The bitmap shares the decoded QImage rather than copying its pixels.
    bitmap.SetImage(FState->Decoded);
}

QImage TJPEGImage::DecodedImage() const { return FState->Decoded; }

TDecodeWarnings TJPEGImage::DecodeWarnings() const { return FState->Warnings; }

QImage TJPEGImage::DecodeForPreview(QSize maxSize) const {
    if (FState->Bytes.empty())
        return {};
    unsigned denominator = 1;
    // The denominator doubles up to 8 while halving again still reaches maxSize on both sides. For
    // 4000×3000 into 800×600: 1 → 2 (2000, 1500), 2 → 4 (1000, 750). At 4, 500 < 800 stops the
    // loop, so it decodes at 1000×750.
    while (denominator < 8 &&
           (Width() + 2 * static_cast<int>(denominator) - 1) / (2 * static_cast<int>(denominator)) >=
               maxSize.width() &&
           (Height() + 2 * static_cast<int>(denominator) - 1) / (2 * static_cast<int>(denominator)) >=
               maxSize.height())
        denominator *= 2;
    // Preview decodes are neither stored in the state nor do they keep their warnings.
    return Decode(FState->Bytes, denominator);
}

} // namespace tintwell
