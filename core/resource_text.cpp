// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resource_text.h"

#include <utility>

namespace tintwell {
namespace {

// The translator is a function-local static, so it is built at its first use and is ready even for
// calls made while other static objects are still being initialised. It starts empty, and
// ResString treats that as "no translation".
std::function<std::string(std::string_view)>& Translator() {
    static std::function<std::string(std::string_view)> translator;
    return translator;
}

} // namespace

std::string ResString(std::string_view text) {
    const auto& translate = Translator();
    // An empty function means no translator is set, and the text comes back as a copy of itself.
    return translate ? translate(text) : std::string(text);
}

void SetResStringTranslator(std::function<std::string(std::string_view)> translator) {
    Translator() = std::move(translator);
}

// For example, "%s of %d%%" with {"3", "5"} gives "3 of 5%". With no arguments left, "%s" is
// copied as written. Any other letter after "%", such as "%x", is copied unchanged. A lone "%" at
// the very end is kept.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string text;
    // The 16 extra bytes leave room for short arguments. Longer results still grow the string as
    // needed.
    text.reserve(format.size() + 16);
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char conversion = format[i + 1];
            if (conversion == '%') {
                text += '%';
                ++i;
                continue;
            }
            if ((conversion == 's' || conversion == 'd') && next != args.end()) {
                text.append(*next++);
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

} // namespace tintwell
