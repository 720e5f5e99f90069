// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <thread>

#include "imaging/display_info.h"
#include "imaging/graphic.h"
#include "stream/stream_analysis.h"
#include "ui/main/picture_preview.h"

namespace tintwell {

// ---- TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // Only the user's edits: a text set by the program is no edit of theirs.
    QObject::connect(this, &QLineEdit::textEdited, this, [this] { FEditedSinceFocus = true; });
}

// Every key other than undo and redo is kept, so only those two are ever handed to the window;
// Ctrl+Y is tested as redo beside the platform's own redo sequence.
bool TEdit::KeepsUndoKey(const QKeyEvent& key) const {
    if (key.matches(QKeySequence::Undo))
        return FEditedSinceFocus && isUndoAvailable();
    if (key.matches(QKeySequence::Redo) || key.keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y))
        return FEditedSinceFocus && isRedoAvailable();
    return true;
}

bool TEdit::event(QEvent* event) {
    // A shortcut override the field does not accept goes to the window's shortcuts instead.
    if (event->type() == QEvent::ShortcutOverride && !KeepsUndoKey(static_cast<QKeyEvent&>(*event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Coming back from another window or a popup is no new entry into the field, so edits made
    // before still let it keep its undo key.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        FEditedSinceFocus = false;
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is owned here and deleted once exec returns, extensions included.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (OnExtendMenu)
        OnExtendMenu(*menu);
    menu->exec(event->globalPos());
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (OnExit)
        OnExit();
}

// ---- THtmlStatusBar

bool IsOpenableLinkTarget(std::string_view target) noexcept {
    // The pattern may appear anywhere in the target, not only at its start.
    return target.find("://") != std::string_view::npos || target.find("mailto:") != std::string_view::npos;
}

THtmlStatusBar::THtmlStatusBar(QWidget* parent) : QFrame(parent) {
    // The same two-pixel bevel as the preview's panel: lowered outside, raised inside.
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setLineWidth(1);
    setMidLineWidth(0);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // With no margin, the document's height is the text's own, which DocumentOrigin centres.
    FDocument.setDocumentMargin(0);
    FDocument.setDefaultStyleSheet("a { color: #0000FF; }");
}

void THtmlStatusBar::SetHtml(const QString& html) {
    FHtml = html;
    FDocument.setHtml(html);
    // Font and width follow the widget, so the layout size read by DocumentOrigin matches what is
    // painted.
    FDocument.setDefaultFont(font());
    FDocument.setTextWidth(contentsRect().width());
    update();
}

QPointF THtmlStatusBar::DocumentOrigin() const {
    const QRect area = contentsRect();
    // Only the vertical is centred: a contents height of 19 and a document height of 15 put the
    // text 2 pixels below the contents' top.
    return {static_cast<qreal>(area.left()), area.top() + (area.height() - FDocument.size().height()) / 2};
}

QString THtmlStatusBar::AnchorAt(const QPoint& position) const {
    // The layout works in document coordinates, so the point is moved by the same origin that
    // paintEvent translates by.
    return FDocument.documentLayout()->anchorAt(QPointF(position) - DocumentOrigin());
}

void THtmlStatusBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.translate(DocumentOrigin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    FDocument.documentLayout()->draw(&painter, context);
}

void THtmlStatusBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Without this the text stays wrapped at the old width, and the hit tests disagree with the
    // new layout.
    FDocument.setTextWidth(contentsRect().width());
}

void THtmlStatusBar::mousePressEvent(QMouseEvent* event) {
    const std::string target = AnchorAt(event->position().toPoint()).toStdString();
    if (!target.empty() && IsOpenableLinkTarget(target) && OnLinkClick)
        OnLinkClick(target);
    QFrame::mousePressEvent(event);
}

void THtmlStatusBar::mouseMoveEvent(QMouseEvent* event) {
    if (AnchorAt(event->position().toPoint()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QFrame::mouseMoveEvent(event);
}

// ---- TImage

namespace {

// Without a meta-object of its own the preview would reach screen readers as a frame's border;
// it is the picture's client area, as a plain widget was.
QAccessibleInterface* PreviewAccessible(const QString&, QObject* object) {
    // The factory is asked about every object; a null answer leaves any other object to Qt's other
    // factories.
    if (auto* preview = dynamic_cast<TImage*>(object))
        return new QAccessibleWidget(preview, QAccessible::Client);
    return nullptr;
}

} // namespace

TImage::TImage(QWidget* parent) : TPictureView(parent) {
    // A static local starts once per process, so the factory is installed by the first TImage and
    // never again.
    static const bool factoryInstalled = (QAccessible::installFactory(PreviewAccessible), true);
    (void)factoryInstalled;
}

// The view's scaler reads the graphic, which goes first.
TImage::~TImage() { Clear(); }

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp && rect().contains(event->position().toPoint()))
        OnMouseUp(event->button());
}

void TImage::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    // The view's scaler reads the graphic: let go of it before the graphic goes.
    Clear();
    // The graphic is stored before Prepare, so a Prepare that throws still leaves it owned and
    // held here.
    FGraphic = std::move(graphic);
    if (!FGraphic)
        return;
    FGraphic->Prepare();
    const TGraphic& shown = *FGraphic;
    // The scaler holds a reference into FGraphic, which is why every replacement calls Clear
    // first.
    SetPicture(QSize(shown.Width(), shown.Height()),
               [&shown](QSize target) { return ScaleGraphic(shown, target); });
}

TStreamPreviewOptions TImage::StreamOptions() const {
    TStreamPreviewOptions options;
    // The Fit captures this, so the options are only good while this view exists.
    options.Fit = [this](TSize picture) {
        const QSize target = TargetSize(QSize(picture.Width, picture.Height));
        return TSize{target.width(), target.height()};
    };
    // hardware_concurrency may report 0; the max keeps at least one worker, and 8 cores give 7.
    options.Counting.Workers = std::max(std::thread::hardware_concurrency(), 2u) - 1;
    options.Quantize = DisplayInfo().BitsPerPixel <= 8;
    return options;
}

void TImage::SetStreamedPicture(const std::string& fileName, const TReducedPicture& reduced) {
    // Read before Clear and copied into the scaler, so every later remake quantizes as the first
    // preview did.
    const bool quantize = StreamOptions().Quantize;
    Clear();
    FGraphic.reset();
    // The preview last made, shared by the scaler's copies.
    auto held = std::make_shared<QImage>(PreviewImage(reduced));
    const TSize picture = reduced.Picture;
    SetPicture(QSize(picture.Width, picture.Height), [fileName, picture, quantize, held](QSize target) {
        // A request at the size already held costs no read of the file.
        if (held->size() == target)
            return *held;
        try {
            TStreamPreviewOptions options;
            // Fit ignores the picture's size and gives the exact target, so the remade preview
            // needs no further scaling.
            options.Fit = [target](TSize) { return TSize{target.width(), target.height()}; };
            options.Quantize = quantize;
            const std::optional<TStreamedPreview> again = StreamPreview(fileName, {}, options);
            // A different picture size means the file has changed since it was shown, and its
            // preview is not used.
            if (again && again->Preview.Picture == picture) {
                QImage remade = PreviewImage(again->Preview);
                if (!remade.isNull()) {
                    *held = remade;
                    return remade;
                }
            }
        } catch (...) {
            // Gone or unreadable now: what was shown serves.
        }
        if (held->isNull())
            return QImage();
        // The fallback scales what is held, in the same premultiplied format that ScaleGraphic
        // returns.
        return held->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

} // namespace tintwell
