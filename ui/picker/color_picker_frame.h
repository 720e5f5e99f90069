// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/tcolor.h"
#include "platform/platform_services.h"
#include "ui/common/swatch.h"
#include "ui/picker/widgets.h"

namespace tintwell {

// The capture frame: while it captures, every 100 ms it copies the N x N square of screen pixels
// whose centre is the pixel under the pointer, shows it magnified with the centre marked, and fills
// the swatch with the centre's colour; a stop makes that colour the picked one. Where the screen
// cannot be copied (a Wayland session) a capture asks the desktop portal instead, and its colour
// becomes a 1 x 1 capture picked by the same stop; a cancel or a stop before the answer picks
// nothing. Pointing into the preview picks the displayed pixel under the pointer instead. The preview's
// context menu chooses whether a stop picks the centre pixel or the median of an area around it
// (kept in the settings store), its wheel changes the matrix size, and while it captures on X11,
// Ctrl+arrows move the pointer by one device pixel (with Shift by ten). It knows nothing of
// its host, which it tells through three callbacks, each called with the frame and only when assigned. Every
// component is a public member named as designed, with the same objectName; each handler catches at
// its boundary and hands errors to the standard error box.
class TfraColorPicker : public QWidget {
public:
    explicit TfraColorPicker(TPlatformServices& platform, QWidget* parent = nullptr);
    ~TfraColorPicker() override;

    TColor PickedColor() const noexcept { return FPickedColor; }
    bool Capturing() const noexcept { return FCapturing; }
    bool FollowMouse() const noexcept { return FFollowMouse; }
    // The last screen copy, never with the marker; empty until the first capture.
    const QImage& CaptureBitmap() const noexcept { return FCaptureBitmap; }

    // The stop, also when not capturing: the stored capture's centre becomes the picked colour
    // (when there is a capture), then OnCaptureStop runs. While the portal is asked, it ends the
    // wait instead and picks nothing.
    void StopCapture();
    // Whether a capture waits for the desktop portal's answer.
    bool AskingPortal() const noexcept { return FAskingPortal; }

    std::function<void(TfraColorPicker&)> OnColorChange;
    std::function<void(TfraColorPicker&)> OnCaptureStart;
    std::function<void(TfraColorPicker&)> OnCaptureStop;
    // When assigned, a portal that fails tells its message here, before OnCaptureStop, instead of
    // raising it into the error box: the one-shot pick prints it.
    std::function<void(TfraColorPicker&, const std::string& message)> OnCaptureFailure;

    // The colour of a bitmap's centre pixel, ((W - 1) div 2, (H - 1) div 2).
    static TColor CenterPixel(const QImage& bitmap);
    // Draws the marker on a bitmap: around its centre pixel, a ring three pixels across in
    // clGrayText, filled with the stored capture's centre colour.
    void DrawMarker(QImage& bitmap) const;

    // What a stop picks: kCentrePixel (the centre pixel, as designed), 3, 5 or 9 (the median of
    // that square around the centre) or kWholeSquare (the median of the whole capture). Read from
    // the settings store ("PickArea" under "Tintwell") when the frame is made; a stored value that
    // is none of these means the centre pixel.
    static constexpr int kCentrePixel = 1;
    static constexpr int kWholeSquare = 0;
    int PickArea() const noexcept { return FPickArea; }
    // The context menu's handler: takes the area (one of the values above), shows its marker and
    // the swatch's new colour at once, and stores it; raises EPlatformError when it cannot be
    // stored, keeping it for this run all the same.
    void SetPickArea(int area);
    // The square of a capture of that size that the area covers, in the capture's pixels: centred
    // on the centre pixel, the whole capture when the area is larger or kWholeSquare.
    static QRect AreaRect(QSize capture, int area);
    // Where the area's marker lies: one pixel around AreaRect, kept inside the capture.
    static QRect AreaMarkerRect(QSize capture, int area);
    // What a stop would pick from the capture: its centre pixel, or per channel the half-count
    // level of the area (BitmapAverageColor, the rule of an image's colour). Format_RGB32.
    TColor PickFrom(const QImage& capture);

    // While capturing on X11: moves the pointer by step (device pixels), kept on the desktop, and
    // runs the tick at the new place at once. Elsewhere nothing.
    void Nudge(QPoint step);
    // While capturing on X11: copies the square around a desktop point (device pixels) as a tick
    // does, then stops, picking from it. Elsewhere nothing.
    void PickAt(QPoint device);

    QLineEdit* Edit1;
    TMatrixSpinBox* seMatrixSize;
    QFrame* pnlCapture;
    TMagnifier* Image1;
    QCheckBox* cbShowMarker;
    TShape* shpColor;
    QPushButton* pbCapture;
    QStatusBar* StatusBar1;
    QActionGroup* alColorPicker;
    QAction* actStop;
    std::unique_ptr<TMessageTimer> Timer1;
    // The preview's context menu, in its order: the centre pixel, 3 x 3, 5 x 5, 9 x 9, the whole
    // square; each action's data is its area.
    QActionGroup* alPickArea;
    std::array<QAction*, 5> actPickArea{};

    // The status bar's three panels, 50 wide each: the pointer's x, its y, nothing.
    std::array<QLabel*, 3> Panels{};

    // The handlers, as the controls call them.
    void Timer1Timer();
    void pbCaptureClick();
    void actStopExecute();
    void Image1MouseMove(QPoint position);
    void Image1MouseUp(Qt::MouseButton button);
    void cbShowMarkerClick();
    // The wheel over the preview, in eighths of a degree (120 a notch): a step of the matrix size
    // a notch, as Up and Down; a touchpad's smaller steps add up to a notch first.
    void Image1Wheel(int delta);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The nudge keys, wherever the keyboard is in the hosting window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tick after its pointer read: the panels, the keyboard, the capture around cursor.
    void ShowPointer(QPoint cursor);
    // Copies the square around cursor, the pointer as the tick read it.
    void CaptureScreen(QPoint cursor);
    void SetPickedColor(TColor color);
    void StartCapture();
    void PortalAnswered(TScreenPickOutcome outcome, TColor colour, const std::string& reason);
    void EndCapture(bool pick);
    bool FrameHasFocus() const;
    void SetCaptureCaption(const char* caption);
    void ShowPreview();

    TPlatformServices& FPlatform;
    TScreenPickChoice FPick;
    bool FAskingPortal = false;
    TColor FPickedColor = clNone;
    bool FFollowMouse = true;
    bool FCapturing = false;
    bool FCursorFailureReported = false;
    QImage FCaptureBitmap;
    int FPickArea = kCentrePixel;
    int FWheelDelta = 0;                   // wheel eighths not yet a whole notch
    std::vector<std::uint8_t> FAreaPixels; // the area as 24-bit rows, reused tick after tick
};

} // namespace tintwell
