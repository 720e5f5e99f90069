// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace tintwell {

// Where a view learns the ratio of device pixels to its own: the widget's, unless a test put
// another source in place. Returns the source it replaced.
using TDeviceRatioSource = qreal (*)(const QWidget& widget);
TDeviceRatioSource SetDeviceRatioSource(TDeviceRatioSource source) noexcept;

// A picture drawn centred in the contents area at FitPictureSize, or a centred text when there is
// none. The open dialog's pane and its "Preview" window show their pictures in it, and the main
// window's preview is one. The scaled copy is made in device pixels (the contents area times the
// device pixel ratio) when the picture, the area or the ratio changes, never while painting, so a
// repaint only copies pixels, however large the picture, and a screen of twice the density gets
// twice the detail.
class TPictureView : public QFrame {
public:
    // Makes the picture's copy at a target size; a null image when it cannot.
    using TScaler = std::function<QImage(QSize target)>;

    explicit TPictureView(QWidget* parent = nullptr);

    // A picture that Qt's smooth scaler shrinks.
    void SetPicture(const QImage& picture);
    // A picture of the given size whose copies the scaler makes (a metafile drawn at that size,
    // a large raster reduced by area averaging).
    void SetPicture(QSize size, TScaler scaler);
    void SetEmptyText(const QString& text);
    void Clear();

    bool HasPicture() const { return static_cast<bool>(FScaler); }
    // What is drawn when there is no picture ("" while one is shown).
    QString ShownText() const { return HasPicture() ? QString() : FEmptyText; }
    // The size of the picture shown (empty when none is).
    QSize PictureSize() const { return FPictureSize; }
    // The copy that paint draws (its size in device pixels), and where it goes in the view's own
    // pixels (empty when nothing is drawn).
    const QImage& ScaledPicture() const noexcept { return FScaled; }
    QSize ShownPictureSize() const { return FScaled.size(); }
    QRect PictureRect() const;
    // The size, in device pixels, a picture of the given size is drawn at in this view now.
    QSize TargetSize(QSize picture) const;
    qreal DeviceRatio() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rescale() noexcept;

    QSize FPictureSize;
    TScaler FScaler;
    QImage FScaled;
    qreal FRatio = 1.0; // the ratio FScaled was made for
    QString FEmptyText;
};

} // namespace tintwell
