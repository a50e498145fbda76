#pragma once

#include <functional>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

namespace reelpost::image {

struct ERasterJpegException : Exception {
    using Exception::Exception;
};

/// Real pictures have a few dozen scans at most, while each scan costs a pass over the whole image however few bytes
/// it takes: a small file of thousands would keep the decoder busy for minutes. A file of more is refused.
constexpr int kMostJpegScans = 256;
/// Each scan passes over every block of its components, so the work of decoding is the blocks of all scans. Common
/// encoders' scripts pass over each block five to eight times; beyond a few million blocks, more passes are refused.
constexpr int kMostJpegScanPasses = 16;

struct JpegReadOptions {
    /// Holds the quantisation and Huffman tables that the image leaves out. An error in it throws.
    TStream* TableStream = nullptr;
    /// Leaves the bitmap alone.
    bool ParamsOnly = false;
    /// Delivers the three components as they are stored.
    bool RawYCbCr = false;
    /// Takes IPTC, EXIF and XMP from the segments.
    bool ReadMetadata = true;
    /// CMYK samples are the ink itself, not 255 minus the ink as usual.
    bool InkCMYK = false;
    /// Drops the colour profile's segments once the pixels have been converted through it.
    bool DropAppliedICC = true;
    bool ReadICC = true;
    /// Negative for all of them. Scans beyond the work of these rows are refused, since the library decodes every
    /// scan of the picture before its first row.
    int MaxRows = -1;
    /// The JPEG is one of the blocks of a larger picture, such as a tile of a page: its scans may pass over only as
    /// many blocks as its own size earns, without the allowance of a small picture for all the scans there are.
    bool PartOfPicture = false;
    /// Keeps grey and CMYK images in `ra8g` and `raCMYK`.
    bool NativeFormat = false;
};

/// Reads the JPEG that starts within the next 100 bytes, and answers the number of rows decoded; 0 for a thumbnail.
/// Bad data sets the abort flag. A file that is only cut short is filled up, and counts in `JPEGWarningTotal`.
int ReadJpegStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const JpegReadOptions& options = {});

/// An empty bitmap or a short write sets the abort flag; an encoder error also throws `ERasterJpegException`.
/// Sorts `JPEGMarkers`. With `ink_cmyk`, CMYK samples are stored as the ink itself.
void WriteJpegStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                     bool ink_cmyk = false);

// These restore the stream's position.

/// The position of a JPEG that starts within the next 100 bytes, or -1.
int64_t FindJpegSOI(TStream& stream);
/// The number of bytes up to and including the end marker; all that remain when there is none.
int64_t JpegStreamLength(TStream& stream);
/// Calls `scan` with the component selectors of each scan up to the end marker, for as long as it answers true.
void ForEachJpegScan(TStream& stream, const std::function<bool(ByteSpan selectors)>& scan);
/// The number of application and comment segments up to the end marker, or with `header_only` up to the first scan,
/// counted no further than `most + 1`.
int JpegKeptSegmentCount(TStream& stream, int most, bool header_only);
/// The first `most` of those segments, each with its code, in the order of the file.
std::vector<std::pair<uint8_t, Bytes>> JpegKeptSegments(TStream& stream, int most, bool header_only);
/// Joins the chunks of an embedded colour profile into the image's profile.
void ReadJpegICCProfile(TStream& stream, TIOParamsVals& params);

}  // namespace reelpost::image
