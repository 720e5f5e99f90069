// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/one_shot_pick.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "colour/colour.h"
#include "platform/platform_services.h"
#include "platform/termination_signals.h"
#include "settings/zorvik_form.h"
#include "ui/common/error_box.h"
#include "ui/picker/color_picker_window.h"

namespace tintwell {
namespace {

// How often and for how long the grab is tried again while another program holds the pointer or
// the keyboard: a desktop shortcut's own key is often still held by the window manager when the
// program starts, and a window is mapped a moment after it is shown.
constexpr std::chrono::milliseconds kGrabRetry{25};
constexpr std::chrono::milliseconds kGrabPatience{2000};

class TOneShotPick : public QObject {
public:
    TOneShotPick(TPlatformServices& platform, const TColorFormat& format, TfrmColorPicker& picker)
        : FPlatform(platform), FFormat(format), FPicker(picker), FFrame(*picker.fraColorPicker1) {
        // Only the stop's pick counts: pointing into the preview while capturing changes the colour too.
        FPicker.SetOnColorChange([this] {
            if (!FFrame.Capturing())
                FPicked = FPicker.GetColor();
        });
        FPicker.SetOnCaptureStop([this] { Finish(FPicked, FFailure); });
        FFrame.OnCaptureFailure = [this](TfraColorPicker&, const std::string& message) {
            FFailure = message;
        };
        FPicker.installEventFilter(this);
        qApp->installEventFilter(this);
        FGrabRetry.setInterval(kGrabRetry);
        QObject::connect(&FGrabRetry, &QTimer::timeout, this,
                         [this] { Guarded(FPlatform, [this] { TryGrab(); }); });
    }
    ~TOneShotPick() override {
        // The picker's last stop, when it goes, must not reach a pick that is over.
        FPicker.SetOnColorChange(nullptr);
        FPicker.SetOnCaptureStop(nullptr);
        FFrame.OnCaptureFailure = nullptr;
        FPlatform.ReleaseInput();
    }
    TOneShotPick(const TOneShotPick&) = delete;
    TOneShotPick& operator=(const TOneShotPick&) = delete;

    // From the event loop's first turn, so that every way out can end the loop.
    void Start() {
        if (FDone) // a signal came first
            return;
        FPicker.ShowPicker();
        const TScreenPickPath path = FPlatform.ScreenPickChoice().Path;
        try {
            FFrame.pbCaptureClick(); // the capture starts, or the portal is asked, or it says why not
        } catch (...) {
            Finish(std::nullopt, ErrorMessage(std::current_exception()).value_or(std::string()));
            return;
        }
        if (path == TScreenPickPath::X11Copy && !FDone) {
            FGrabClock.start();
            TryGrab();
        }
    }

    std::optional<int> ExitCode() const { return FExitCode; }

    // A way out with nothing picked, as Esc is.
    void Cancel() { Finish(std::nullopt, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A close by the window manager cancels, before the window's own close stops and picks.
        if (watched == &FPicker && event->type() == QEvent::Close) {
            Finish(std::nullopt, {});
            return false;
        }
        // Esc, Return and Enter mean something else here than the picker's stop, and must be
        // taken before its shortcut sees them.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget == nullptr || widget->window() != &FPicker)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() != Qt::Key_Escape && key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
            return false;
        event->accept();
        if (!FDone)
            Guarded(FPlatform, [&] {
                if (key.key() == Qt::Key_Escape)
                    Finish(std::nullopt, {});
                else
                    FFrame.PickAt(FPlatform.CursorPos());
            });
        return true;
    }

private:
    void TryGrab() {
        FGrabRetry.stop();
        if (FDone)
            return;
        const TInputGrab grab = FPlatform.GrabInput(FPicker, [this](Qt::MouseButton button, QPoint at) {
            Guarded(FPlatform, [&] { Pressed(button, at); });
        });
        if (grab.Outcome == TGrabOutcome::Grabbed)
            return;
        if (grab.Outcome == TGrabOutcome::Busy && FGrabClock.elapsed() < kGrabPatience.count()) {
            FGrabRetry.start();
            return;
        }
        Finish(std::nullopt, grab.Reason);
    }

    void Pressed(Qt::MouseButton button, QPoint at) {
        if (FDone)
            return;
        if (button == Qt::LeftButton)
            FFrame.PickAt(at);
        else if (button == Qt::RightButton)
            Finish(std::nullopt, {});
    }

    // The one way out: the grabs given back first, then the colour printed or the reason told.
    void Finish(std::optional<TColor> colour, const std::string& failure) {
        if (FDone)
            return;
        FDone = true;
        FGrabRetry.stop();
        FPlatform.ReleaseInput();
        if (colour) {
            std::fputs((FFormat.Text(ColorToRGB(*colour)) + "\n").c_str(), stdout);
            std::fflush(stdout);
            FExitCode = 0;
        } else {
            if (!failure.empty())
                std::fprintf(stderr, "tintwell: %s\n", ErrorBoxText(failure).c_str());
            FExitCode = 1;
        }
        QApplication::exit(*FExitCode);
    }

    TPlatformServices& FPlatform;
    const TColorFormat& FFormat;
    TfrmColorPicker& FPicker;
    TfraColorPicker& FFrame;
    QTimer FGrabRetry;
    QElapsedTimer FGrabClock;
    std::optional<TColor> FPicked;
    std::string FFailure;
    bool FDone = false;
    std::optional<int> FExitCode;
};

} // namespace

int RunOneShotPick(TPlatformServices& platform, const TColorFormat& format,
                   TTerminationSignals& terminationSignals) {
    TFormPtr<TfrmColorPicker> picker;
    try {
        picker = CreateForm<TfrmColorPicker>(platform, nullptr);
    } catch (...) {
        std::fprintf(stderr, "tintwell: %s\n",
                     ErrorBoxText(ErrorMessage(std::current_exception()).value_or(std::string())).c_str());
        return 1;
    }
    // The picker is a tool window; the pick, not the last window, ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    int exitCode = 1;
    {
        TOneShotPick pick(platform, format, *picker);
        QTimer::singleShot(0, &pick, [&pick, &platform] { Guarded(platform, [&pick] { pick.Start(); }); });
        terminationSignals.SetHandler(
            [&pick, &platform](int) { Guarded(platform, [&pick] { pick.Cancel(); }); });
        const int loop = QApplication::exec();
        terminationSignals.SetHandler(nullptr);
        exitCode = pick.ExitCode().value_or(loop);
    }
    // The picker goes with its placement stored, the pick's callbacks already cleared.
    picker.reset();
    return exitCode;
}

} // namespace tintwell
