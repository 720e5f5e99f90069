// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <utility>

#include "core/geometry.h"

namespace tintwell {
namespace {

qreal WidgetRatio(const QWidget& widget) { return widget.devicePixelRatioF(); }

// This is a process-wide source of the device pixel ratio. By default it asks the widget, and it
// is replaceable through SetDeviceRatioSource.
TDeviceRatioSource gRatioSource = &WidgetRatio;

} // namespace

TDeviceRatioSource SetDeviceRatioSource(TDeviceRatioSource source) noexcept {
    // Null restores the default. The previous source is returned so the caller can put it back.
    return std::exchange(gRatioSource, source != nullptr ? source : &WidgetRatio);
}

TPictureView::TPictureView(QWidget* parent) : QFrame(parent) {}

void TPictureView::SetPicture(const QImage& picture) {
    if (picture.isNull()) {
        Clear();
        return;
    }
    // The lambda keeps the picture and makes a copy at whatever target size Rescale asks for.
    SetPicture(picture.size(), [picture](QSize target) {
        // When the target equals the picture size, the picture is used without resampling.
        const QImage scaled = target == picture.size()
                                  ? picture
                                  : picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // In the format painting blends fastest, so a repaint copies rather than converts.
        return scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

void TPictureView::SetPicture(QSize size, TScaler scaler) {
    FPictureSize = size;
    FScaler = std::move(scaler);
    Rescale();
}

void TPictureView::SetEmptyText(const QString& text) {
    FEmptyText = text;
    update();
}

void TPictureView::Clear() {
    FPictureSize = QSize();
    FScaler = nullptr;
    FScaled = QImage();
    update();
}

// The copy is centred in the contents rectangle at its logical size. A 400×300 copy at ratio 2
// counts as 200×150.
QRect TPictureView::PictureRect() const {
    const QRect area = contentsRect();
    const QSize size = FScaled.deviceIndependentSize().toSize();
    return {area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
            size.width(), size.height()};
}

qreal TPictureView::DeviceRatio() const { return gRatioSource(*this); }

// The target is fitted in device pixels. A 200×150 contents area at ratio 2 gives 400×300 to fit
// into.
QSize TPictureView::TargetSize(QSize picture) const {
    const qreal ratio = DeviceRatio();
    const QSize area = contentsRect().size();
    const TSize fitted =
        FitPictureSize({picture.width(), picture.height()},
                       {static_cast<int>(area.width() * ratio), static_cast<int>(area.height() * ratio)});
    return {fitted.Width, fitted.Height};
}

// The old copy is dropped first, so a failed or skipped rescale never leaves a copy made for
// another size on screen.
void TPictureView::Rescale() noexcept {
    FScaled = QImage();
    update();
    if (!FScaler)
        return;
    // The ratio used is remembered so that event can tell when it has changed.
    FRatio = DeviceRatio();
    const QSize target = TargetSize(FPictureSize);
    // An empty target, such as a view with no contents area, gets no copy.
    if (target.isEmpty())
        return;
    try {
        FScaled = FScaler(target);
        // Tagging the copy with the ratio makes drawImage place it at its logical size.
        FScaled.setDevicePixelRatio(FRatio);
    } catch (...) {
        // No memory for a copy of the view's size: the view stays empty.
        FScaled = QImage();
    }
}

bool TPictureView::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    // Moved to a screen of another density: the copy is remade for it (a resize would not come).
    bool screenChange = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    screenChange = screenChange || event->type() == QEvent::DevicePixelRatioChange;
#endif
    // The view rescales only when the ratio has actually changed.
    if (screenChange && FScaler && DeviceRatio() != FRatio)
        Rescale();
    return handled;
}

void TPictureView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A resize event that keeps the same size does not rebuild the copy.
    if (event->size() != event->oldSize())
        Rescale();
}

void TPictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // A set picture whose copy is missing, because the view is too small or scaling failed, draws
    // nothing rather than the empty text.
    if (HasPicture()) {
        if (!FScaled.isNull())
            painter.drawImage(PictureRect().topLeft(), FScaled);
    } else if (!FEmptyText.isEmpty()) {
        painter.drawText(contentsRect(), Qt::AlignCenter, FEmptyText);
    }
}

} // namespace tintwell
