#include "platform/save_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <system_error>

#include "core/resource_text.h"
#include "platform/platform_services.h"

namespace tintwell {
namespace {

[[noreturn]] void FailToSave(const std::string& fileName, const QString& reason) {
    throw EPlatformError(
        FormatText(ResString(N_("Cannot write the file \"%s\": %s")), {fileName, reason.toStdString()}));
}

} // namespace

void SaveFileWhole(const std::string& fileName, std::string_view bytes) {
    const QString path = QString::fromStdString(fileName);
    // QSaveFile would report a folder in the file's place only at the rename, in words about a
    // temporary file the user never named.
    if (QFileInfo(path).isDir())
        FailToSave(fileName, QString::fromStdString(std::system_category().message(EISDIR)));
    QSaveFile file(path);
    // Unbuffered, so a write that stops short (a full disk) says so here: through Qt's buffer the
    // shortfall can go unreported and the commit then puts a cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        FailToSave(fileName, file.errorString());
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        FailToSave(fileName, file.errorString());
    }
    if (!file.commit())
        FailToSave(fileName, file.errorString());
}

} // namespace tintwell
