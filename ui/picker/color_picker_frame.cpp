// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picker/color_picker_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "colour/colour.h"
#include "core/bitmap_view.h"
#include "core/resource_text.h"
#include "i18n/translation.h"
#include "settings/settings_store.h"
#include "stats/average_colour.h"
#include "ui/common/error_box.h"

namespace tintwell {
namespace {

constexpr std::chrono::milliseconds kTickInterval{100};

template <class TWidget> TWidget* Place(TWidget* widget, const char* name, QRect geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QString WithoutAccelerator(QString caption) { return caption.remove('&'); }

TColor FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// The message for a session that cannot pick from the screen, and why.
std::string UnavailableText(const std::string& reason) {
    return FormatText(ResString(N_("Picking from the screen is not available in this session: %s")),
                      {ResString(reason)});
}

// What the status bar says of how the screen is read.
QString PathTip(const TScreenPickChoice& choice) {
    switch (choice.Path) {
    case TScreenPickPath::X11Copy:
        return QString::fromStdString(
            ResString(N_("Picks from the screen by copying what the X server shows")));
    case TScreenPickPath::Portal:
        return QString::fromStdString(ResString(N_("Picks from the screen through the desktop portal, which "
                                                   "asks you to click the color")));
    case TScreenPickPath::None: break;
    }
    return QString::fromStdString(UnavailableText(choice.Reason));
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

// The program's own settings, beside the designed Forms keys.
constexpr std::string_view kOwnSettings = "Tintwell";
constexpr std::string_view kPickAreaSetting = "PickArea";

// The areas in the context menu's order, with their texts.
struct TPickAreaItem {
    int Area;
    std::string_view Text;
};
constexpr TPickAreaItem kPickAreas[] = {
    {TfraColorPicker::kCentrePixel, N_("Pick the centre pixel")},
    {3, N_("Pick the median of 3 × 3")},
    {5, N_("Pick the median of 5 × 5")},
    {9, N_("Pick the median of 9 × 9")},
    {TfraColorPicker::kWholeSquare, N_("Pick the median of the whole square")},
};

bool IsPickArea(int area) {
    return std::any_of(std::begin(kPickAreas), std::end(kPickAreas),
                       [area](const TPickAreaItem& item) { return item.Area == area; });
}

// The stored area, or the centre pixel for a value that is none of the menu's, or that the store
// cannot read: a choice that cannot be read is as good as none.
int StoredPickArea() noexcept {
    try {
        const int stored = SettingToInteger(
            ReadSetting(kOwnSettings, kPickAreaSetting, std::int32_t{TfraColorPicker::kCentrePixel}));
        if (IsPickArea(stored))
            return stored;
    } catch (const std::exception&) {
    }
    return TfraColorPicker::kCentrePixel;
}

// The nudge a key asks for, in device pixels: Ctrl+arrow one, Ctrl+Shift+arrow ten; nothing for
// any other key (an arrow on the keypad counts as an arrow).
std::optional<QPoint> NudgeStep(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    int distance = 0;
    if (modifiers == Qt::ControlModifier)
        distance = 1;
    else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        distance = 10;
    else
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Left: return QPoint(-distance, 0);
    case Qt::Key_Right: return QPoint(distance, 0);
    case Qt::Key_Up: return QPoint(0, -distance);
    case Qt::Key_Down: return QPoint(0, distance);
    default: return std::nullopt;
    }
}

} // namespace

TfraColorPicker::TfraColorPicker(TPlatformServices& platform, QWidget* parent)
    : QWidget(parent), FPlatform(platform), FPick(platform.ScreenPickChoice()) {
    setObjectName("fraColorPicker");
    resize(219, 346);

    // A text box that serves as the spin box's label: no border, the face colour behind it.
    Edit1 = Place(new QLineEdit(QString::fromUtf8(N_("Matrix").data()), this), "Edit1", {8, 13, 65, 13});
    Edit1->setFrame(false);
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    QPalette face = Edit1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    Edit1->setPalette(face);

    seMatrixSize = Place(new TMatrixSpinBox(this), "seMatrixSize", {79, 8, 73, 22});
    seMatrixSize->setRange(3, 201);
    seMatrixSize->setValue(21);
    seMatrixSize->setAccessibleName("Matrix size");

    pnlCapture = Place(new QFrame(this), "pnlCapture", {7, 40, 203, 203});
    pnlCapture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlCapture->setLineWidth(2);

    Image1 = Place(new TMagnifier(pnlCapture), "Image1", {2, 2, 199, 199});
    Image1->setCursor(Qt::PointingHandCursor);
    // Translated here, not by the form's walk: the designed line and the keys' line are two texts.
    Image1->setToolTip(
        TranslateText(QString::fromUtf8(N_("click this preview to select a color...").data())) + '\n' +
        TranslateText(QString::fromUtf8(
            N_("Wheel: a larger or smaller matrix; Ctrl+arrows: move the pointer by one pixel, "
               "Ctrl+Shift+arrows by ten; right click: pick the median of an area")
                .data())));
    Image1->setAccessibleName("Magnified preview");
    Image1->OnMouseMove = [this](QPoint position) { Guarded(FPlatform, [&] { Image1MouseMove(position); }); };
    Image1->OnMouseUp = [this](Qt::MouseButton button) {
        Guarded(FPlatform, [&] { Image1MouseUp(button); });
    };
    Image1->OnWheel = [this](int delta) { Guarded(FPlatform, [&] { Image1Wheel(delta); }); };

    FPickArea = StoredPickArea();
    alPickArea = new QActionGroup(this);
    alPickArea->setObjectName("alPickArea");
    alPickArea->setExclusive(true);
    for (std::size_t i = 0; i < actPickArea.size(); ++i) {
        const TPickAreaItem& item = kPickAreas[i];
        QAction* action =
            new QAction(QString::fromUtf8(item.Text.data(), qsizetype(item.Text.size())), alPickArea);
        action->setCheckable(true);
        action->setChecked(item.Area == FPickArea);
        action->setData(item.Area);
        connect(action, &QAction::triggered, this,
                [this, area = item.Area] { Guarded(FPlatform, [&] { SetPickArea(area); }); });
        actPickArea[i] = action;
    }
    Image1->addActions(alPickArea->actions());
    Image1->setContextMenuPolicy(Qt::ActionsContextMenu);

    cbShowMarker = Place(new QCheckBox(QString::fromUtf8(N_("&show marker").data()), this), "cbShowMarker",
                         {7, 248, 98, 20});
    cbShowMarker->setChecked(true);
    cbShowMarker->setAccessibleName("show marker");
    connect(cbShowMarker, &QCheckBox::clicked, this,
            [this] { Guarded(FPlatform, [this] { cbShowMarkerClick(); }); });

    shpColor = Place(new TShape(this), "shpColor", {7, 272, 49, 49});
    shpColor->setAccessibleName("picked color");

    pbCapture = Place(new QPushButton(this), "pbCapture", {135, 296, 75, 25});
    pbCapture->setFlat(true);
    pbCapture->setStyleSheet("QPushButton { border: 1px solid gray; }");
    SetCaptureCaption(N_("&Capture").data());
    connect(pbCapture, &QPushButton::clicked, this,
            [this] { Guarded(FPlatform, [this] { pbCaptureClick(); }); });

    StatusBar1 = Place(new QStatusBar(this), "StatusBar1", {0, 346 - 19, 219, 19});
    StatusBar1->setSizeGripEnabled(false);
    // Its panels have no tip of their own, so hovering anywhere on the bar tells the path.
    StatusBar1->setToolTip(PathTip(FPick));
    StatusBar1->setAccessibleName("Screen picking");
    for (QLabel*& panel : Panels) {
        panel = new QLabel(StatusBar1);
        panel->setFixedWidth(50);
        StatusBar1->addWidget(panel);
    }

    // Enter (either key) and Esc stop while the keyboard is anywhere in the hosting window.
    alColorPicker = new QActionGroup(this);
    alColorPicker->setObjectName("alColorPicker");
    alColorPicker->setExclusive(false);
    actStop = new QAction(QString::fromUtf8(N_("&Stop (Esc)").data()), alColorPicker);
    actStop->setObjectName("actStop");
    actStop->setShortcuts(
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)});
    actStop->setShortcutContext(Qt::WindowShortcut);
    addAction(actStop);
    connect(actStop, &QAction::triggered, this, [this] { Guarded(FPlatform, [this] { actStopExecute(); }); });

    Timer1 = FPlatform.CreateMessageTimer(kTickInterval,
                                          [this] { Guarded(FPlatform, [this] { Timer1Timer(); }); });
    Timer1->SetEnabled(false);
    // The keys reach whichever control has the keyboard, and the spin box and its line edit would
    // take Ctrl+arrows for themselves: the frame sees them first.
    qApp->installEventFilter(this);
}

TfraColorPicker::~TfraColorPicker() {
    // An answer after this would reach a frame that is gone.
    if (FAskingPortal)
        FPlatform.CancelScreenPick();
}

void TfraColorPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    StatusBar1->setGeometry(0, height() - 19, width(), 19);
}

TColor TfraColorPicker::CenterPixel(const QImage& bitmap) {
    return FromQRgb(bitmap.pixel((bitmap.width() - 1) / 2, (bitmap.height() - 1) / 2));
}

void TfraColorPicker::DrawMarker(QImage& bitmap) const {
    const int cx = (bitmap.width() - 1) / 2;
    const int cy = (bitmap.height() - 1) / 2;
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ToQColor(clGrayText), 1, Qt::SolidLine));
    painter.setBrush(ToQColor(CenterPixel(FCaptureBitmap)));
    // Qt's rectangle reaches one pixel past its width with a one-pixel pen: the same three pixels
    // across as an ellipse from (cx - 1, cy - 1) to (cx + 2, cy + 2), right and bottom exclusive.
    painter.drawEllipse(QRect(cx - 1, cy - 1, 2, 2));
}

QRect TfraColorPicker::AreaRect(QSize capture, int area) {
    const QRect whole(QPoint(0, 0), capture);
    if (area == kWholeSquare || area > capture.width() || area > capture.height())
        return whole;
    const QPoint centre((capture.width() - 1) / 2, (capture.height() - 1) / 2);
    return {centre - QPoint((area - 1) / 2, (area - 1) / 2), QSize(area, area)};
}

QRect TfraColorPicker::AreaMarkerRect(QSize capture, int area) {
    return AreaRect(capture, area).adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), capture));
}

TColor TfraColorPicker::PickFrom(const QImage& capture) {
    if (FPickArea == kCentrePixel)
        return CenterPixel(capture);
    const QRect area = AreaRect(capture.size(), FPickArea);
    // The statistics read rows of blue, green and red bytes; the capture's are 32-bit pixels.
    const auto width = static_cast<std::size_t>(area.width());
    FAreaPixels.resize(width * static_cast<std::size_t>(area.height()) * 3);
    std::uint8_t* out = FAreaPixels.data();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(capture.constScanLine(y)) + area.left();
        for (std::size_t x = 0; x < width; ++x) {
            *out++ = static_cast<std::uint8_t>(qBlue(row[x]));
            *out++ = static_cast<std::uint8_t>(qGreen(row[x]));
            *out++ = static_cast<std::uint8_t>(qRed(row[x]));
        }
    }
    return BitmapAverageColor(TBitmapView(area.width(), area.height(), TPixelFormat::pf24bit,
                                          FAreaPixels.data(), static_cast<std::ptrdiff_t>(width * 3)));
}

void TfraColorPicker::ShowPreview() {
    if (FCaptureBitmap.isNull() || !cbShowMarker->isChecked()) {
        Image1->SetPicture(FCaptureBitmap);
        return;
    }
    if (FPickArea != kCentrePixel) {
        // A one-pixel frame around the area, laid over the capture as the ring is.
        const QRect outline = AreaMarkerRect(FCaptureBitmap.size(), FPickArea);
        QImage patch = FCaptureBitmap.copy(outline);
        const TColor gray = ColorToRGB(clGrayText);
        const QRgb pen = qRgb(GetRValue(gray), GetGValue(gray), GetBValue(gray));
        for (int x = 0; x < patch.width(); ++x) {
            patch.setPixel(x, 0, pen);
            patch.setPixel(x, patch.height() - 1, pen);
        }
        for (int y = 0; y < patch.height(); ++y) {
            patch.setPixel(0, y, pen);
            patch.setPixel(patch.width() - 1, y, pen);
        }
        Image1->SetPicture(FCaptureBitmap, patch, outline.topLeft());
        return;
    }
    // The marker on a small copy of the capture around its centre, which the preview lays over the
    // capture: the same picture as a marked copy of the whole capture, without copying it.
    const QPoint centre((FCaptureBitmap.width() - 1) / 2, (FCaptureBitmap.height() - 1) / 2);
    const QPoint at = centre - QPoint(2, 2);
    QImage patch = FCaptureBitmap.copy(QRect(at, QSize(5, 5)));
    DrawMarker(patch);
    Image1->SetPicture(FCaptureBitmap, patch, at);
}

void TfraColorPicker::CaptureScreen(QPoint cursor) {
    const int n = seMatrixSize->value();
    const QRect area(cursor - QPoint((n - 1) / 2, (n - 1) / 2), QSize(n, n));
    // Straight into the stored capture, whose buffer is reused from tick to tick.
    if (!FPlatform.GrabScreen(area, FCaptureBitmap))
        return;
    // Taken as it is: Qt 6 drives no 8-bit screen, so there is no system palette to map it to.
    shpColor->SetBrushColor(PickFrom(FCaptureBitmap));
    ShowPreview();
}

void TfraColorPicker::SetPickedColor(TColor color) {
    FPickedColor = color;
    shpColor->SetBrushColor(color);
    if (OnColorChange)
        OnColorChange(*this);
}

bool TfraColorPicker::FrameHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return window()->isActiveWindow() && focus != nullptr && (focus == this || isAncestorOf(focus));
}

void TfraColorPicker::SetCaptureCaption(const char* caption) {
    const QString translated = TranslateText(QString::fromUtf8(caption));
    pbCapture->setText(translated);
    pbCapture->setAccessibleName(WithoutAccelerator(translated));
}

void TfraColorPicker::Timer1Timer() {
    Timer1->SetEnabled(false);
    // On every way out, errors included; a stop that ran meanwhile (from an error box's loop) has
    // the last word.
    struct TReenable {
        TfraColorPicker& Frame;
        ~TReenable() {
            if (Frame.FCapturing)
                Frame.Timer1->SetEnabled(true);
        }
    } reenable{*this};

    QPoint cursor;
    try {
        cursor = FPlatform.CursorPos();
    } catch (const EPlatformError&) {
        // A pointer that cannot be read (a locked desktop) fails every tick: say so once a run.
        if (FCursorFailureReported)
            return;
        FCursorFailureReported = true;
        throw;
    }
    ShowPointer(cursor);
}

void TfraColorPicker::ShowPointer(QPoint cursor) {
    // Screen coordinates, not translated.
    Panels[0]->setText("X " + QString::number(cursor.x()));
    Panels[1]->setText("Y " + QString::number(cursor.y()));
    if (!FrameHasFocus()) {
        FPlatform.BringToForeground(*window());
        FPlatform.SetFocus(*seMatrixSize);
    }
    // The same point as the panels: a second read could find the pointer a move further on.
    CaptureScreen(cursor);
}

void TfraColorPicker::StartCapture() {
    // Nothing changes: the preview and the picked colour stay as they are.
    if (FPick.Path == TScreenPickPath::None)
        throw EPlatformError(UnavailableText(FPick.Reason));
    const QSize screen = FPlatform.PrimaryScreenPixels();
    seMatrixSize->setMaximum(std::max({screen.width(), screen.height(), seMatrixSize->maximum()}));
    FCapturing = true;
    FCursorFailureReported = false;
    if (FPick.Path == TScreenPickPath::X11Copy)
        Timer1->SetEnabled(true);
    SetCaptureCaption(N_("Stop (Es&c)").data());
    if (OnCaptureStart)
        OnCaptureStart(*this);
    if (FPick.Path != TScreenPickPath::Portal || !FCapturing)
        return; // a stop in the callback ended it already
    FAskingPortal = true;
    try {
        FPlatform.StartScreenPick(
            [this](TScreenPickOutcome outcome, TColor colour, const std::string& reason) {
                Guarded(FPlatform, [&] { PortalAnswered(outcome, colour, reason); });
            });
    } catch (...) {
        FAskingPortal = false;
        EndCapture(false);
        throw;
    }
}

void TfraColorPicker::PortalAnswered(TScreenPickOutcome outcome, TColor colour, const std::string& reason) {
    FAskingPortal = false;
    if (!FCapturing)
        return;
    switch (outcome) {
    case TScreenPickOutcome::Picked:
        // A capture of one pixel, so the preview, the marker and the stop treat it as any other.
        if (FCaptureBitmap.size() != QSize(1, 1) || FCaptureBitmap.format() != QImage::Format_RGB32)
            FCaptureBitmap = QImage(1, 1, QImage::Format_RGB32);
        FCaptureBitmap.setPixel(0, 0, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        ShowPreview();
        EndCapture(true);
        return;
    case TScreenPickOutcome::Cancelled: EndCapture(false); return;
    case TScreenPickOutcome::Failed:
        if (OnCaptureFailure) {
            OnCaptureFailure(*this, UnavailableText(reason));
            EndCapture(false);
            return;
        }
        EndCapture(false);
        throw EPlatformError(UnavailableText(reason));
    }
}

void TfraColorPicker::StopCapture() {
    if (FAskingPortal) {
        FAskingPortal = false;
        FPlatform.CancelScreenPick();
        EndCapture(false);
        return;
    }
    EndCapture(true);
}

void TfraColorPicker::EndCapture(bool pick) {
    FCapturing = false;
    Timer1->SetEnabled(false);
    SetCaptureCaption(N_("&Capture").data());
    Panels[0]->clear();
    Panels[1]->clear();
    // Before any capture there is no centre to read: the user's colour stays as it is.
    if (pick && !FCaptureBitmap.isNull())
        SetPickedColor(PickFrom(FCaptureBitmap));
    if (OnCaptureStop)
        OnCaptureStop(*this);
}

void TfraColorPicker::pbCaptureClick() {
    Timer1->SetEnabled(false);
    FPlatform.SetFocus(*pbCapture);
    if (FCapturing)
        StopCapture();
    else
        StartCapture();
    FPlatform.SetFocus(*seMatrixSize);
}

void TfraColorPicker::actStopExecute() { StopCapture(); }

void TfraColorPicker::Image1MouseMove(QPoint position) {
    if (!FFollowMouse)
        return;
    const QImage rendered = FPlatform.RenderWidget(*this);
    const QPoint logical = pnlCapture->pos() + Image1->pos() + position;
    const qreal ratio = rendered.devicePixelRatio();
    const QPoint device(static_cast<int>(logical.x() * ratio), static_cast<int>(logical.y() * ratio));
    if (rendered.rect().contains(device))
        SetPickedColor(FromQRgb(rendered.pixel(device)));
}

void TfraColorPicker::Image1MouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        FFollowMouse = !FFollowMouse;
}

void TfraColorPicker::cbShowMarkerClick() { ShowPreview(); }

void TfraColorPicker::Image1Wheel(int delta) {
    if (delta == 0)
        return;
    // A turn the other way starts afresh rather than first paying back what was left over.
    if ((delta > 0) != (FWheelDelta > 0))
        FWheelDelta = 0;
    FWheelDelta += delta;
    constexpr int kNotch = 120;
    for (; FWheelDelta >= kNotch; FWheelDelta -= kNotch)
        seMatrixSize->stepBy(1);
    for (; FWheelDelta <= -kNotch; FWheelDelta += kNotch)
        seMatrixSize->stepBy(-1);
}

void TfraColorPicker::SetPickArea(int area) {
    if (!IsPickArea(area))
        area = kCentrePixel;
    FPickArea = area;
    for (QAction* action : actPickArea)
        action->setChecked(action->data().toInt() == area);
    if (FCapturing && !FCaptureBitmap.isNull())
        shpColor->SetBrushColor(PickFrom(FCaptureBitmap));
    ShowPreview();
    // Text, as a person reads it in the settings file.
    WriteSetting(kOwnSettings, kPickAreaSetting, std::to_string(area));
}

void TfraColorPicker::Nudge(QPoint step) {
    if (!FCapturing || FPick.Path != TScreenPickPath::X11Copy)
        return;
    QPoint to = FPlatform.CursorPos() + step;
    const QRect desktop = FPlatform.DesktopPixels();
    if (!desktop.isEmpty())
        to = QPoint(std::clamp(to.x(), desktop.left(), desktop.right()),
                    std::clamp(to.y(), desktop.top(), desktop.bottom()));
    FPlatform.WarpPointer(to);
    // The panels, swatch and preview follow now, not at the next tick: the point is known, and a
    // read of the pointer would only give it back.
    ShowPointer(to);
}

void TfraColorPicker::PickAt(QPoint device) {
    if (!FCapturing || FPick.Path != TScreenPickPath::X11Copy)
        return;
    ShowPointer(device);
    StopCapture();
}

bool TfraColorPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !FCapturing || FPick.Path != TScreenPickPath::X11Copy)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget->window() != window())
        return false;
    const std::optional<QPoint> step = NudgeStep(static_cast<const QKeyEvent&>(*event));
    if (!step)
        return false;
    Guarded(FPlatform, [&] { Nudge(*step); });
    return true;
}

} // namespace tintwell
