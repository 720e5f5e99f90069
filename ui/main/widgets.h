// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <string>

#include "platform/picture_view.h"
#include "stream/stream_analysis.h"

class QMenu;

namespace tintwell {

class TGraphic;

// An edit field whose OnExit runs every time the keyboard focus leaves it, changed or not (Qt's
// editingFinished skips unchanged fields). Losing the focus to another window or to a popup (an
// error box, a context menu) is not an exit: the focus has not moved inside this window, and the
// rule would otherwise run again behind the box it just opened.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);

    std::function<void()> OnExit;
    // Adds to the field's standard context menu (undo, cut, copy, paste...) before it opens.
    std::function<void(QMenu& menu)> OnExtendMenu;

    // Whether the field keeps an undo (or redo) key for its own text: only when its text has been
    // edited since it took the keyboard and it has a step to undo (redo). Otherwise the key is
    // left to the window's shortcuts, so the window's undo works right after a Tab into a field.
    bool KeepsUndoKey(const QKeyEvent& key) const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool FEditedSinceFocus = false;
};

// A bevelled strip that renders one line of HTML, vertically centred, with links in blue. A mouse
// press on a link whose target contains "://" or "mailto:" goes to OnLinkClick; other targets
// (relative names, script-like schemes) are ignored.
class THtmlStatusBar : public QFrame {
public:
    explicit THtmlStatusBar(QWidget* parent = nullptr);

    void SetHtml(const QString& html);
    QString Html() const { return FHtml; }
    // The link target under a point of the widget, or an empty text.
    QString AnchorAt(const QPoint& position) const;

    std::function<void(const std::string& target)> OnLinkClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointF DocumentOrigin() const;

    QString FHtml;
    QTextDocument FDocument;
};

// Whether a link target is handed to the desktop: it names a scheme ("://") or a mail address.
bool IsOpenableLinkTarget(std::string_view target) noexcept;

// The image preview: a picture view that keeps its own copy of a picture, or only the preview of
// a streamed one. A picture larger than the view is reduced by area averaging (a metafile drawn at
// the shown size), a smaller one shown at its own size.
class TImage : public TPictureView {
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Takes the picture, then makes it ready to draw (a JPEG decodes here). The picture is kept
    // even when that raises; it then shows nothing until the next one.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    const TGraphic* Graphic() const noexcept { return FGraphic.get(); }

    // How the window streams a picture for this view: the preview at TargetSize, counted on every
    // core but the decoder's, JPEG files quantized on a display of 8 bits or fewer.
    TStreamPreviewOptions StreamOptions() const;
    // Shows a picture that was reduced while it decoded (its preview made by StreamOptions),
    // keeping no graphic. When the view needs another size (a screen of another density), the
    // file is read again at that size, never kept whole; a file gone or changed by then gives the
    // preview held, scaled.
    void SetStreamedPicture(const std::string& fileName, const TReducedPicture& reduced);

    // Called with the button when one is released over the preview.
    std::function<void(Qt::MouseButton)> OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<TGraphic> FGraphic;
};

} // namespace tintwell
