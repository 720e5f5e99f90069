// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/save_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <system_error>

#include "core/resource_text.h"
#include "platform/platform_services.h"

namespace tintwell {
namespace {

[[noreturn]] void FailToSave(const std::string& fileName, const std::string& reason) {
    throw EPlatformError(FormatText(ResString(N_("Cannot write the file \"%s\": %s")), {fileName, reason}));
}

} // namespace

std::optional<std::string> ReplaceFileWhole(const std::string& fileName, std::string_view bytes,
                                            const std::function<void()>& beforeReplace) {
    QSaveFile file(QString::fromStdString(fileName));
    // Unbuffered, so a write that stops short (a full disk) says so here: through Qt's buffer the
    // shortfall can go unreported and the commit then puts a cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString().toStdString();
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return file.errorString().toStdString();
    }
    if (beforeReplace)
        beforeReplace();
    if (!file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

void SaveFileWhole(const std::string& fileName, std::string_view bytes) {
    // QSaveFile would report a folder in the file's place only at the rename, in words about a
    // temporary file the user never named.
    if (QFileInfo(QString::fromStdString(fileName)).isDir())
        FailToSave(fileName, std::system_category().message(EISDIR));
    if (const std::optional<std::string> reason = ReplaceFileWhole(fileName, bytes))
        FailToSave(fileName, *reason);
}

} // namespace tintwell
