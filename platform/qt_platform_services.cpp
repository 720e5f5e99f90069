// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_platform_services.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdlib>

#include "core/resource_text.h"
#include "platform/open_picture_dialog.h"
#include "platform/screen_pick.h"

namespace tintwell {
namespace {

// A TMessageTimer built on a QTimer that lives inside the object, so its ticks end when the object
// is destroyed.
class TQtMessageTimer : public TMessageTimer {
public:
    TQtMessageTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
        FTimer.setInterval(interval);
        // The tick is connected once for the timer's life, so SetEnabled only starts and stops it,
        // and enabling it again keeps the same tick and interval.
        QObject::connect(&FTimer, &QTimer::timeout, std::move(tick));
    }
    void SetEnabled(bool enabled) override {
        // QTimer::start on a running timer restarts it, so enabling an enabled timer moves the
        // next tick a full interval away.
        if (enabled)
            FTimer.start();
        else
            FTimer.stop();
    }
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

// The QFile stays open inside the object because Qt's mapping lasts only while the file is open.
class TQtMappedFile : public TMappedFile {
public:
    explicit TQtMappedFile(const std::string& fileName) : FFile(QString::fromStdString(fileName)) {
        if (!FFile.open(QIODevice::ReadOnly))
            throw EPlatformError(FormatText(ResString("Cannot open file \"%s\". %s"),
                                            {fileName, FFile.errorString().toStdString()}));
        // An empty file is not mapped: Data then stays null and Size is 0, and callers must accept
        // that pair.
        if (FFile.size() > 0) {
            FData = FFile.map(0, FFile.size());
            if (FData == nullptr)
                throw EPlatformError(FormatText(ResString("Cannot map file \"%s\". %s"),
                                                {fileName, FFile.errorString().toStdString()}));
        }
    }
    const std::uint8_t* Data() const override { return FData; }
    // Read from the file itself, which matches the mapped length because the whole file is mapped
    // from offset 0.
    std::size_t Size() const override { return static_cast<std::size_t>(FFile.size()); }

private:
    QFile FFile;
    const std::uint8_t* FData = nullptr;
};

// Only red, green and blue go into the TColor; any alpha is dropped.
TColor ToTColor(const QColor& colour) { return RGB(colour.red(), colour.green(), colour.blue()); }

} // namespace

namespace {

// The portal replies at once when it runs, and within seconds when the bus has to start it; the
// user's pick may take a while longer.
constexpr std::chrono::seconds kPortalReplyTimeout{15};
// Both timeouts go to TPortalColorPick when StartScreenPick first makes it.
constexpr std::chrono::minutes kPortalAnswerTimeout{2};

} // namespace

// The choice is worked out on the first call and cached in FScreenPick, so later changes to the
// environment or the bus do not change it.
TScreenPickChoice TQtPlatformServices::ScreenPickChoice() {
    if (!FScreenPick) {
        TPickEnvironment environment;
        environment.Platform = QGuiApplication::platformName().toStdString();
        // A WAYLAND_DISPLAY that is set but empty counts as no Wayland session.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        environment.WaylandSession = wayland != nullptr && *wayland != '\0';
        // The && short-circuits, so the session bus is asked about only when the environment seen
        // so far could need it; otherwise SessionBus stays false.
        environment.SessionBus =
            ScreenPickNeedsBus(environment) && QDBusConnection::sessionBus().isConnected();
        FScreenPick = ChooseScreenPickPath(environment);
    }
    return *FScreenPick;
}

void TQtPlatformServices::StartScreenPick(TScreenPickDone done) {
    // Going through ScreenPickChoice settles the path even when this is the first ask.
    const TScreenPickChoice choice = ScreenPickChoice();
    if (choice.Path != TScreenPickPath::Portal)
        throw EPlatformError("a screen pick was asked for outside the desktop portal's path");
    // The pick object is made at the first Portal start and reused for later ones; FPortalPick is
    // a QPointer, so it reads null once the object has been deleted, and the next start then makes
    // a new one.
    if (FPortalPick.isNull())
        // Owned by the application, so it goes before the bus connection does.
        FPortalPick = new TPortalColorPick(QDBusConnection::sessionBus(), kPortalReplyTimeout,
                                           kPortalAnswerTimeout, QCoreApplication::instance());
    FPortalPick->Start(std::move(done));
}

void TQtPlatformServices::CancelScreenPick() noexcept {
    // Before any pick was started there is no pick object, and nothing to cancel.
    if (!FPortalPick.isNull())
        FPortalPick->Cancel();
}

// Tried once only: a failed attempt leaves FX11Screen null and is not repeated, so every later
// call takes Qt's path instead.
TX11Screen* TQtPlatformServices::X11Screen() const {
    if (!FX11ScreenTried) {
        FX11ScreenTried = true;
        FX11Screen = TX11Screen::ForApplication();
    }
    return FX11Screen.get();
}

bool TQtPlatformServices::GrabScreen(const QRect& area, QImage& into) {
    // On X11 the root window is read directly in device pixels, and none of the scaling below
    // applies.
    if (TX11Screen* x11 = X11Screen())
        return x11->Read(area, into);
    // Elsewhere Qt's grab, in logical pixels, brought to the size asked for.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    const qreal ratio = screen->devicePixelRatio();
    // The device area is turned into logical pixels, with the origin rounded down and the size
    // rounded up. Example at ratio 2: an area at (101,51) of 301x201 gives a logical rect at
    // (50,25) of 151x101.
    const QRect logical(QPoint(qFloor(area.x() / ratio), qFloor(area.y() / ratio)),
                        QSize(qCeil(area.width() / ratio), qCeil(area.height() / ratio)));
    // Window 0 is the root window: the whole virtual desktop, so areas that reach past one
    // monitor still come back at their full size.
    const QImage grabbed =
        screen->grabWindow(0, logical.x(), logical.y(), logical.width(), logical.height()).toImage();
    if (grabbed.isNull())
        return false;
    // Qt's grab is stretched with nearest-neighbour sampling to exactly area.size(), which absorbs
    // the rounding above, and is then converted to Format_RGB32 as the interface promises.
    into = grabbed.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
               .convertToFormat(QImage::Format_RGB32);
    return true;
}

// grab() draws the widget through its own painting, not from the screen, so windows covering it do
// not show.
QImage TQtPlatformServices::RenderWidget(QWidget& widget) { return widget.grab().toImage(); }

QPoint TQtPlatformServices::CursorPos() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // A primary screen is needed even on X11: without one, this raises before the X server is
    // asked.
    if (primary == nullptr)
        throw EPlatformError(ResString("The pointer position is not available: there is no screen"));
    if (TX11Screen* x11 = X11Screen()) {
        if (const std::optional<QPoint> pointer = x11->Pointer())
            return *pointer;
        // On X11 there is no fallback to Qt's position; a query the display does not answer
        // raises.
        throw EPlatformError(ResString("The pointer position is not available: the display does not answer"));
    }
    const QPoint logical = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(logical);
    // Qt's position is logical, so it is scaled by the ratio of the screen under it, or of the
    // primary screen when none holds the point. Example: logical (500,300) at ratio 1.5 gives
    // (750,450).
    const qreal ratio = (screen != nullptr ? screen : primary)->devicePixelRatio();
    return {qRound(logical.x() * ratio), qRound(logical.y() * ratio)};
}

QRect TQtPlatformServices::DesktopPixels() const {
    // The root window always starts at (0,0).
    if (TX11Screen* x11 = X11Screen())
        return {QPoint(0, 0), x11->RootSize()};
    // Starts null; uniting a null QRect with another gives the other, so no screens leave the
    // result empty.
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect logical = screen->geometry();
        // Each screen is scaled by its own ratio. Example: a screen at logical (1920,0) of
        // 1280x720 with ratio 2 gives (3840,0) of 2560x1440.
        desktop |= QRect(QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
                         (QSizeF(logical.size()) * ratio).toSize());
    }
    return desktop;
}

void TQtPlatformServices::WarpPointer(QPoint device) {
    // Without an X server the pointer stays where it is.
    if (TX11Screen* x11 = X11Screen())
        x11->WarpPointer(device);
}

TInputGrab TQtPlatformServices::GrabInput(QWidget& window, TPointerPress onPress) {
    TX11Screen* x11 = X11Screen();
    // Without an X server the result is Failed at once, never Busy, so callers do not keep
    // retrying.
    if (x11 == nullptr)
        return {TGrabOutcome::Failed,
                ResString(N_("The pointer can be taken for a pick only on an X11 display"))};
    // X button numbers mapped to Qt's buttons; any number without a case here comes through as
    // NoButton.
    const auto toQt = [](int button) {
        switch (button) {
        case 1: return Qt::LeftButton;
        case 2: return Qt::MiddleButton;
        case 3: return Qt::RightButton;
        case 8: return Qt::BackButton;
        case 9: return Qt::ForwardButton;
        default: return Qt::NoButton;
        }
    };
    // onPress is moved into the callback handed to the X screen, so it lives as long as that
    // callback does.
    const auto status =
        x11->Grab(window.winId(),
                  [onPress = std::move(onPress), toQt](int button, QPoint at) { onPress(toQt(button), at); });
    using TStatus = TX11Screen::TGrabStatus;
    // A held pointer or keyboard and a window that is not yet viewable are Busy, since they can
    // pass and a later try may work; Refused falls through to Failed.
    switch (status) {
    case TStatus::Grabbed: return {TGrabOutcome::Grabbed, {}};
    case TStatus::PointerHeld:
        return {TGrabOutcome::Busy,
                ResString(N_("Another program holds the pointer, so the pick cannot start"))};
    case TStatus::KeyboardHeld:
        return {TGrabOutcome::Busy,
                ResString(N_("Another program holds the keyboard, so the pick cannot start"))};
    case TStatus::NotViewable:
        return {TGrabOutcome::Busy,
                ResString(N_("The pick cannot start: the picker window is not on the screen"))};
    case TStatus::Refused: break;
    }
    return {TGrabOutcome::Failed,
            ResString(N_("The pick cannot start: the X server refused to grab the pointer"))};
}

void TQtPlatformServices::ReleaseInput() noexcept {
    // FX11Screen is read directly rather than through X11Screen, so releasing never creates the
    // screen; without one, nothing can have been grabbed.
    if (FX11Screen != nullptr)
        FX11Screen->Ungrab();
}

void TQtPlatformServices::BringToForeground(QWidget& window) {
    // raise puts the window above its siblings, and activateWindow then asks for the keyboard
    // focus.
    window.raise();
    window.activateWindow();
}

void TQtPlatformServices::SetFocus(QWidget& control) { control.setFocus(Qt::OtherFocusReason); }

QSize TQtPlatformServices::PrimaryScreenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Logical size; an empty QSize when there is no primary screen.
    return screen ? screen->geometry().size() : QSize();
}

QSize TQtPlatformServices::PrimaryScreenPixels() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    // The logical size times the ratio. Example: 1920x1080 at ratio 1.25 gives 2400x1350.
    return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
}

std::vector<QRect> TQtPlatformServices::ScreenGeometries() const {
    std::vector<QRect> geometries;
    // Logical geometries in Qt's screen order; an empty vector when there are no screens.
    for (const QScreen* screen : QGuiApplication::screens())
        geometries.push_back(screen->geometry());
    return geometries;
}

std::unique_ptr<TMessageTimer> TQtPlatformServices::CreateMessageTimer(std::chrono::milliseconds interval,
                                                                       std::function<void()> tick) {
    return std::make_unique<TQtMessageTimer>(interval, std::move(tick));
}

void TQtPlatformServices::Beep() { QApplication::beep(); }

void TQtPlatformServices::SetBusyCursor(bool busy) {
    // Counted, so that nested busy sections end with the cursor the outermost one found.
    if (busy) {
        // Only the first busy call sets the override cursor; nested calls just count. Example:
        // true, true, false keeps the hourglass, and a second false restores the cursor.
        if (FBusyDepth++ == 0)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (FBusyDepth > 0 && --FBusyDepth == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TQtPlatformServices::RepaintNow(QWidget& window) {
    // repaint paints at once instead of queueing it; processEvents then runs other pending events
    // but leaves out user input, so clicks and keys made meanwhile wait for the event loop.
    window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The classic indexes map onto roles of the active palette, except grey text, which is the
// disabled group's text colour; any index not listed gives the window background colour.
TColor TQtPlatformServices::SystemColor(int index) const {
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return ToTColor(palette.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return ToTColor(palette.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT: return ToTColor(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return ToTColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE: return ToTColor(palette.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW: return ToTColor(palette.color(QPalette::Active, QPalette::Dark));
    case COLOR_GRAYTEXT: return ToTColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT: return ToTColor(palette.color(QPalette::Active, QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return ToTColor(palette.color(QPalette::Active, QPalette::Light));
    case COLOR_INFOTEXT: return ToTColor(palette.color(QPalette::Active, QPalette::ToolTipText));
    case COLOR_INFOBK: return ToTColor(palette.color(QPalette::Active, QPalette::ToolTipBase));
    case COLOR_HOTLIGHT: return ToTColor(palette.color(QPalette::Active, QPalette::Link));
    default: return ToTColor(palette.color(QPalette::Active, QPalette::Window));
    }
}

const QMimeData* TQtPlatformServices::ClipboardData() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard keeps ownership of the returned data; null when there is no clipboard.
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

void TQtPlatformServices::SetClipboardText(const std::string& text) {
    // Without a clipboard the text is silently dropped.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
}

namespace {

void ShowMessageBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
    // Parented to the active window, or top-level when none is active; exec blocks until the user
    // closes the box.
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace

void TQtPlatformServices::ShowErrorBox(const std::string& caption, const std::string& text) {
    ShowMessageBox(QMessageBox::Critical, caption, text);
}

void TQtPlatformServices::ShowWarningBox(const std::string& caption, const std::string& text) {
    ShowMessageBox(QMessageBox::Warning, caption, text);
}

bool TQtPlatformServices::ShellOpen(const std::string& target) {
    // StrictMode leaves an ill-formed target as an invalid QUrl rather than repairing it.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(target), QUrl::StrictMode));
}

std::unique_ptr<TRegistryKey> TQtPlatformServices::OpenRegistryKey(std::string_view path,
                                                                   TRegistryAccess access) {
    // Delegates to the file-backed store given at construction.
    return FUserStore.OpenKey(path, access);
}

std::optional<std::string> TQtPlatformServices::OpenPictureDialog(QWidget* parent,
                                                                  const std::vector<TFileFilterRow>& filter,
                                                                  const TFilePreviewProvider& preview) {
    TOpenPictureDialog dialog(parent, filter, preview);
    // Like a dialog component that lives with its window, the next Open offers the type the user
    // chose last time.
    if (FLastFilterRow < filter.size())
        dialog.SelectFilterRow(FLastFilterRow);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The row is remembered even on cancel; when the dialog reports no row, 0 is kept.
    FLastFilterRow = dialog.FilterRow().value_or(0);
    if (!accepted)
        return std::nullopt;
    return dialog.ChosenFile();
}

std::optional<TSaveFileChoice>
TQtPlatformServices::SaveFileDialog(QWidget* parent, const std::vector<TFileFilterRow>& filter) {
    // Qt's own dialog rather than the desktop's, as the open dialog is ours: the same look, and a
    // filter row that comes back by its index.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The save mode gives the question before replacing an existing file, which QFileDialog asks
    // by default.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList rows;
    for (const TFileFilterRow& row : filter)
        rows.push_back(QString::fromStdString(row.Text));
    dialog.setNameFilters(rows);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The chosen filter is found by its text: rows with the same text give the first one's index,
    // and a filter not in the list gives row 0.
    const qsizetype row = rows.indexOf(dialog.selectedNameFilter());
    return TSaveFileChoice{dialog.selectedFiles().front().toStdString(),
                           row < 0 ? 0 : static_cast<std::size_t>(row)};
}

std::string TQtPlatformServices::EnvironmentLang() const {
    const char* lang = std::getenv("LANG");
    // An unset LANG gives "".
    return lang ? lang : "";
}

std::pair<std::string, std::string> TQtPlatformServices::LocaleIsoNames() const {
    const QLocale locale = QLocale::system();
    // QLocale::name is "language_TERRITORY": "de_AT" gives ("de","AT"), and a name without an
    // underscore such as "C" gives ("C","").
    const QStringList parts = locale.name().split(u'_');
    return {parts.value(0).toStdString(), parts.value(1).toStdString()};
}

std::uint32_t TQtPlatformServices::LocaleIdentifier() const {
    const QLocale locale = QLocale::system();
    // Example: language number 42 and territory number 15 give 0x002A000F.
    return std::uint32_t(locale.language()) << 16 | std::uint32_t(locale.territory());
}

TFormatSettings TQtPlatformServices::LocaleFormats() const { return FormatSettingsFromLocale(""); }

std::unique_ptr<TMappedFile> TQtPlatformServices::MapFile(const std::string& fileName) {
    return std::make_unique<TQtMappedFile>(fileName);
}

int TQtPlatformServices::DisplayBitsPerPixel() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 24 bits when there is no primary screen.
    return screen ? screen->depth() : 24;
}

QSize TQtPlatformServices::DisplayDpi() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 by 96 when there is no primary screen; otherwise the logical DPI, rounded.
    if (screen == nullptr)
        return {96, 96};
    return {qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY())};
}

} // namespace tintwell
