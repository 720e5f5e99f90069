// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "colour/formats.h"

namespace tintwell {
namespace {

// Builds an Error result with no file and the default-empty Format; only Message carries content.
TCommandLine Failure(std::string message) {
    return {TCommandLine::TAction::Error, std::nullopt, {}, std::move(message)};
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine line;
    // The default stands unless --format comes together with --pick, and a Run result keeps it
    // too.
    line.Format = std::string(kDefaultColorFormat);
    // Cleared by "--": after it every argument, even one starting with '-', is taken as a file.
    bool options = true;
    bool pick = false;
    std::optional<std::string> format;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // A lone "-" has size 1, so it falls through and becomes a file name.
        if (options && argument.size() > 1 && argument.front() == '-') {
            // Help and version return at once, whatever follows; only errors in earlier arguments
            // win over them.
            if (argument == "--help" || argument == "-h")
                return {TCommandLine::TAction::Help, std::nullopt, {}, {}};
            if (argument == "--version")
                return {TCommandLine::TAction::Version, std::nullopt, {}, {}};
            if (argument == "--pick") {
                pick = true;
                continue;
            }
            if (argument == "--format") {
                if (i + 1 == arguments.size())
                    return Failure("--format needs a format name (" + ColorFormatNames(", ") + ")");
                // Takes the next argument as the name even when it starts with '-'; a repeated
                // --format keeps the last name.
                format = arguments[++i];
                continue;
            }
            if (argument.starts_with("--format=")) {
                // Nine characters is the length of "--format=", so "--format=NAME" gives "NAME".
                format = argument.substr(9);
                continue;
            }
            return Failure("unknown option '" + argument + "'");
        }
        if (line.File)
            return Failure("one picture at a time: '" + *line.File + "' and '" + argument + "' were given");
        line.File = argument;
    }
    // The name is checked against the table before the --pick rule, so an unknown name is reported
    // even without --pick.
    if (format) {
        if (FindColorFormat(*format) == nullptr)
            return Failure("unknown format '" + *format + "' (" + ColorFormatNames(", ") + ")");
        if (!pick)
            return Failure("--format goes with --pick");
        line.Format = *format;
    }
    if (pick) {
        if (line.File)
            return Failure("--pick takes no picture, but '" + *line.File + "' was given");
        line.Action = TCommandLine::TAction::Pick;
    }
    return line;
}

// Unlike ParseCommandLine, this does not validate or consume option values: "--bogus --help"
// yields Help, and so does "--format --help", where the parser would take --help as the format
// name.
std::optional<TCommandLine::TAction> EarlyAction(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return TCommandLine::TAction::Help;
        if (argument == "--version")
            return TCommandLine::TAction::Version;
    }
    return std::nullopt;
}

std::string UsageText() {
    return "Usage: tintwell [FILE]\n"
           "       tintwell --pick [--format NAME]\n"
           "Opens the colour tool, with FILE (.bmp, .ico, .wmf, .emf, .jpg, .jpeg, .tif or .tiff) opened\n"
           "as Open Image would.\n"
           "  --pick         pick one colour from the screen and print it (exit 0), or nothing when\n"
           "                 cancelled with Esc or a right click (exit 1)\n"
           "  --format NAME  how --pick prints the colour: " +
           ColorFormatNames(", ") + " (default " + std::string(kDefaultColorFormat) +
           ")\n"
           "  -h, --help     this text\n"
           "  --version      the program's version\n";
}

} // namespace tintwell
