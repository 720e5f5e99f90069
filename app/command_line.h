// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tintwell {

// What the program's arguments ask for, after Qt has taken its own (-platform, -style...).
struct TCommandLine {
    enum class TAction { Run, Pick, Help, Version, Error };
    TAction Action = TAction::Run;
    std::optional<std::string> File; // Run: the picture to open once the main window shows
    std::string Format;              // Pick: the format table's name the colour is printed in
    std::string Message;             // Error: what is wrong, for standard error
};

// The arguments without the program's name. At most one file; "--" ends the options, so a file
// whose name starts with "-" can follow it; "-" alone is a file name. --pick asks for the one-shot
// pick, with --format NAME (or --format=NAME) naming a format of the colour format table; neither
// takes a file, and --format goes only with --pick. --help (-h) and --version answer at once. Any
// other option, an unknown format, a missing format name and a second file are errors.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Whether the arguments ask for --help or --version before any "--": the program answers those
// without a display, before the application object takes its own arguments.
std::optional<TCommandLine::TAction> EarlyAction(const std::vector<std::string>& arguments);

// The usage text for --help and under an error, with the format table's names.
std::string UsageText();

} // namespace tintwell
