// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_platform_services.h"

#include <QWidget>
#include <fstream>
#include <iterator>

namespace tintwell::test {
namespace {

// Reads and writes go straight to the map entry that Registry holds for this path, so a value
// written through one key is seen by every later key opened on the same path. The key keeps
// references to the platform and to that entry, so it must not outlive the TFakePlatformServices
// that made it.
class TFakeRegistryKey : public TRegistryKey {
public:
    TFakeRegistryKey(TFakePlatformServices& platform, std::string path,
                     TFakePlatformServices::TKeyValues& values)
        : FPlatform(platform), FPath(std::move(path)), FValues(values) {}

    bool ValueExists(std::string_view name) const override { return FValues.find(name) != FValues.end(); }
    TRegistryValueType ValueType(std::string_view name) const override {
        const auto it = FValues.find(name);
        if (it == FValues.end())
            return TRegistryValueType::None;
        // Indexed by the variant's alternative index, so this order must match TValue's: string
        // (0) is Text, int32 (1) is Integer and byte vector (2) is Binary. Reordering either one
        // gives wrong types.
        static constexpr TRegistryValueType kTypes[] = {TRegistryValueType::Text, TRegistryValueType::Integer,
                                                        TRegistryValueType::Binary};
        return kTypes[it->second.index()];
    }
    std::string ReadText(std::string_view name) const override { return Get<std::string>(name); }
    std::int32_t ReadInteger(std::string_view name) const override { return Get<std::int32_t>(name); }
    std::vector<std::uint8_t> ReadBinary(std::string_view name) const override {
        return Get<std::vector<std::uint8_t>>(name);
    }
    void WriteText(std::string_view name, std::string_view value) override {
        Write(name, std::string(value));
    }
    void WriteInteger(std::string_view name, std::int32_t value) override { Write(name, value); }
    void WriteBinary(std::string_view name, const std::vector<std::uint8_t>& value) override {
        Write(name, value);
    }

private:
    // A missing name and a value of another type raise the same error. ReadInteger on a name
    // stored by WriteText throws rather than converting.
    template <typename T> T Get(std::string_view name) const {
        const auto it = FValues.find(name);
        if (it == FValues.end() || !std::holds_alternative<T>(it->second))
            throw EPlatformError("Invalid data type for '" + std::string(name) + "'");
        return std::get<T>(it->second);
    }
    void Write(std::string_view name, TFakePlatformServices::TValue value) {
        // The hook runs before anything is logged or stored, so when it raises, neither
        // RegistryWrites nor the stored value changes for that write.
        if (FPlatform.DuringRegistryWrite)
            FPlatform.DuringRegistryWrite(name);
        FPlatform.RegistryWrites.push_back(FPath + "|" + std::string(name));
        // Writing an existing name replaces its value and may change its stored type.
        FValues.insert_or_assign(std::string(name), std::move(value));
    }

    TFakePlatformServices& FPlatform;
    std::string FPath;
    TFakePlatformServices::TKeyValues& FValues;
};

// Holds the whole file in memory; Data stays valid for as long as this object does.
class TFakeMappedFile : public TMappedFile {
public:
    explicit TFakeMappedFile(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}
    const std::uint8_t* Data() const override { return FBytes.data(); }
    std::size_t Size() const override { return FBytes.size(); }

private:
    std::vector<std::uint8_t> FBytes;
};

} // namespace

// grab paints the widget as it would look now, which also works on the offscreen platform.
QImage TFakePlatformServices::RenderWidget(QWidget& widget) { return widget.grab().toImage(); }

void TFakePlatformServices::SetFocus(QWidget& control) { control.setFocus(Qt::OtherFocusReason); }

std::unique_ptr<TRegistryKey> TFakePlatformServices::OpenRegistryKey(std::string_view path,
                                                                     TRegistryAccess access) {
    // Counted before any failure check, so refused and failed opens are included.
    ++RegistryOpens;
    // Each failure flag affects only its own access mode; other access values pass both checks.
    if (access == TRegistryAccess::Read && RegistryUnreadable)
        throw EPlatformError("Cannot read the settings file");
    if (access == TRegistryAccess::WriteCreate && RegistryUncreatable)
        return nullptr;
    auto it = Registry.find(path);
    if (it == Registry.end()) {
        // Reading a path never written gives null and creates nothing. Any other access creates an
        // empty entry, so opening to write leaves the path in Registry even if nothing is written.
        if (access == TRegistryAccess::Read)
            return nullptr;
        it = Registry.emplace(std::string(path), TKeyValues{}).first;
    }
    // std::map entries do not move when others are inserted, so the reference the key keeps stays
    // valid while the entry remains.
    return std::make_unique<TFakeRegistryKey>(*this, std::string(path), it->second);
}

std::unique_ptr<TMappedFile> TFakePlatformServices::MapFile(const std::string& fileName) {
    // Binary mode keeps bytes untranslated; only a failure to open raises, and the whole file is
    // read eagerly.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EPlatformError("Cannot open file \"" + fileName + "\"");
    return std::make_unique<TFakeMappedFile>(
        std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

} // namespace tintwell::test
