// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/swatch.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "colour/colour.h"

namespace tintwell {

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // The paint fills every pixel of the rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives the default white a description before any SetBrushColor call.
    setAccessibleDescription(QString::fromStdString(ColorToHTML(FBrushColor)));
}

void TShape::SetBrushColor(TColor color, const QString& html) {
    // An equal colour returns here and keeps the old description, even when html differs.
    if (color == FBrushColor)
        return;
    FBrushColor = color;
    setAccessibleDescription(html);
    update();
}

void TShape::SetBrushColor(TColor color) {
    // Checking first skips building the HTML code for an unchanged colour.
    if (color != FBrushColor)
        SetBrushColor(color, QString::fromStdString(ColorToHTML(color)));
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TColor rgb = ColorToRGB(FBrushColor);
    painter.fillRect(rect(), Qt::black);
    // Inset one pixel on every side, leaving the black outline: a 60 x 60 swatch gets a 58 x 58
    // fill.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

void TShape::mouseReleaseEvent(QMouseEvent* event) {
    // A release that ends outside the rectangle is dropped.
    if (OnMouseUp && rect().contains(event->position().toPoint()))
        OnMouseUp(event->button());
}

void TShape::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnContextMenu) {
        // Ignored, the event goes on to the parent widget.
        event->ignore();
        return;
    }
    OnContextMenu(event->globalPos());
}

} // namespace tintwell
