// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_decode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which message numbers jerror.h defines.
#include <jerror.h>

#include "codec/decode_warnings.h"
#include "codec/errors.h"
#include "codec/file_io.h"
#include "codec/limits.h"
#include "core/conversions.h"
#include "core/resource_text.h"

namespace tintwell {
namespace {

// Grayscale files, and every file on a display of 8 bits or fewer, are shown from a palette.
constexpr int kQuantizedColours = 236;
// Our own failure inside the decode, outside libjpeg's message numbers.
constexpr int kNoMemoryForOutput = -1;
// Rows asked of libjpeg per call; it hands out fewer when its output buffer holds fewer.
constexpr int kRowsPerRead = 16;
// A file is read in blocks of this size: few enough calls, and a buffer that stays in the cache
// instead of a copy of the whole file that has to be faulted in page by page. Bytes in memory are
// handed out in blocks of the same size: libjpeg-turbo takes a faster path, which passes over a
// bad code without the warning, while enough bytes remain in the block, so only the same blocks
// make the same warnings.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

// The warnings on the C side, as bits.
constexpr unsigned kEndsEarly = 1u << 0;
constexpr unsigned kCorrupt = 1u << 1;

// ---- The C side. Nothing below up to the end of DecodeC may own a destructor: longjmp leaves
// these frames without unwinding them.

struct TErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    int Code;
    unsigned Warnings;
    // The source ran out of bytes and made up the end marker.
    bool DataEnded;
    // The header is read: what follows is scan data and the markers between scans.
    bool InScans;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<TErrorManager*>(cinfo->err);
    manager->Code = cinfo->err->msg_code;
    std::longjmp(manager->Jump, 1);
}

// Nothing goes to stderr. Trace messages are dropped; the warnings that mean pixels were made up
// are kept, once each, however many times a damaged file repeats them. Once the data has ended,
// every later complaint (the made-up end marker met inside a scan, a restart marker that is not
// there) is that same end.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;
    auto* manager = reinterpret_cast<TErrorManager*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF: manager->DataEnded = true; break;
    // A scan's data broke off at a marker, a restart marker is missing, or a code means nothing:
    // the decoder fills the rest of the segment with nothing.
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE: manager->Warnings |= manager->DataEnded ? kEndsEarly : kCorrupt; break;
    // Bytes skipped before a marker once the scans have begun are scan data the decoder lost its
    // way in; in the header they are only junk between segments.
    case JWRN_EXTRANEOUS_DATA:
        if (manager->InScans)
            manager->Warnings |= manager->DataEnded ? kEndsEarly : kCorrupt;
        break;
    default: break;
    }
}
void OutputMessage(j_common_ptr) {}

struct TDecodeSettings {
    bool Quantize;
    unsigned ScaleDenominator;
    long MaxMemory;
    // Room for kRowsPerRead CMYK rows of the file's full width.
    std::uint8_t* CmykScratch;
};

// The bytes to decode, a block at a time: Size bytes at Data, or the file behind Handle when that
// is not -1. Every pass starts again at the beginning, and the bytes libjpeg sees are exactly the
// data, in the same blocks either way, followed by a made-up end marker: the decode cannot tell
// the two apart.
struct TBlockSource {
    jpeg_source_mgr Base;
    const std::uint8_t* Data;
    std::size_t Size;
    int Handle;
    off_t Offset;   // of the next block
    int ReadError;  // errno of a failed read, 0 if none
    JOCTET* Buffer; // kBlockBytes, for a file
};

void InitBlockSource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<TBlockSource*>(cinfo->src);
    source->Offset = 0;
    source->Base.bytes_in_buffer = 0;
}

boolean FillBlockBuffer(j_decompress_ptr cinfo) {
    static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<TBlockSource*>(cinfo->src);
    ssize_t read;
    if (source->Handle < 0) {
        const auto offset = static_cast<std::size_t>(source->Offset);
        read = static_cast<ssize_t>(std::min(kBlockBytes, source->Size - std::min(offset, source->Size)));
        source->Base.next_input_byte = source->Data + offset;
    } else {
        do {
            read = pread(source->Handle, source->Buffer, kBlockBytes, source->Offset);
        } while (read < 0 && errno == EINTR);
        if (read < 0) {
            source->ReadError = errno;
            ERREXIT(cinfo, JERR_FILE_READ);
        }
        source->Base.next_input_byte = source->Buffer;
    }
    if (read == 0) {
        // Empty data is an error; data that stops early ends here, as libjpeg's memory source ends.
        if (source->Offset == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->Base.next_input_byte = kEndOfImage;
        source->Base.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source->Offset += read;
    source->Base.bytes_in_buffer = static_cast<std::size_t>(read);
    return TRUE;
}

// libjpeg's own skip loop, so that a skip past the end meets the end marker.
void SkipBlockData(j_decompress_ptr cinfo, long bytes) {
    jpeg_source_mgr* source = cinfo->src;
    if (bytes <= 0)
        return;
    while (bytes > static_cast<long>(source->bytes_in_buffer)) {
        bytes -= static_cast<long>(source->bytes_in_buffer);
        source->fill_input_buffer(cinfo);
    }
    source->next_input_byte += bytes;
    source->bytes_in_buffer -= static_cast<std::size_t>(bytes);
}

void TermBlockSource(j_decompress_ptr) {}

void PrepareDecompress(jpeg_decompress_struct& cinfo, TErrorManager& errors, TBlockSource& source) {
    cinfo.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.emit_message = EmitMessage;
    errors.Base.output_message = OutputMessage;
    errors.Code = 0;
    errors.Warnings = 0;
    errors.DataEnded = false;
    errors.InScans = false;
    jpeg_create_decompress(&cinfo);
    source.Base.init_source = InitBlockSource;
    source.Base.fill_input_buffer = FillBlockBuffer;
    source.Base.skip_input_data = SkipBlockData;
    source.Base.resync_to_restart = jpeg_resync_to_restart;
    source.Base.term_source = TermBlockSource;
    source.Base.next_input_byte = nullptr;
    source.Base.bytes_in_buffer = 0;
    cinfo.src = &source.Base;
}

int ReadHeaderC(TBlockSource* source, TJpegHeader* header) {
    jpeg_decompress_struct cinfo;
    TErrorManager errors;
    cinfo.err = nullptr;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return errors.Code == 0 ? JERR_INPUT_EMPTY : errors.Code;
    }
    PrepareDecompress(cinfo, errors, *source);
    jpeg_read_header(&cinfo, TRUE);
    header->Width = static_cast<int>(cinfo.image_width);
    header->Height = static_cast<int>(cinfo.image_height);
    header->Grayscale = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    header->Progressive = cinfo.progressive_mode != 0;
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

void FillLayout(j_decompress_ptr cinfo, TRasterLayout* layout) {
    layout->Width = cinfo->output_width;
    layout->Height = cinfo->output_height;
    layout->WholeRows = true;
    layout->Indexed = cinfo->quantize_colors != 0;
    if (!layout->Indexed)
        return;
    layout->TableSize = cinfo->actual_number_of_colors;
    for (int i = 0; i < cinfo->actual_number_of_colors; ++i) {
        if (cinfo->out_color_components == 1) {
            const int v = cinfo->colormap[0][i];
            layout->Table[static_cast<std::size_t>(i)] = RGB(v, v, v);
        } else {
            layout->Table[static_cast<std::size_t>(i)] =
                RGB(cinfo->colormap[0][i], cinfo->colormap[1][i], cinfo->colormap[2][i]);
        }
    }
}

// CMYK rows to blue, green, red. Adobe writes CMYK inverted (0 is full ink); others store ink
// amounts directly.
void CmykToBgr(const std::uint8_t* in, std::uint8_t* out, JDIMENSION width, bool adobeInverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        const int c = adobeInverted ? in[0] : 255 - in[0];
        const int m = adobeInverted ? in[1] : 255 - in[1];
        const int y = adobeInverted ? in[2] : 255 - in[2];
        const int k = adobeInverted ? in[3] : 255 - in[3];
        out[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// Whether a progressive file has brought every coefficient of every component to its last bit:
// then no scan is missing, even where the data ended before its end marker.
bool FullyRefined(j_decompress_ptr cinfo) {
    if (cinfo->progressive_mode == 0 || cinfo->coef_bits == nullptr)
        return false;
    for (int c = 0; c < cinfo->num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo->coef_bits[c][k] != 0)
                return false;
    return true;
}

int DecodeC(TBlockSource* source, const TDecodeSettings* settings, TRasterSink* sink, TRasterLayout* layout,
            unsigned* warnings) {
    jpeg_decompress_struct cinfo;
    TErrorManager errors;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return errors.Code == 0 ? JERR_INPUT_EMPTY : errors.Code;
    }
    PrepareDecompress(cinfo, errors, *source);
    cinfo.mem->max_memory_to_use = settings->MaxMemory;
    jpeg_read_header(&cinfo, TRUE);
    errors.InScans = true;
    const bool multipleScans = jpeg_has_multiple_scans(&cinfo) != 0;

    cinfo.scale_num = 1;
    cinfo.scale_denom = settings->ScaleDenominator;
    cinfo.do_block_smoothing = TRUE;
    bool cmyk = false;
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        // libjpeg-turbo cannot convert these to BGR: they are converted here.
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
    } else if (settings->Quantize || cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = kQuantizedColours;
        if (cinfo.jpeg_color_space != JCS_GRAYSCALE)
            cinfo.out_color_space = JCS_RGB;
    } else {
        cinfo.out_color_space = JCS_EXT_BGR;
    }
    jpeg_start_decompress(&cinfo);
    FillLayout(&cinfo, layout);
    const std::uint32_t bandRows = sink->Begin(*layout);
    if (bandRows == 0) {
        jpeg_destroy_decompress(&cinfo);
        return kNoMemoryForOutput;
    }
    const bool adobeInverted = cinfo.saw_Adobe_marker != 0;
    const std::size_t cmykRowBytes = std::size_t{cinfo.output_width} * 4;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(bandRows, cinfo.output_height - first);
        const TBandView band = sink->Band(first, count);
        JDIMENSION done = 0;
        while (done < count) {
            JSAMPROW rows[kRowsPerRead];
            const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerRead, count - done);
            for (JDIMENSION i = 0; i < wanted; ++i)
                rows[i] = cmyk ? settings->CmykScratch + cmykRowBytes * i : band.Row(done + i);
            const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows, wanted);
            if (cmyk)
                for (JDIMENSION i = 0; i < read; ++i)
                    CmykToBgr(rows[i], band.Row(done + i), cinfo.output_width, adobeInverted);
            done += read;
        }
        sink->Commit(count);
    }
    // A file of several scans was read whole before the first row came out. If its data ended
    // between two scans, the later ones are missing, unless a progressive file had already
    // refined everything (only its end marker was cut off); which components a sequential file's
    // scans brought is not kept, so its end counts as early. A file of one scan that ends after
    // its last code is whole: the decoder met no marker inside the scan.
    if (errors.DataEnded && multipleScans && !FullyRefined(&cinfo))
        errors.Warnings |= kEndsEarly;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *warnings = errors.Warnings;
    return 0;
}

// ---- The C++ side.

[[noreturn]] void RaiseJpegError(int code) {
    if (code == kNoMemoryForOutput)
        throw EInvalidGraphic(ResString("Not enough memory for the JPEG image"));
    throw EJPEG(FormatText(ResString("JPEG error #%d"), {IntToStr(code)}));
}

TJpegHeader ReadHeader(TBlockSource& source) {
    TJpegHeader header;
    const int code = ReadHeaderC(&source, &header);
    if (code != 0)
        RaiseJpegError(code);
    return header;
}

TDecodeWarnings Decode(TBlockSource& source, const TJpegDecodeOptions& options, TRasterSink& sink) {
    const TJpegHeader header = ReadHeader(source);
    CheckImageSize(header.Width, header.Height);
    std::vector<std::uint8_t> cmykScratch;
    try {
        cmykScratch.resize(std::size_t(header.Width) * 4 * kRowsPerRead);
    } catch (const std::bad_alloc&) {
        RaiseJpegError(kNoMemoryForOutput);
    }
    // The decoder's own buffers (a progressive file keeps all its coefficients) stay within a
    // bound tied to the image limit, so a small file cannot claim gigabytes.
    const std::int64_t maxMemory = std::min<std::int64_t>(MaxImagePixels() * 8, LONG_MAX);
    const TDecodeSettings settings{options.Quantize, options.ScaleDenominator, static_cast<long>(maxMemory),
                                   cmykScratch.data()};
    TRasterLayout layout;
    unsigned bits = 0;
    const int code = DecodeC(&source, &settings, &sink, &layout, &bits);
    if (code != 0)
        RaiseJpegError(code);
    TDecodeWarnings warnings;
    if ((bits & kEndsEarly) != 0)
        warnings.Add(TDecodeWarning::JpegDataEndsEarly);
    if ((bits & kCorrupt) != 0)
        warnings.Add(TDecodeWarning::JpegDataCorrupt);
    return warnings;
}

TBlockSource MemorySource(const std::uint8_t* data, std::size_t size) {
    TBlockSource source{};
    source.Data = data;
    source.Size = size;
    source.Handle = -1;
    return source;
}

} // namespace

TJpegHeader ReadJpegHeader(const std::uint8_t* data, std::size_t size) {
    TBlockSource source = MemorySource(data, size);
    return ReadHeader(source);
}

TDecodeWarnings DecodeJpeg(const std::uint8_t* data, std::size_t size, const TJpegDecodeOptions& options,
                           TRasterSink& sink) {
    TBlockSource source = MemorySource(data, size);
    return Decode(source, options, sink);
}

TDecodeWarnings DecodeJpegFile(const std::string& fileName, const TJpegDecodeOptions& options,
                               TRasterSink& sink) {
    const TFileStream stream(fileName);
    std::vector<JOCTET> buffer(kBlockBytes);
    TBlockSource source{};
    source.Handle = fileno(stream.Handle());
    source.Buffer = buffer.data();
    try {
        return Decode(source, options, sink);
    } catch (const EJPEG&) {
        // libjpeg only saw a read that failed; the file's own error says what happened.
        if (source.ReadError != 0)
            throw EFOpenError(FormatText(ResString("Cannot open file \"%s\". %s"),
                                         {fileName, std::strerror(source.ReadError)}));
        throw;
    }
}

} // namespace tintwell
