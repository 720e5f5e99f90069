// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/error_box.h"

#include <new>

#include "core/exception.h"
#include "core/resource_text.h"
#include "platform/platform_services.h"

namespace tintwell {
namespace {

// Shared by every caller in the process; true only while ShowErrorBox below waits for the box to
// close.
bool gBoxOpen = false;

} // namespace

std::optional<std::string> ErrorMessage(std::exception_ptr error) noexcept {
    if (!error)
        return std::nullopt;
    // The outer try catches a throw from ResString inside the inner handlers, so the function
    // keeps its noexcept promise.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            return std::nullopt;
        } catch (const std::bad_alloc&) {
            return ResString("Out of memory");
        } catch (const std::exception& e) {
            return std::string(e.what());
        } catch (...) {
            return ResString("Unknown error");
        }
    } catch (...) {
        // The translation of the fallback failed too: say it untranslated.
        return std::string("Unknown error");
    }
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // The byte compares unsigned: "Done!" ends in 0x21 and ")" in 0x29, both below "." (0x2E), so
    // neither gets a stop, while "ü" ends in a byte above 0x7F and does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

void ShowException(TPlatformServices& platform, std::exception_ptr error) noexcept {
    if (gBoxOpen || !error)
        return;
    try {
        const std::optional<std::string> message = ErrorMessage(error);
        if (!message)
            return;
        // Set only once a message exists, so a silent EAbort never blocks a later box.
        gBoxOpen = true;
        struct TClose {
            // Resets the flag even when ShowErrorBox throws, before the catch below swallows it.
            ~TClose() { gBoxOpen = false; }
        } close;
        platform.ShowErrorBox(std::string(kApplicationTitle), ErrorBoxText(*message));
    } catch (...) {
        // Nothing is left to report an error of the error box with; the loop goes on.
    }
}

bool ErrorBoxOpen() noexcept { return gBoxOpen; }

} // namespace tintwell
