// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/icon.h"

#include <QPainter>

#include "core/resource_text.h"
#include "imaging/qt_reader.h"
#include "imaging/registry.h"

namespace tintwell {

const TGraphicClass kIconClass{"TIcon", [] { return std::unique_ptr<TGraphic>(std::make_unique<TIcon>()); }};

// A failing read raises before the assignment, so FImage is replaced only when the read succeeds.
void TIcon::LoadFromFile(const std::string& fileName) {
    FImage = ReadWithQtReader(fileName, "ico", ResString("Icon image is not valid"));
}

// An icon that was never loaded has a null image and draws nothing.
void TIcon::Draw(QPainter& painter, const QRectF& rect) const {
    if (!FImage.isNull())
        painter.drawImage(rect, FImage);
}

} // namespace tintwell
