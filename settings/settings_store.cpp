// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/format_settings.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

// The vendor word used when the given one holds nothing but blanks and control characters.
constexpr std::string_view kDefaultVendor = "zorVIK";
// The application word that every OpenSettings call puts back, replacing any set before by
// SetApplicationName.
constexpr std::string_view kApplication = "Quelm";

// The live TSettingsModule, through which the free functions below reach the store. It is set only
// once the module's constructor has finished and is cleared first in its destructor.
TSettingsModule* gModule = nullptr;

template <class T> std::vector<std::uint8_t> LittleEndianBytes(T value) {
    // bit_cast gives the bytes in memory order; reversing them on a big-endian host puts the least
    // significant byte first, so an int64 of 1 becomes 01 and seven zero bytes on any host.
    auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    return {bytes.begin(), bytes.end()};
}

double DoubleFromLittleEndian(const std::vector<std::uint8_t>& data) {
    // data must hold at most 8 bytes; ReadSetting passes exactly 8.
    std::array<std::uint8_t, 8> bytes{};
    std::copy(data.begin(), data.end(), bytes.begin());
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<double>(bytes);
}

// The cast to unsigned char makes bytes of 0x80 and above (UTF-8 sequences) count as text; space
// and every control byte count as blank.
bool IsBlankOrControl(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

template <class... Ts> struct TOverloaded : Ts... { using Ts::operator()...; };

} // namespace

TSettingsStore::TSettingsStore(TPlatformServices& platform) : FPlatform(platform) {}

std::string TSettingsStore::KeyPath(std::string_view section) const {
    // The mutex is recursive because ReadSetting and WriteSetting call this while they already
    // hold it.
    const std::lock_guard lock(FLock);
    std::string path = "\\Software\\";
    path += FVendorWord;
    path += '\\';
    path += FApplicationWord;
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

TSettingValue TSettingsStore::ReadSetting(std::string_view section, std::string_view name,
                                          const TSettingValue& defaultValue) {
    const std::lock_guard lock(FLock);
    if (!FOpen || !FHasAccessor)
        return defaultValue;
    std::unique_ptr<TRegistryKey> key;
    try {
        key = FPlatform.OpenRegistryKey(KeyPath(section), TRegistryAccess::Read);
    } catch (const EPlatformError&) {
        // A key that exists but cannot be read: the default, as for a missing one.
        return defaultValue;
    }
    if (!key || !key->ValueExists(name))
        return defaultValue;
    // A value of type None leaves the switch and comes back as the empty value, not as
    // defaultValue.
    switch (key->ValueType(name)) {
    case TRegistryValueType::Text: return key->ReadText(name);
    case TRegistryValueType::Integer: return key->ReadInteger(name);
    case TRegistryValueType::Binary: {
        const std::vector<std::uint8_t> data = key->ReadBinary(name);
        if (data.size() != 8)
            throw EPlatformError(FormatText(ResString("Invalid data type for '%s'"), {name}));
        return TDateTime{DoubleFromLittleEndian(data)};
    }
    case TRegistryValueType::None: break;
    }
    return TSettingValue();
}

void TSettingsStore::WriteSetting(std::string_view section, std::string_view name,
                                  const TSettingValue& value) {
    const std::lock_guard lock(FLock);
    if (!FOpen || !FHasAccessor)
        return;
    std::unique_ptr<TRegistryKey> key;
    try {
        key = FPlatform.OpenRegistryKey(KeyPath(section), TRegistryAccess::WriteCreate);
    } catch (const EPlatformError&) {
        return;
    }
    if (!key)
        return;
    // Kinds without a handler of their own (byte, word, long word, 64-bit integer, text, empty,
    // null) are written as text. A byte 2 is therefore stored as "2" and read back as text, which
    // SettingToInteger parses again; the empty and null values store "".
    std::visit(TOverloaded{
                   [&](std::int16_t i) { key->WriteInteger(name, i); },
                   [&](std::int32_t i) { key->WriteInteger(name, i); },
                   [&](bool b) { key->WriteInteger(name, b ? 1 : 0); },
                   [&](float f) { key->WriteBinary(name, LittleEndianBytes(static_cast<double>(f))); },
                   [&](double d) { key->WriteBinary(name, LittleEndianBytes(d)); },
                   [&](TDateTime d) { key->WriteBinary(name, LittleEndianBytes(d.Value)); },
                   [&](TCurrency c) { key->WriteBinary(name, LittleEndianBytes(c.Amount10000)); },
                   [&](const auto&) { key->WriteText(name, SettingText(value)); },
               },
               value);
}

void TSettingsStore::SetVendorName(std::string_view vendor) {
    const std::lock_guard lock(FLock);
    // The recursive mutex allows this call to OpenSettings while the lock is held; it also resets
    // the application word before the vendor word is set.
    if (!FOpen)
        OpenSettings();
    // all_of is also true for an empty vendor: "" and " \t" both give the default, while " x " is
    // kept with its blanks.
    const bool nothingLeft = std::all_of(vendor.begin(), vendor.end(), IsBlankOrControl);
    FVendorWord = nothingLeft ? std::string(kDefaultVendor) : std::string(vendor);
}

void TSettingsStore::SetApplicationName(std::string_view application) {
    const std::lock_guard lock(FLock);
    if (!FOpen)
        OpenSettings();
    FApplicationWord = application;
}

void TSettingsStore::OpenSettings() {
    const std::lock_guard lock(FLock);
    FApplicationWord = kApplication;
    FHasAccessor = true;
    // FOpen becomes true only after the overrides are read, so on a first opening ReadSetting
    // still sees the store closed and each override returns its fallback.
    ApplyDateOverrides();
    FOpen = true;
}

void TSettingsStore::ApplyDateOverrides() {
    TFormatSettings formats = FormatSettings();
    // An override that cannot be read, or that is not a text, is ignored: start-up goes on with
    // the locale's formats.
    const auto readText = [&](std::string_view name, std::string fallback) -> std::optional<std::string> {
        try {
            // The fallback is the format now in force, so a missing value leaves it unchanged. An
            // integer or an 8-byte binary value is not text and is ignored the same way.
            TSettingValue value = ReadSetting({}, name, std::move(fallback));
            if (auto* text = std::get_if<std::string>(&value))
                return std::move(*text);
        } catch (const Exception&) {
        }
        return std::nullopt;
    };
    // Only the first byte of the stored text is used: "/." gives '/', while an empty text keeps
    // the current separator.
    if (const std::optional<std::string> separator =
            readText("OrvDateSeparator", std::string(1, formats.DateSeparator))) {
        // The separator is one byte: a first character of several bytes (UTF-8) cannot be one.
        if (!separator->empty() && static_cast<unsigned char>(separator->front()) < 0x80)
            formats.DateSeparator = separator->front();
    }
    if (std::optional<std::string> shortFormat = readText("OrvShortDateFormat", formats.ShortDateFormat))
        formats.ShortDateFormat = std::move(*shortFormat);
    SetFormatSettings(formats);
}

void TSettingsStore::CloseSettings() {
    const std::lock_guard lock(FLock);
    // From here until the next OpenSettings, reads return their defaults and writes are dropped;
    // the vendor and application words are kept.
    FHasAccessor = false;
    FOpen = false;
}

bool TSettingsStore::IsOpen() const {
    const std::lock_guard lock(FLock);
    return FOpen;
}

std::string TSettingsStore::VendorWord() const {
    const std::lock_guard lock(FLock);
    return FVendorWord;
}

std::string TSettingsStore::ApplicationWord() const {
    const std::lock_guard lock(FLock);
    return FApplicationWord;
}

TSettingsModule::TSettingsModule(TPlatformServices& platform) {
    // Only one module may live at a time, since the free functions reach the store through
    // gModule.
    if (gModule != nullptr)
        throw std::logic_error("the settings store is already running");
    FHeapStatus = std::make_unique<THeapStatus>();
    FStore = std::make_unique<TSettingsStore>(platform);
    // With the store still closed, this opens it once, with each override returning its fallback,
    // and then sets the vendor word. The OpenSettings that follows finds the store open and reads
    // the overrides under the vendor's key.
    FStore->SetVendorName(kDefaultVendor);
    FStore->OpenSettings();
    gModule = this;
}

TSettingsModule::~TSettingsModule() {
    // Cleared first, so from here the free functions fall back to defaults instead of reaching a
    // store that is being closed.
    gModule = nullptr;
    FStore->CloseSettings();
    FStore.reset();
    FHeapStatus.reset();
}

TSettingValue ReadSetting(std::string_view section, std::string_view name,
                          const TSettingValue& defaultValue) {
    return gModule ? gModule->Store().ReadSetting(section, name, defaultValue) : defaultValue;
}

void WriteSetting(std::string_view section, std::string_view name, const TSettingValue& value) {
    if (gModule)
        gModule->Store().WriteSetting(section, name, value);
}

void SetVendorName(std::string_view vendor) {
    if (gModule)
        gModule->Store().SetVendorName(vendor);
}

void SetApplicationName(std::string_view application) {
    if (gModule)
        gModule->Store().SetApplicationName(application);
}

void OpenSettings() {
    if (gModule)
        gModule->Store().OpenSettings();
}

void CloseSettings() {
    if (gModule)
        gModule->Store().CloseSettings();
}

} // namespace tintwell
