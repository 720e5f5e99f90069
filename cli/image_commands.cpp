// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that count files' pixels: through the streaming road where it reads the file, else
// through the bitmap road (the window's Open Image road); both give the same counts.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_internal.h"
#include "cli/image_road.h"
#include "colour/colour.h"
#include "colour/formats.h"
#include "core/conversions.h"
#include "core/exception.h"
#include "stats/average_colour.h"
#include "stats/histogram.h"

namespace tintwell::cli {
namespace {

// The index of each name is the value of its TPixelPlane, so the order must match the enum: "gray"
// is 0 and "luminance" is 15.
constexpr std::array<std::string_view, kPixelPlaneCount> kPlaneNames = {
    "gray",      "red",     "green",         "blue",           "hsv-hue", "hsv-saturation",
    "hsv-value", "hls-hue", "hls-lightness", "hls-saturation", "cyan",    "magenta",
    "yellow",    "black",   "intensity",     "luminance"};

// A name is looked up first, then a plain number. For example, "5" gives the plane at index 5,
// "hsv-saturation"; "16" is out of range, and "007" is longer than two characters. A leading space
// or sign is refused before the conversion.
std::optional<TPixelPlane> ParsePlane(std::string_view text) {
    for (std::size_t i = 0; i < kPlaneNames.size(); ++i)
        if (text == kPlaneNames[i])
            return static_cast<TPixelPlane>(i);
    std::int32_t number = -1;
    if (text.size() <= 2 && !text.empty() && text.front() != ' ' && text.front() != '+' &&
        text.front() != '-' && TryStrToInt(text, number) && number >= 0 && number < kPixelPlaneCount)
        return static_cast<TPixelPlane>(number);
    return std::nullopt;
}

// Expects a plane within the table; the value indexes it without a check.
std::string_view PlaneName(TPixelPlane plane) { return kPlaneNames[static_cast<std::size_t>(plane)]; }

// 17 significant digits: enough to tell every double apart.
std::string Real(double value) {
    // Thirty-two characters hold 17 digits along with a sign, a point and an exponent.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

// One file's histograms: the streaming road where it reads such a file, else the bitmap road.
TRoadHistograms HistogramsOf(const std::string& file, std::span<const TPixelPlane> planes, unsigned workers) {
    std::string error;
    // A stream road that cannot be loaded fails the file and is marked as taken, so the bitmap
    // road is not tried for it.
    const TImageRoad* stream = LoadRoad(TRoadKind::Stream, error);
    if (stream == nullptr)
        return {true, {}, error, {}};
    TRoadHistograms result = stream->Histograms(file, planes, workers);
    // Taken false means the stream road read nothing of the file, so the bitmap road starts on it
    // afresh.
    if (result.Taken)
        return result;
    const TImageRoad* bitmap = LoadRoad(TRoadKind::Bitmap, error);
    if (bitmap == nullptr)
        return {true, {}, error, {}};
    return bitmap->Histograms(file, planes, workers);
}

// Threads that count beside the decoder when one file has the machine to itself.
unsigned CountingWorkers() { return std::min(std::thread::hardware_concurrency(), 4u); }

// The common option shape: --json, --strict (the commands that count), repeated --plane values
// (stats, histogram), --jobs and --format (average), and file operands.
struct TArgs {
    bool Json = false;
    bool Strict = false;
    // Kept in the order given, repeats included; each one gets its own histogram and line.
    std::vector<TPixelPlane> Planes;
    std::optional<unsigned> Jobs;
    TFormatChoice Formats;
    // Every operand in order: anything that does not begin with "--", and everything after "--".
    std::vector<std::string> Files;
};

// The options a command takes beyond --json.
struct TAllowed {
    bool Strict = false;
    bool Planes = false;
    bool Jobs = false;
    bool Format = false;
};

constexpr unsigned kMostJobs = 1024;

// The whole text must be digits: from_chars takes no sign or space, and "4x", "0" and "1025" are
// all refused.
std::optional<unsigned> ParseJobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs == 0 || jobs > kMostJobs)
        return std::nullopt;
    return jobs;
}

// Returns an exit code after a usage error, or nothing when every argument was taken. An option
// that this command is not allowed falls through to the unknown-option error.
std::optional<int> ParseArgs(std::string_view command, std::span<const std::string> args, TAllowed allowed,
                             TArgs& parsed, std::ostream& err) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        TOption option = TOption::No;
        // Single-dash arguments such as "-" or "-x" are not options here; they become files.
        if (optionsEnded || !arg.starts_with("--")) {
            parsed.Files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            parsed.Json = true;
        } else if (allowed.Strict && arg == "--strict") {
            parsed.Strict = true;
        } else if (allowed.Planes && (option = OptionValue(args, i, "plane", value)) != TOption::No) {
            if (option == TOption::Missing)
                return UsageError(err, "--plane needs a plane name or number");
            const auto plane = ParsePlane(value);
            if (!plane)
                return UsageError(err, Join({"'", Printable(value),
                                             "' is not a plane; see 'tintwell-cli --help' for the names"}));
            parsed.Planes.push_back(*plane);
        } else if (allowed.Jobs && (option = OptionValue(args, i, "jobs", value)) != TOption::No) {
            if (option == TOption::Missing)
                return UsageError(err, "--jobs needs a number");
            parsed.Jobs = ParseJobs(value);
            if (!parsed.Jobs)
                return UsageError(err,
                                  Join({"'", Printable(value), "' is not a number of jobs; use 1 to 1024"}));
        } else if (allowed.Format && (option = OptionValue(args, i, "format", value)) != TOption::No) {
            if (const auto usage = AddFormats(option, value, parsed.Formats, err))
                return usage;
        } else {
            return UsageError(err, Join({"unknown option '", Printable(arg), "' for ", command}));
        }
    }
    return std::nullopt;
}

// Returns kExitFileFailed so that a caller can return it directly or keep it as the run's code.
int FileError(std::ostream& err, const std::string& file, const std::string& message) {
    err << "tintwell-cli: " << PrintableFileName(file) << ": " << message << '\n';
    return kExitFileFailed;
}

// A file whose picture was completed with made-up pixels: each warning on its own line, the file's
// result still written. Under --strict the warnings are the file's error instead, their sentences
// joined into one message, and the file fails as any other would.
void WriteWarnings(std::ostream& err, const std::string& file, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        err << "tintwell-cli: warning: " << PrintableFileName(file) << ": " << warning << '\n';
}

// Joins the sentences with ". ", so the warnings "A" and "B" become "A. B".
std::string StrictError(const std::vector<std::string>& warnings) {
    std::string message;
    for (const std::string& warning : warnings) {
        if (!message.empty())
            message.append(". ");
        message.append(warning);
    }
    return message;
}

void ApplyStrict(bool strict, std::string& error, std::vector<std::string>& warnings) {
    // Nothing changes without --strict, when there are no warnings, or when the file has already
    // failed, since that error stays its message.
    if (!strict || warnings.empty() || !error.empty())
        return;
    error = StrictError(warnings);
    // Cleared so that the warnings are not also written as warnings after becoming the error.
    warnings.clear();
}

// The JSON member that carries the warnings, with its leading comma; nothing when there are none.
std::string JsonWarnings(const std::vector<std::string>& warnings) {
    // Each warning is quoted by JsonString, and a comma goes before every one after the first.
    if (warnings.empty())
        return {};
    std::string json = ",\"warnings\":[";
    for (std::size_t i = 0; i < warnings.size(); ++i)
        json.append(i ? "," : "").append(JsonString(warnings[i]));
    json.append("]");
    return json;
}

// Zero files and two or more files are both usage errors; returns nothing when there is exactly
// one.
std::optional<int> RequireOneFile(std::string_view command, const TArgs& parsed, std::ostream& err) {
    if (parsed.Files.size() != 1)
        return UsageError(err, Join({command, " takes exactly one file"}));
    return std::nullopt;
}

} // namespace

// One file's average colour and its warnings, or why it has none.
struct TAverage {
    // Stays 0 when Error is set; callers look at Error before Colour.
    TColor Colour = 0;
    std::string Error;
    std::vector<std::string> Warnings;
};

// The colour of the three channels' counts, by the window's own rule.
TAverage AverageOf(const std::string& file, unsigned workers) {
    // The histograms come back in this order, so [0], [1] and [2] are red, green and blue.
    constexpr TPixelPlane kChannels[] = {TPixelPlane::ppRed, TPixelPlane::ppGreen, TPixelPlane::ppBlue};
    TRoadHistograms result = HistogramsOf(file, kChannels, workers);
    if (!result.Error.empty())
        return {{}, result.Error, {}};
    return {HistogramAverageColor(result.Histograms[0], result.Histograms[1], result.Histograms[2]),
            {},
            std::move(result.Warnings)};
}

// The files' averages, computed by up to `jobs` threads, each file by one of them; report(i, result)
// runs on the calling thread for every file in the order of the files, as soon as that file and all
// before it are done. At most `jobs` files are read at once; with several, each counts on its own
// thread, with one, a worker counts beside the decoder.
template <class TReport>
void ForEachAverage(const std::vector<std::string>& files, unsigned jobs, TReport report) {
    // jobs is clamped to between 1 and the number of files: 8 jobs over 3 files start 3 threads,
    // and no files leaves 1, whose loop does nothing.
    jobs = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(files.size())));
    if (jobs == 1) {
        // A single file at a time keeps the counting workers, but with several threads each file
        // counts on its own thread only (0 workers), since the other threads already use the
        // cores.
        for (std::size_t i = 0; i < files.size(); ++i)
            report(i, AverageOf(files[i], CountingWorkers()));
        return;
    }
    // One slot per file; a worker fills it under the lock, and the calling thread empties it.
    std::vector<std::optional<TAverage>> done(files.size());
    // Each next++ hands out a distinct index, so every file is read by exactly one thread.
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::condition_variable ready;
    // The jthreads join when the function returns. By then every file has been reported, so each
    // worker has left its loop or is about to.
    std::vector<std::jthread> workers;
    for (unsigned j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++) {
                TAverage result = AverageOf(files[i], 0);
                // Storing under the same lock as the wait below means a notification cannot slip
                // in between the check and the sleep.
                const std::lock_guard guard(lock);
                done[i] = std::move(result);
                // Only the calling thread waits, so waking one waiter is enough.
                ready.notify_one();
            }
        });
    // Reports follow the files' order: a slow first file holds back the output for later files
    // while the workers keep counting.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::unique_lock guard(lock);
        ready.wait(guard, [&] { return done[i].has_value(); });
        TAverage result = std::move(*done[i]);
        // The lock is released before reporting, so the workers can store their results while
        // output is written.
        guard.unlock();
        report(i, std::move(result));
    }
}

int RunAverage(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    TArgs parsed;
    if (const auto usage =
            ParseArgs("average", args, {.Strict = true, .Jobs = true, .Format = true}, parsed, err))
        return *usage;
    // Its line holds one colour before the file's name; several texts there would have no clear end.
    if (parsed.Formats.All || parsed.Formats.Formats.size() > 1)
        return UsageError(err, "average takes one format name, not a list or all");
    if (parsed.Files.empty())
        return UsageError(err, "average needs at least one file");
    // With no --format the colour is written in HTML form.
    const TColorFormat* format = parsed.Formats.Given() ? parsed.Formats.Formats.front() : nullptr;
    const auto colourText = [format](TColor colour) {
        return format != nullptr ? format->Text(colour) : ColorToHTML(colour);
    };
    // A system that reports 0 cores still gets one job.
    const unsigned jobs = parsed.Jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
    // Any failed file sets the file-failure code, but the rest are still averaged and reported.
    int code = kExitOk;
    if (parsed.Json)
        out << '[';
    ForEachAverage(parsed.Files, jobs, [&](std::size_t i, TAverage result) {
        const std::string& file = parsed.Files[i];
        ApplyStrict(parsed.Strict, result.Error, result.Warnings);
        // A failed file still gets a JSON entry carrying its error; in plain text it has no line
        // on out, only its message on err.
        if (!result.Error.empty())
            code = FileError(err, file, result.Error);
        WriteWarnings(err, file, result.Warnings);
        if (parsed.Json) {
            // Entries arrive in file order, so index 0 is the first and every later one is
            // preceded by a comma.
            out << (i ? "," : "") << "{\"file\":" << JsonString(file) << ','
                << (result.Error.empty() ? "\"average\":" + JsonString(colourText(result.Colour))
                                         : "\"error\":" + JsonString(result.Error))
                << JsonWarnings(result.Warnings) << '}';
        } else if (result.Error.empty()) {
            out << colourText(result.Colour) << "  " << PrintableFileName(file) << '\n';
        }
    });
    if (parsed.Json)
        out << "]\n";
    return code;
}

int RunStats(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    TArgs parsed;
    if (const auto usage = ParseArgs("stats", args, {.Strict = true, .Planes = true}, parsed, err))
        return *usage;
    if (const auto usage = RequireOneFile("stats", parsed, err))
        return *usage;
    // With no --plane, the red, green and blue planes are used, in that order.
    if (parsed.Planes.empty())
        parsed.Planes = {TPixelPlane::ppRed, TPixelPlane::ppGreen, TPixelPlane::ppBlue};
    const std::string& file = parsed.Files.front();
    TRoadHistograms counted = HistogramsOf(file, parsed.Planes, CountingWorkers());
    ApplyStrict(parsed.Strict, counted.Error, counted.Warnings);
    // A failed file writes nothing to out, not even the JSON frame.
    if (!counted.Error.empty())
        return FileError(err, file, counted.Error);
    WriteWarnings(err, file, counted.Warnings);
    std::vector<THistogramStatistics> results;
    // The histograms are in the order of the planes asked for, so results[i] belongs to
    // parsed.Planes[i].
    for (const THistogram& histogram : counted.Histograms)
        results.push_back(histogram.GetStatistics());
    if (parsed.Json)
        out << "{\"file\":" << JsonString(file) << ",\"planes\":[";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const THistogramStatistics& s = results[i];
        const std::string_view plane = PlaneName(parsed.Planes[i]);
        if (parsed.Json) {
            // The byte levels are written through int so they appear as numbers; the real values
            // use 17 digits so that they read back exactly.
            out << (i ? "," : "") << "{\"plane\":" << JsonString(plane) << ",\"N\":" << s.N
                << ",\"Minimum\":" << int{s.Minimum} << ",\"Maximum\":" << int{s.Maximum}
                << ",\"Mode\":" << int{s.Mode} << ",\"Median\":" << int{s.Median}
                << ",\"Mean\":" << Real(s.Mean) << ",\"StandardDeviation\":" << Real(s.StandardDeviation)
                << ",\"Skewness\":" << Real(s.Skewness) << ",\"Kurtosis\":" << Real(s.Kurtosis) << '}';
        } else {
            out << plane << ": N " << s.N << ", Minimum " << int{s.Minimum} << ", Maximum " << int{s.Maximum}
                << ", Mode " << int{s.Mode} << ", Median " << int{s.Median} << ", Mean " << Real(s.Mean)
                << ", StandardDeviation " << Real(s.StandardDeviation) << ", Skewness " << Real(s.Skewness)
                << ", Kurtosis " << Real(s.Kurtosis) << '\n';
        }
    }
    if (parsed.Json)
        out << ']' << JsonWarnings(counted.Warnings) << "}\n";
    return kExitOk;
}

int RunHistogram(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    TArgs parsed;
    if (const auto usage = ParseArgs("histogram", args, {.Strict = true, .Planes = true}, parsed, err))
        return *usage;
    // The plane count is checked before the file count, so a missing --plane is reported first.
    if (parsed.Planes.size() != 1)
        return UsageError(err, "histogram needs exactly one --plane");
    if (const auto usage = RequireOneFile("histogram", parsed, err))
        return *usage;
    const std::string& file = parsed.Files.front();
    TRoadHistograms counted = HistogramsOf(file, parsed.Planes, CountingWorkers());
    ApplyStrict(parsed.Strict, counted.Error, counted.Warnings);
    if (!counted.Error.empty())
        return FileError(err, file, counted.Error);
    WriteWarnings(err, file, counted.Warnings);
    const THistogram& histogram = counted.Histograms.front();
    if (parsed.Json) {
        out << "{\"plane\":" << JsonString(PlaneName(parsed.Planes.front())) << ",\"counts\":[";
        // One count per level from 0 to 255, in JSON as a bare array whose index is the level.
        for (std::size_t level = 0; level < 256; ++level)
            out << (level ? "," : "") << histogram.Counts[level];
        out << ']' << JsonWarnings(counted.Warnings) << "}\n";
    } else {
        for (std::size_t level = 0; level < 256; ++level)
            out << level << ' ' << histogram.Counts[level] << '\n';
    }
    return kExitOk;
}

// Only --json is accepted here. Info always goes through the bitmap road, since the stream road
// has none.
int RunInfo(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    TArgs parsed;
    if (const auto usage = ParseArgs("info", args, {}, parsed, err))
        return *usage;
    if (const auto usage = RequireOneFile("info", parsed, err))
        return *usage;
    const std::string& file = parsed.Files.front();
    std::string error;
    const TImageRoad* road = LoadRoad(TRoadKind::Bitmap, error);
    // A road that fails to load becomes the file's error, like a file that cannot be read.
    const TRoadInfo info = road != nullptr ? road->Info(file) : TRoadInfo{{}, error};
    if (!info.Error.empty())
        return FileError(err, file, info.Error);
    if (parsed.Json) {
        out << "{\"file\":" << JsonString(file);
        for (const TInfoField& field : info.Fields)
            out << ',' << JsonString(field.Name) << ':'
                << (field.Text ? JsonString(field.Value) : field.Value);
        out << "}\n";
    } else {
        for (const TInfoField& field : info.Fields)
            out << field.Name << ": " << field.Value << '\n';
    }
    return kExitOk;
}

} // namespace tintwell::cli
