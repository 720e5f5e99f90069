// SPDX-License-Identifier: GPL-3.0-or-later
// tintwell-cli export: a colour's derived set as one of the palette files the window exports.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli.h"
#include "cli/cli_internal.h"
#include "colour/palette_export.h"

namespace tintwell::cli {
namespace {

// Joins the name of every export type with '|', in the order ExportTypes gives them; for three
// types named a, b and c the result is "a|b|c", which the usage messages below show as the
// choices.
std::string ExportTypeNames() {
    std::string names;
    for (const TExportTypeInfo& info : ExportTypes()) {
        if (!names.empty())
            names += '|';
        names.append(info.Name);
    }
    return names;
}

// The mode a new file gets: what the user's umask leaves of rw-rw-rw-, as a plain open would.
mode_t NewFileMode() {
    // The umask can only be read by setting it, so a zero mask is set and the old one put straight
    // back; with a mask of 022 the new file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// One write may take fewer bytes than asked, so the rest is written again until nothing is left; a
// write cut short by a signal is retried, and any other failure, or a write that takes nothing,
// stops with false.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

// Returns an empty text on success and otherwise the system's text for the error, so that the
// caller can show why. A directory at the path is refused before anything is created.
std::string WriteFileWhole(const std::string& path, std::string_view bytes) {
    struct stat existing {};
    const bool exists = stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return std::strerror(EISDIR);
    // A new file beside the old one, renamed over it once it is complete: a reader never sees a
    // part of the file, and a failure leaves the old one as it was.
    std::string temporary = path + ".XXXXXX";
    // mkstemp puts a unique name in place of the six X's and opens the new file, so temporary then
    // holds the real name that is renamed or unlinked below.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return std::strerror(errno);
    int error = 0;
    // An existing file keeps all its permission bits, set-id and sticky bits included. The fsync
    // puts the bytes on disk before the rename makes the name point at them. When errno is zero,
    // EIO stands in so that the failure is never lost.
    if (fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode()) != 0 || !WriteAll(fd, bytes) ||
        fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    // A failed close counts only when nothing failed before it, so the first error is the one
    // reported.
    if (close(fd) != 0 && error == 0)
        error = errno;
    // The temporary is in the same folder as the target, so the rename replaces the old file in
    // one step.
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    // No temporary file is left behind after any failure.
    if (error != 0) {
        unlink(temporary.c_str());
        return std::strerror(error);
    }
    return {};
}

// Options and the colour may come in any order; every usage error returns at once with
// UsageError's code and writes nothing to out.
int RunExport(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              const TRunContext& context) {
    std::optional<TColor> colour;
    const TExportTypeInfo* type = nullptr;
    TGrayCorrectionMode mode = TGrayCorrectionMode::gcMaximized;
    std::optional<std::string> outputFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        TOption option = TOption::No;
        if ((option = OptionValue(args, i, "as", value)) != TOption::No) {
            if (option == TOption::Missing)
                return UsageError(err, Join({"--as needs a file type: ", ExportTypeNames()}));
            type = FindExportType(value);
            if (type == nullptr)
                return UsageError(
                    err, Join({"'", Printable(value), "' is not a file type; use ", ExportTypeNames()}));
        } else if ((option = OptionValue(args, i, "correction", value)) != TOption::No) {
            if (const auto usage = TakeCorrection(option, value, mode, err))
                return *usage;
        } else if (arg == "-o" || arg.starts_with("--output")) {
            if (arg == "-o") {
                if (i + 1 == args.size())
                    return UsageError(err, "-o needs a file name");
                value = args[++i];
            } else if ((option = OptionValue(args, i, "output", value)) == TOption::Missing) {
                return UsageError(err, "--output needs a file name");
            } else if (option == TOption::No) {
                return UsageError(err, Join({"unknown option '", Printable(arg), "' for export"}));
            }
            // An empty name is refused whether it came from -o or from --output.
            if (value.empty())
                return UsageError(err, "-o needs a file name");
            outputFile = std::string(value);
        } else if (arg.starts_with("-") && arg != "-") {
            return UsageError(err, Join({"unknown option '", Printable(arg), "' for export"}));
        } else if (colour) {
            return UsageError(err,
                              Join({"export takes one colour, and '", Printable(arg), "' is a second one"}));
        } else {
            colour = ParseColourArgument(arg);
            if (!colour)
                return UsageError(err, NotAColour(arg));
        }
    }
    if (!colour)
        return UsageError(err, "export needs a colour: #RRGGBB, RRGGBB or R,G,B");
    if (type == nullptr)
        return UsageError(err, Join({"export needs --as with a file type: ", ExportTypeNames()}));
    // Binary bytes go to a terminal only with -o; when stdout is redirected, OutputIsTerminal is
    // false and they are written there.
    if (type->Binary && !outputFile && context.OutputIsTerminal)
        return UsageError(err, Join({"--as ", type->Name,
                                     " writes binary data; give a file with -o or redirect the output"}));

    // The whole file is built before anything is written, so either stdout gets all of it or the
    // file is replaced in one step.
    const std::string bytes = ExportFileBytes(ExportColoursOf(*colour, mode), type->Type);
    if (!outputFile) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return kExitOk;
    }
    const std::string error = WriteFileWhole(*outputFile, bytes);
    if (!error.empty()) {
        err << "tintwell-cli: cannot write '" << PrintableFileName(*outputFile) << "': " << error << '\n';
        return kExitFileFailed;
    }
    return kExitOk;
}

} // namespace tintwell::cli
