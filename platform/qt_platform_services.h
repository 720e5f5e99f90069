// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <optional>

#include "platform/platform_services.h"
#include "platform/user_store.h"
#include "platform/x11_screen.h"

namespace tintwell {

// Only declared here; FPortalPick refers to it through a QPointer, which needs no complete type.
class TPortalColorPick;

// The platform services on Qt and X11. Needs a QApplication. The per-user store is the file given
// (DefaultUserStorePath() for the program, a temporary folder for tests). The open dialog is
// TOpenPictureDialog.
class TQtPlatformServices : public TPlatformServices {
public:
    // Only the store is set up here; the X server's screen, the pick choice and the portal pick
    // are each made at their first use.
    explicit TQtPlatformServices(std::string userStorePath) : FUserStore(std::move(userStorePath)) {}
    // Gives the store itself, for callers that need more than the keys OpenRegistryKey hands out.
    TUserStore& UserStore() noexcept { return FUserStore; }

    TScreenPickChoice ScreenPickChoice() override;
    void StartScreenPick(TScreenPickDone done) override;
    void CancelScreenPick() noexcept override;
    bool GrabScreen(const QRect& area, QImage& into) override;
    QImage RenderWidget(QWidget& widget) override;
    QPoint CursorPos() const override;
    QRect DesktopPixels() const override;
    void WarpPointer(QPoint device) override;
    TInputGrab GrabInput(QWidget& window, TPointerPress onPress) override;
    void ReleaseInput() noexcept override;
    void BringToForeground(QWidget& window) override;
    void SetFocus(QWidget& control) override;
    QSize PrimaryScreenSize() const override;
    QSize PrimaryScreenPixels() const override;
    std::vector<QRect> ScreenGeometries() const override;
    std::unique_ptr<TMessageTimer> CreateMessageTimer(std::chrono::milliseconds interval,
                                                      std::function<void()> tick) override;
    void Beep() override;
    void SetBusyCursor(bool busy) override;
    void RepaintNow(QWidget& window) override;
    TColor SystemColor(int index) const override;
    const QMimeData* ClipboardData() const override;
    void SetClipboardText(const std::string& text) override;
    void ShowErrorBox(const std::string& caption, const std::string& text) override;
    void ShowWarningBox(const std::string& caption, const std::string& text) override;
    bool ShellOpen(const std::string& target) override;
    std::unique_ptr<TRegistryKey> OpenRegistryKey(std::string_view path, TRegistryAccess access) override;
    std::optional<std::string> OpenPictureDialog(QWidget* parent, const std::vector<TFileFilterRow>& filter,
                                                 const TFilePreviewProvider& preview) override;
    std::optional<TSaveFileChoice> SaveFileDialog(QWidget* parent,
                                                  const std::vector<TFileFilterRow>& filter) override;
    std::string EnvironmentLang() const override;
    std::pair<std::string, std::string> LocaleIsoNames() const override;
    std::uint32_t LocaleIdentifier() const override;
    TFormatSettings LocaleFormats() const override;
    std::unique_ptr<TMappedFile> MapFile(const std::string& fileName) override;
    int DisplayBitsPerPixel() const override;
    QSize DisplayDpi() const override;

private:
    // The X server's screen, made at the first use (there is an application by then); null when
    // not on X11, and Qt's grab serves.
    TX11Screen* X11Screen() const;

    TUserStore FUserStore;
    // Empty until the first ScreenPickChoice, then fixed for the life of the object.
    std::optional<TScreenPickChoice> FScreenPick;
    // Not owned: the application is the pick's parent, and the QPointer turns null when the pick
    // is deleted.
    QPointer<TPortalColorPick> FPortalPick;
    // Mutable, with FX11ScreenTried, so that const queries such as CursorPos and DesktopPixels can
    // make the screen on first use.
    mutable std::unique_ptr<TX11Screen> FX11Screen;
    // Stays true after a failed attempt, so the screen is never looked for twice.
    mutable bool FX11ScreenTried = false;
    // How deeply SetBusyCursor calls are nested; it never goes below 0.
    int FBusyDepth = 0;
    // The filter row of the last open dialog, cancelled ones included; it is checked against the
    // next list's size before use.
    std::size_t FLastFilterRow = 0;
};

} // namespace tintwell
