// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <array>
#include <exception>
#include <initializer_list>
#include <vector>

#include "cli/cli_internal.h"
#include "colour/colour.h"
#include "colour/contrast.h"
#include "colour/formats.h"
#include "colour/hsv.h"
#include "colour/readouts.h"
#include "core/conversions.h"
#include "core/version.h"

namespace tintwell::cli {
namespace {

constexpr std::string_view kProgram = "tintwell-cli";

// The fixed partners of the JSON contrast block, beside the inverse and the corrected inverse.
constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kBlack = RGB(0, 0, 0);

// The help's two halves; the formats, with their texts for kExampleColour, come between them from
// the table itself, so a format added there is never missing here.
constexpr std::string_view kUsage =
    "Usage: tintwell-cli COMMAND [OPTIONS]\n"
    "\n"
    "Tintwell's colour analysis for scripts.\n"
    "\n"
    "Commands:\n"
    "  show COLOUR [--correction maximized|average|partial] [--json]\n"
    "      The readouts of one colour: the colour itself, its inverse, the inverse\n"
    "      with gray correction (maximized unless chosen), its HSV and its\n"
    "      five-colour palette. The JSON object also holds the colour in every\n"
    "      format and its contrast with white, black, the inverse and the\n"
    "      corrected inverse.\n"
    "  show COLOUR --format FORMAT[,FORMAT...]\n"
    "      The colour in each format named, one line each, the text alone, in the\n"
    "      order given. With --format all, every format as NAME: TEXT.\n"
    "  show - [--correction ...] [--json | --format FORMAT[,FORMAT...]]\n"
    "      The same for each line of standard input, one output line each:\n"
    "      original, inverse, corrected, H,S,V and the five palette colours, or one\n"
    "      JSON object, or the formats' texts joined by tabs (every format with\n"
    "      all). A line that is no colour is reported with its number on\n"
    "      standard error, the others go on, and the exit status is then 1.\n"
    "  contrast COLOUR COLOUR [--json]\n"
    "      The WCAG 2 contrast ratio of two colours, cut to two decimals, and the\n"
    "      level it reaches: AAA (7 and above), AA (4.5), AA large (3) or fail;\n"
    "      for example 4.95:1 AA.\n"
    "  export COLOUR --as gpl|css|json|txt|ase [--correction ...] [-o FILE]\n"
    "      The colour, its inverse, corrected inverse and palette as a GIMP\n"
    "      palette, CSS custom properties, JSON, plain text or Adobe Swatch\n"
    "      Exchange file: to standard output, or to FILE, written whole or not at\n"
    "      all. ASE is binary and is not written to a terminal.\n"
    "  average [--jobs N] [--json] [--format FORMAT] [--strict] FILE...\n"
    "      Each image's average colour: per channel, the level half of the\n"
    "      pixels lie below. N files at once (every core unless told), the\n"
    "      results in the order of the files. The colour is written #RRGGBB\n"
    "      unless another FORMAT is chosen.\n"
    "  stats [--plane PLANE]... [--json] [--strict] FILE\n"
    "      Nine statistics per plane (red, green and blue unless chosen).\n"
    "  histogram --plane PLANE [--json] [--strict] FILE\n"
    "      The 256 counters of one plane.\n"
    "  info [--json] FILE\n"
    "      What was loaded: class, size, and the format's particulars.\n"
    "  --help       Show this help.\n"
    "  --version    Show the version.\n"
    "\n"
    "COLOUR is #RRGGBB or RRGGBB (hexadecimal, either case) or R,G,B (decimal 0..255).\n"
    "FORMAT is one of these names, each shown with its text for #4761F0, or all for\n"
    "every one:\n";

// The colour whose text each format shows in the help; the usage text's #4761F0 must name the same
// colour.
constexpr TColor kExampleColour = RGB(0x47, 0x61, 0xF0);

constexpr std::string_view kUsageEnd =
    "  The name is the nearest CSS colour name, with ~ unless it is exact.\n"
    "FILE is a .bmp, .ico, .wmf, .emf, .jpg, .jpeg, .tif or .tiff image.\n"
    "PLANE is a name or its number: gray (0), red, green, blue, hsv-hue, hsv-saturation,\n"
    "hsv-value, hls-hue, hls-lightness, hls-saturation, cyan, magenta, yellow, black,\n"
    "intensity, luminance (15).\n"
    "A picture the decoder had to complete (a JPEG cut short or with corrupt data, TIFF\n"
    "strips or tiles that cannot be read) is counted as decoded, and each such damage is\n"
    "reported on standard error:\n"
    "  tintwell-cli: warning: FILE: WHAT HAPPENED; the missing part counts in the colour\n"
    "The JSON then holds a \"warnings\" array of these sentences. With --strict the\n"
    "damage is the file's error instead, and the file fails.\n"
    "Exit status: 0 success (warnings or not), 1 a file failed, 2 bad usage.\n";

// The help is the fixed text, then one line per format from ColorFormats() in table order, then
// the closing text.
void WriteUsage(std::ostream& out) {
    out << kUsage;
    // Names are padded so the texts start in one column: a 3-character name gets 8 blanks, while a
    // name of 11 characters or more gets a single blank.
    constexpr std::size_t kTextColumn = 11;
    for (const TColorFormat& format : ColorFormats()) {
        const std::size_t name = format.Name.size();
        out << "  " << format.Name << std::string(name < kTextColumn ? kTextColumn - name : 1, ' ')
            << format.Text(kExampleColour) << '\n';
    }
    out << kUsageEnd;
}

// ModeName indexes this array by the mode's numeric value and TakeCorrection maps an index back
// with GrayCorrectionModeFromIndex, so the order must follow the enumeration's.
constexpr std::array<std::string_view, 3> kModeNames = {"maximized", "average", "partial"};

// Only 1 to 3 decimal digits are taken, so the value cannot exceed 999 before the range check:
// "007" gives 7, while "256" and "2a" give nullopt.
std::optional<int> ParseChannel(std::string_view text) {
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return std::nullopt;
    return value;
}

std::string ModeName(TGrayCorrectionMode mode) {
    return std::string(kModeNames[static_cast<std::size_t>(mode)]);
}

void WriteShowText(std::ostream& out, const TColorReadouts& r, TGrayCorrectionMode mode,
                   const THSVColor& hsv) {
    // Each label is padded to 12 columns, so "corrected" (9 characters) gets 3 blanks; a label
    // must not exceed 12 characters, since the subtraction is unsigned.
    const auto line = [&out](std::string_view label, std::string_view html, std::string_view rgb) {
        out << label << std::string(12 - label.size(), ' ') << html << "  " << rgb;
    };
    const auto readout = [&line](std::string_view label, const TColorReadout& colour) {
        line(label, colour.HTML, ColorToRGBText(colour.Color));
    };
    readout("original", r.Current);
    out << '\n';
    readout("inverse", r.Inverse);
    out << '\n';
    readout("corrected", r.Corrected);
    out << "  (" << ModeName(mode) << ")\n";
    // The HSV components go out as whole numbers through a cast to long long; the label is padded
    // by hand to the same 12 columns.
    out << "hsv         " << IntToStr(static_cast<long long>(hsv.Hue)) << ','
        << IntToStr(static_cast<long long>(hsv.Saturation)) << ','
        << IntToStr(static_cast<long long>(hsv.Value)) << '\n';
    for (std::size_t i = 0; i < r.Palette.size(); ++i) {
        // Palette lines are labelled from scheme 1, one per palette entry, with the entry's own
        // RGB text.
        line(Join({"scheme ", IntToStr(static_cast<long long>(i + 1))}), r.Palette[i].HTML, r.Palette[i].RGB);
        out << '\n';
    }
}

// A contrast as a JSON object; the ratio is a number, cut as people are shown it, so the JSON and
// the text say the same.
std::string ContrastJson(TColor a, TColor b) {
    // The level comes from the full ratio, while the JSON number is the one cut by
    // ContrastRatioNumber.
    const double ratio = ContrastRatio(a, b);
    return Join({"{\"ratio\":", ContrastRatioNumber(ratio),
                 ",\"level\":", JsonString(ContrastLevelName(ContrastLevelOf(ratio))), "}"});
}

void WriteShowJson(std::ostream& out, const TColorReadouts& r, TGrayCorrectionMode mode,
                   const THSVColor& hsv) {
    // Keys appear in a fixed order: the three readouts, the correction, the HSV triple, then the
    // palette array, every format of the table and the contrasts.
    out << "{\"original\":" << JsonString(r.Current.HTML) << ",\"inverse\":" << JsonString(r.Inverse.HTML)
        << ",\"corrected\":" << JsonString(r.Corrected.HTML)
        << ",\"correction\":" << JsonString(ModeName(mode)) << ",\"hsv\":["
        << IntToStr(static_cast<long long>(hsv.Hue)) << ','
        << IntToStr(static_cast<long long>(hsv.Saturation)) << ','
        << IntToStr(static_cast<long long>(hsv.Value)) << "],\"scheme\":[";
    for (std::size_t i = 0; i < r.Palette.size(); ++i)
        out << (i ? "," : "") << JsonString(r.Palette[i].HTML);
    const TColor colour = r.Current.Color;
    out << "],\"formats\":{";
    // comma is empty for the first format and "," after it, so no trailing comma is written.
    const char* comma = "";
    for (const TColorFormat& format : ColorFormats()) {
        out << comma << JsonString(format.Name) << ':' << JsonString(format.Text(colour));
        comma = ",";
    }
    // Every contrast is measured from the original colour, against white, black and the two
    // inverses.
    out << "},\"contrast\":{\"white\":" << ContrastJson(colour, kWhite)
        << ",\"black\":" << ContrastJson(colour, kBlack)
        << ",\"inverse\":" << ContrastJson(colour, r.Inverse.Color)
        << ",\"corrected\":" << ContrastJson(colour, r.Corrected.Color) << "}}\n";
}

// The batch form's line: the three readouts' codes, the HSV and the palette, blank-separated.
void WriteShowLine(std::ostream& out, const TColorReadouts& r, const THSVColor& hsv) {
    // Codes and palette are separated by single blanks and the HSV triple by commas, so splitting
    // the line on blanks gives the fields in order.
    out << r.Current.HTML << ' ' << r.Inverse.HTML << ' ' << r.Corrected.HTML << ' '
        << IntToStr(static_cast<long long>(hsv.Hue)) << ','
        << IntToStr(static_cast<long long>(hsv.Saturation)) << ','
        << IntToStr(static_cast<long long>(hsv.Value));
    for (const auto& cell : r.Palette)
        out << ' ' << cell.HTML;
    out << '\n';
}

// One colour in the chosen formats: the texts alone, one a line, or with "all" each after its name,
// so that a person can tell them apart.
void WriteFormatsText(std::ostream& out, TColor colour, const TFormatChoice& choice) {
    // Formats are written in the order chosen, duplicates included, since AddFormats keeps every
    // name given.
    for (const TColorFormat* format : choice.Formats) {
        if (choice.All)
            out << format->Name << ": ";
        out << format->Text(colour) << '\n';
    }
}

// The batch form's line with --format: the texts joined by tabs, which no format's text holds.
void WriteFormatsLine(std::ostream& out, TColor colour, const TFormatChoice& choice) {
    // tab is empty before the first text, so the line neither starts nor ends with a tab.
    const char* tab = "";
    for (const TColorFormat* format : choice.Formats) {
        out << tab << format->Text(colour);
        tab = "\t";
    }
    out << '\n';
}

// What show writes for each colour: the readouts as text or JSON, or the chosen formats.
struct TShowOutput {
    // Gray correction defaults to maximized when no --correction is given.
    TGrayCorrectionMode Mode = TGrayCorrectionMode::gcMaximized;
    bool Json = false;
    TFormatChoice Formats;
};

// show -: every line of in; a bad line is reported with its number and the rest go on.
int RunShowBatch(std::istream& in, std::ostream& out, std::ostream& err, const TShowOutput& shown) {
    // The status stays kExitOk until a line fails and then stays kExitFileFailed, while later
    // lines are still read and written.
    int code = kExitOk;
    std::string line;
    for (long long number = 1; std::getline(in, line); ++number) {
        // A trailing carriage return from CRLF input is dropped, so "#4761F0\r" parses as seven
        // characters, not eight.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An empty line reaches the parser with size 0, fails its six-character check and is
        // reported like any other bad line.
        const auto colour = ParseColourArgument(line);
        if (!colour) {
            err << kProgram << ": line " << IntToStr(number) << ": " << NotAColour(line) << '\n';
            code = kExitFileFailed;
            continue;
        }
        // Formats, when given, replace the readouts; RunShow has already refused them together
        // with --json.
        if (shown.Formats.Given()) {
            WriteFormatsLine(out, *colour, shown.Formats);
            continue;
        }
        const TColorReadouts readouts = ComputeReadouts(*colour, shown.Mode);
        const THSVColor hsv = ColorToHSV(*colour);
        if (shown.Json)
            WriteShowJson(out, readouts, shown.Mode, hsv);
        else
            WriteShowLine(out, readouts, hsv);
    }
    return code;
}

int RunShow(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    std::optional<std::string> colourText;
    TShowOutput shown;
    // Options and the colour may come in any order; the first usage error found returns status 2
    // at once.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        TOption option = TOption::No;
        if (arg == "--json") {
            shown.Json = true;
        } else if ((option = OptionValue(args, i, "correction", value)) != TOption::No) {
            if (const auto usage = TakeCorrection(option, value, shown.Mode, err))
                return *usage;
        } else if ((option = OptionValue(args, i, "format", value)) != TOption::No) {
            if (const auto usage = AddFormats(option, value, shown.Formats, err))
                return *usage;
        } else if (arg.starts_with("--")) {
            return UsageError(err, Join({"unknown option '", Printable(arg), "' for show"}));
        } else if (colourText) {
            return UsageError(err,
                              Join({"show takes one colour, and '", Printable(arg), "' is a second one"}));
        } else {
            colourText = std::string(arg);
        }
    }
    // Checked after the loop, so the conflict is found whichever of the two options came first.
    if (shown.Json && shown.Formats.Given())
        return UsageError(err, "show takes --format or --json, not both: the JSON holds every format");
    if (!colourText)
        return UsageError(err, "show needs a colour: #RRGGBB, RRGGBB or R,G,B, or - for standard input");
    // Since "-" does not start with "--", it arrives here as the colour text and selects the batch
    // form.
    if (*colourText == "-")
        return RunShowBatch(in, out, err, shown);
    const auto colour = ParseColourArgument(*colourText);
    // For one colour on the command line a bad colour is a usage error, status 2, whereas in the
    // batch form it gives status 1.
    if (!colour)
        return UsageError(err, NotAColour(*colourText));

    if (shown.Formats.Given()) {
        WriteFormatsText(out, *colour, shown.Formats);
        return kExitOk;
    }
    const TColorReadouts readouts = ComputeReadouts(*colour, shown.Mode);
    const THSVColor hsv = ColorToHSV(*colour);
    if (shown.Json)
        WriteShowJson(out, readouts, shown.Mode, hsv);
    else
        WriteShowText(out, readouts, shown.Mode, hsv);
    return kExitOk;
}

int RunContrast(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::vector<TColor> colours;
    bool json = false;
    // Colours are parsed as they arrive, so a malformed first colour is reported before a missing
    // second one.
    for (const std::string_view arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg.starts_with("--")) {
            return UsageError(err, Join({"unknown option '", Printable(arg), "' for contrast"}));
        } else if (colours.size() == 2) {
            return UsageError(
                err, Join({"contrast takes two colours, and '", Printable(arg), "' is a third one"}));
        } else {
            const auto colour = ParseColourArgument(arg);
            if (!colour)
                return UsageError(err, NotAColour(arg));
            colours.push_back(*colour);
        }
    }
    // Reached with zero or one colour, including when only --json was given.
    if (colours.size() != 2)
        return UsageError(err, "contrast needs two colours: #RRGGBB, RRGGBB or R,G,B each");
    if (json) {
        out << ContrastJson(colours[0], colours[1]) << '\n';
    } else {
        // The text form shows the ratio through ContrastRatioText and the level from the same
        // uncut ratio.
        const double ratio = ContrastRatio(colours[0], colours[1]);
        out << ContrastRatioText(ratio) << ' ' << ContrastLevelName(ContrastLevelOf(ratio)) << '\n';
    }
    return kExitOk;
}

} // namespace

// Called once per --format option with the same choice, so repeated options add up: --format a
// --format b equals --format a,b.
std::optional<int> AddFormats(TOption option, std::string_view value, TFormatChoice& choice,
                              std::ostream& err) {
    // The list of names is built only when an error message needs it.
    const auto names = [] { return Join({"use ", ColorFormatNames(", "), ", or all"}); };
    if (option == TOption::Missing || value.empty())
        return UsageError(err, Join({"--format needs a format name; ", names()}));
    // Walks the value name by name: for "x,y" the first pass takes "x" and start moves to 2, the
    // second takes "y" up to the end and returns.
    for (std::size_t start = 0;;) {
        const std::size_t comma = value.find(',', start);
        const std::string_view name =
            value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // A leading, trailing or doubled comma leaves an empty name here, as in "x,".
        if (name.empty())
            return UsageError(err,
                              Join({"'", Printable(value),
                                    "' holds an empty format name; separate the names by single commas"}));
        // "all" labels its lines and a list does not, so a mix of the two would have no one shape.
        const bool all = name == "all";
        const TColorFormat* format = all ? nullptr : FindColorFormat(name);
        if (!all && format == nullptr)
            return UsageError(err, Join({"'", Printable(name), "' is not a format; ", names()}));
        // Refuses any name after an earlier all, in this value or a previous --format, and all
        // after any name already chosen; all twice fails too.
        if (choice.All || (all && choice.Given()))
            return UsageError(err, "--format all stands alone: it takes no other format names");
        // all appends the whole table in its order and marks the choice, which WriteFormatsText
        // uses to label each line.
        if (all) {
            for (const TColorFormat& each : ColorFormats())
                choice.Formats.push_back(&each);
            choice.All = true;
        } else {
            choice.Formats.push_back(format);
        }
        if (comma == std::string_view::npos)
            return std::nullopt;
        start = comma + 1;
    }
}

std::optional<int> TakeCorrection(TOption option, std::string_view value, TGrayCorrectionMode& mode,
                                  std::ostream& err) {
    if (option == TOption::Missing)
        return UsageError(err, "--correction needs a value: maximized, average or partial");
    // The match is exact and case-sensitive; "--correction=" gives an empty value, which matches
    // nothing and is reported as not a correction.
    for (std::size_t i = 0; i < kModeNames.size(); ++i)
        if (value == kModeNames[i]) {
            mode = GrayCorrectionModeFromIndex(static_cast<int>(i));
            return std::nullopt;
        }
    return UsageError(
        err, Join({"'", Printable(value), "' is not a correction; use maximized, average or partial"}));
}

std::string NotAColour(std::string_view text) {
    return Join({"'", Printable(text),
                 "' is not a colour; use #RRGGBB or RRGGBB (hexadecimal) or R,G,B (decimal 0..255)"});
}

// Appends the parts in order; no separator is added, and an empty list gives an empty string.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts)
        joined.append(part);
    return joined;
}

TOption OptionValue(std::span<const std::string> args, std::size_t& i, std::string_view name,
                    std::string_view& value) {
    const std::string_view arg = args[i];
    // substr cannot throw here: position 2 lies within any argument starting with "--", and a
    // shorter remainder simply differs from name.
    if (!arg.starts_with("--") || arg.substr(2, name.size()) != name)
        return TOption::No;
    // rest is what follows the name: "=VALUE", nothing, or more letters, as in "--formats", which
    // is then not this option.
    const std::string_view rest = arg.substr(2 + name.size());
    if (rest.starts_with('=')) {
        value = rest.substr(1);
        return TOption::Value;
    }
    if (!rest.empty())
        return TOption::No;
    // Missing only when the name is the very last argument; otherwise the next argument becomes
    // the value whatever it holds, even "--json".
    if (i + 1 == args.size())
        return TOption::Missing;
    value = args[++i];
    return TOption::Value;
}

int UsageError(std::ostream& err, std::string_view message) {
    err << kProgram << ": " << message << "\nTry 'tintwell-cli --help'.\n";
    return kExitUsage;
}

// Unlike Printable, backslashes and bytes from 0x80 stay as they are and nothing is cut, so a
// UTF-8 name reads as written; a newline becomes \x0A.
std::string PrintableFileName(std::string_view name) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::optional<TColor> ParseColourArgument(std::string_view text) {
    // Any comma selects the decimal form, so a text with a comma is never tried as hexadecimal.
    if (text.find(',') != std::string_view::npos) {
        std::array<int, 3> channels{};
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const std::size_t comma = text.find(',');
            // The first two channels must each be followed by a comma and the third must not:
            // "1,2" fails at the second and "1,2,3,4" at the third.
            if ((i < 2) == (comma == std::string_view::npos))
                return std::nullopt;
            const auto channel = ParseChannel(text.substr(0, comma));
            if (!channel)
                return std::nullopt;
            channels[i] = *channel;
            // After the third channel the text becomes empty; with a trailing comma, as in "1,2,",
            // the empty third channel fails ParseChannel.
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return RGB(channels[0], channels[1], channels[2]);
    }
    // The # is removed only from a seven-character text, so "##4761F" keeps one # and then fails
    // the digit check.
    if (text.size() == 7 && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    std::array<int, 6> digits{};
    for (std::size_t i = 0; i < 6; ++i) {
        // A negative result marks a character that is no hexadecimal digit, and the whole text is
        // refused.
        digits[i] = HexDigitValue(text[i]);
        if (digits[i] < 0)
            return std::nullopt;
    }
    // Each pair is high digit times 16 plus low digit: "4761F0" gives red 0x47 (71), green 0x61
    // (97) and blue 0xF0 (240).
    return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}

std::string Printable(std::string_view text) {
    constexpr std::size_t kLimit = 60;
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < kLimit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too (\x5C), so every \x in a message stands for one escaped
        // byte; DEL and bytes from 0x80 are escaped as well.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        }
    }
    // At most 60 bytes are shown, and "..." follows only when the text is longer, so exactly 60
    // bytes show whole.
    if (text.size() > kLimit)
        shown += "...";
    return shown;
}

std::string JsonString(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (byte < 0x20) {
                json += "\\u00";
                json += kHex[byte >> 4];
                json += kHex[byte & 0x0F];
            } else {
                json += c;
            }
        }
    }
    json += '"';
    return json;
}

int Run(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err,
        const TRunContext& context) {
    // A std::exception escaping any command is reported with its message and counts as a failed
    // file, status 1, not a usage error.
    try {
        if (args.empty())
            return UsageError(err, "no command given");
        const std::string_view command = args.front();
        // Help and version are recognised only as the first argument, so "show --help" is an
        // unknown option for show.
        if (command == "--help" || command == "-h") {
            WriteUsage(out);
            return kExitOk;
        }
        if (command == "--version") {
            out << kProgram << ' ' << ProgramVersion() << '\n';
            return kExitOk;
        }
        if (command == "show")
            return RunShow(args.subspan(1), in, out, err);
        if (command == "contrast")
            return RunContrast(args.subspan(1), out, err);
        if (command == "average")
            return RunAverage(args.subspan(1), out, err);
        if (command == "stats")
            return RunStats(args.subspan(1), out, err);
        if (command == "histogram")
            return RunHistogram(args.subspan(1), out, err);
        if (command == "info")
            return RunInfo(args.subspan(1), out, err);
        if (command == "export")
            return RunExport(args.subspan(1), out, err, context);
        return UsageError(err, Join({"unknown command '", Printable(command), "'"}));
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        return kExitFileFailed;
    }
}

} // namespace tintwell::cli
