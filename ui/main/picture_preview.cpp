// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/picture_preview.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/file_formats.h"
#include "core/file_name.h"
#include "core/geometry.h"
#include "imaging/display_info.h"
#include "imaging/jpeg_image.h"
#include "imaging/picture.h"
#include "stream/stream_analysis.h"

namespace tintwell {

namespace {

// Averages blocks of a raster, by the one rule of a streamed picture's blocks: 24- and 32-bit rows
// as they are, palette rows through the colour table one row at a time, any other format
// converted to 24 bits first. Qt's area-averaging scaler costs as much as decoding a large photo;
// this brings the picture to a size where that scaler is cheap.
QImage BoxReduce(QImage source, TSize blocks) {
    const bool direct = source.format() == QImage::Format_BGR888 || source.format() == QImage::Format_RGB32 ||
                        source.format() == QImage::Format_ARGB32 ||
                        source.format() == QImage::Format_ARGB32_Premultiplied;
    const bool indexed = source.format() == QImage::Format_Indexed8;
    if (!direct && !indexed)
        source = source.convertToFormat(QImage::Format_BGR888);
    if (source.isNull())
        return {};
    const int bytes = indexed ? 3 : source.depth() / 8;
    TBoxReducer reducer({source.width(), source.height()}, blocks, bytes);
    const TSize size = reducer.Size();
    QImage reduced(size.Width, size.Height, indexed ? QImage::Format_BGR888 : source.format());
    if (reduced.isNull())
        return {};
    const QList<QRgb> table = source.colorTable();
    std::vector<std::uint8_t> expanded(indexed ? static_cast<std::size_t>(source.width()) * 3 : 0);
    for (int y = 0; y < size.Height * blocks.Height; ++y) {
        const uchar* line = source.constScanLine(y);
        if (indexed) {
            // An index past a short table reads as black, as Qt draws it.
            for (int x = 0; x < source.width(); ++x) {
                const QRgb colour = line[x] < table.size() ? table[line[x]] : qRgb(0, 0, 0);
                expanded[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qBlue(colour));
                expanded[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(qGreen(colour));
                expanded[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(qRed(colour));
            }
            line = expanded.data();
        }
        reducer.AddRow(static_cast<std::uint32_t>(y), line);
    }
    const std::vector<std::uint8_t> means = reducer.Finish();
    const auto rowBytes = static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(bytes);
    for (int y = 0; y < size.Height; ++y)
        std::memcpy(reduced.scanLine(y), means.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return reduced;
}

// The last step of every raster's preview: Qt's smooth scaler to the target, in the format
// painting blends fastest, so a repaint copies rather than converts.
QImage ScaleToTarget(const QImage& pixels, QSize target) {
    if (pixels.isNull())
        return {};
    if (pixels.size() == target)
        return pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage ScaleGraphic(const TGraphic& graphic, QSize target) {
    if (target.isEmpty())
        return {};
    QImage pixels = graphic.Pixels();
    if (!pixels.isNull()) {
        const TSize blocks =
            PreviewBlocks({pixels.width(), pixels.height()}, {target.width(), target.height()});
        if (blocks != TSize{1, 1})
            pixels = BoxReduce(std::move(pixels), blocks);
        return ScaleToTarget(pixels, target);
    }
    QImage drawn(target, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return {};
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    graphic.Draw(painter, QRectF(0, 0, target.width(), target.height()));
    return drawn;
}

QImage PreviewImage(const TReducedPicture& reduced) {
    if (reduced.Size.IsEmpty() || reduced.Target.IsEmpty())
        return {};
    const QImage means(reduced.Bgr.data(), reduced.Size.Width, reduced.Size.Height,
                       static_cast<qsizetype>(reduced.Size.Width) * 3, QImage::Format_BGR888);
    return ScaleToTarget(means, {reduced.Target.Width, reduced.Target.Height});
}

std::optional<TFilePreview> LoadFilePreview(const std::string& fileName, QSize maxSize) noexcept {
    try {
        // TIFF and plain BMP files are reduced as they decode, so a large one never exists whole;
        // JPEG files take libjpeg's reduced-size decode below, which is quicker still.
        if (DecoderOfExtension(ExtractFileExt(fileName)) != TDecoderKind::Jpeg) {
            TStreamPreviewOptions options;
            options.Fit = [maxSize](TSize picture) {
                return FitPictureSize(picture, {maxSize.width(), maxSize.height()});
            };
            options.Quantize = DisplayInfo().BitsPerPixel <= 8;
            if (const std::optional<TStreamedPreview> streamed = StreamPreview(fileName, {}, options)) {
                QImage shown = PreviewImage(streamed->Preview);
                if (shown.isNull())
                    return std::nullopt;
                const TSize original = streamed->Preview.Picture;
                return TFilePreview{std::move(shown), QSize(original.Width, original.Height)};
            }
        }
        TPicture picture;
        picture.LoadFromFile(fileName);
        TGraphic* graphic = picture.Graphic();
        const QSize original(graphic->Width(), graphic->Height());
        const TSize fitted =
            FitPictureSize({original.width(), original.height()}, {maxSize.width(), maxSize.height()});
        const QSize target(fitted.Width, fitted.Height);
        if (target.isEmpty())
            return std::nullopt;
        QImage shown;
        if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(graphic)) {
            const QImage reduced = jpeg->DecodeForPreview(target);
            shown = reduced.size() == target
                        ? reduced
                        : reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            graphic->Prepare();
            shown = ScaleGraphic(*graphic, target);
        }
        if (shown.isNull())
            return std::nullopt;
        return TFilePreview{std::move(shown), original};
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tintwell
