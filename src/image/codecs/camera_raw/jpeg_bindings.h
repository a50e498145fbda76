#pragma once

#include <cstdio>

#include <jpeglib.h>

#include "platform/base/stream.h"

// A flat set of calls over the JPEG library, for a loader that drives a decompressor step by step with its own input
// handler. Every library error throws `ERasterJpegException`; no abort flag is involved.

namespace reelpost::image {

using JpegFillHandler = boolean (*)(j_decompress_ptr info);

/// A decompressor record that is not yet initialised; it owns its source manager.
jpeg_decompress_struct* JpegNewDecompress();
void JpegFreeDecompress(jpeg_decompress_struct* info);
/// Attaches a new error manager to the decompressor and answers it.
jpeg_error_mgr* JpegNewErrorManager(jpeg_decompress_struct* info);
void JpegFreeErrorManager(jpeg_error_mgr* errors);
void JpegCreateDecompress(jpeg_decompress_struct* info);
void JpegDestroyDecompress(jpeg_decompress_struct* info);
/// Reads from the stream through the codec's own source manager.
void JpegSetStreamSource(jpeg_decompress_struct* info, TStream& stream);
/// Makes `handler` the only source of data from now on; it finds `context` through `JpegFillContext`.
void JpegSetFillInputBuffer(jpeg_decompress_struct* info, JpegFillHandler handler, void* context = nullptr);
void* JpegFillContext(j_decompress_ptr info);
/// For a replacement handler: the block that the library is to read next.
void JpegSetSourceBuffer(jpeg_decompress_struct* info, const uint8_t* data, size_t count);
int JpegReadHeader(jpeg_decompress_struct* info, bool require_image);
/// Works out the size and components of the output from the header, before anything of that size is allocated.
void JpegCalcOutputDimensions(jpeg_decompress_struct* info);
void JpegStartDecompress(jpeg_decompress_struct* info);
int JpegOutputWidth(const jpeg_decompress_struct* info);
int JpegOutputHeight(const jpeg_decompress_struct* info);
int JpegOutputComponents(const jpeg_decompress_struct* info);
int JpegOutputScanline(const jpeg_decompress_struct* info);
/// Rows of samples from the library's memory pool, freed with the decompressor.
JSAMPARRAY JpegAllocSampleArray(jpeg_decompress_struct* info, int pool, int samples_per_row, int rows);
int JpegReadScanlines(jpeg_decompress_struct* info, JSAMPARRAY rows, int count);
void JpegFinishDecompress(jpeg_decompress_struct* info);

}  // namespace reelpost::image
