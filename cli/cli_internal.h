// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the command implementations of tintwell-cli; not part of its interface.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "colour/colour.h"

namespace tintwell {
struct TColorFormat;
}

namespace tintwell::cli {

// Joins message parts by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
std::string Join(std::initializer_list<std::string_view> parts);

// Writes "tintwell-cli: <message>" and the hint to --help; returns the usage exit code.
int UsageError(std::ostream& err, std::string_view message);

// Whether args[i] is the option `name` ("--name VALUE" or "--name=VALUE"); when it is, value holds
// its value and i has moved past a separate one. `Missing` when "--name" is the last argument.
enum class TOption { No, Value, Missing };
TOption OptionValue(std::span<const std::string> args, std::size_t& i, std::string_view name,
                    std::string_view& value);

// What --format chose: the formats to write, in that order; with "all", every format of the
// table in its order, which a command may write differently (with the names, for one colour).
struct TFormatChoice {
    std::vector<const TColorFormat*> Formats;
    bool All = false;

    bool Given() const noexcept { return !Formats.empty(); }
};

// Adds the names of one --format value (NAME[,NAME...] or all) to choice. An empty or unknown name,
// or "all" beside other names, is a usage error, whose exit code it returns.
std::optional<int> AddFormats(TOption option, std::string_view value, TFormatChoice& choice,
                              std::ostream& err);

// A file name made safe for one line of text: control bytes as \xNN, nothing cut.
std::string PrintableFileName(std::string_view name);

// Takes the value of a --correction option (maximized, average or partial) into mode; a missing
// or unknown value is a usage error, whose exit code it returns.
std::optional<int> TakeCorrection(TOption option, std::string_view value, TGrayCorrectionMode& mode,
                                  std::ostream& err);

// The usage message for a text that is no colour.
std::string NotAColour(std::string_view text);

// Writes the file whole or not at all (a new file beside it, renamed over it when complete; an
// existing file keeps its permissions). "" on success, else the reason; nothing is left behind.
std::string WriteFileWhole(const std::string& path, std::string_view bytes);

int RunExport(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              const TRunContext& context);
int RunAverage(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RunStats(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RunHistogram(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int RunInfo(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace tintwell::cli
