#include "movie/media/jpeg_baseline.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace reelpost::movie {

namespace {

/// Turns libjpeg's fatal errors into a jump back to the call that started the work.
struct ErrorManager : jpeg_error_mgr {
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void ExitWithError(j_common_ptr info) {
    auto* errors = static_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void Silent(j_common_ptr, int) {}

/// A decompressor over data in memory, freed however it ends.
struct Decompressor {
    Decompressor() {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = ExitWithError;
        errors.emit_message = Silent;
        jpeg_create_decompress(&info);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;

    jpeg_decompress_struct info{};
    ErrorManager errors;
};

[[noreturn]] void Fail(const ErrorManager& errors) { throw EJPEGError(std::string("JPEG data: ") + errors.message); }

void CheckColors(const jpeg_decompress_struct& info) {
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        throw EJPEGError("CMYK JPEG pictures cannot be placed in a movie");
}

}  // namespace

JpegDescription DescribeJpeg(ByteSpan data) {
    Decompressor jpeg;
    if (setjmp(jpeg.errors.jump)) Fail(jpeg.errors);
    jpeg_mem_src(&jpeg.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    CheckColors(jpeg.info);
    return {static_cast<int>(jpeg.info.image_width), static_cast<int>(jpeg.info.image_height),
            jpeg.info.progressive_mode != 0};
}

Bytes ToBaseline(ByteSpan data) {
    Decompressor jpeg;
    jpeg_compress_struct out{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool compressing = false;
    if (setjmp(jpeg.errors.jump)) {
        if (compressing) jpeg_destroy_compress(&out);
        std::free(buffer);
        Fail(jpeg.errors);
    }
    jpeg_mem_src(&jpeg.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    CheckColors(jpeg.info);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&jpeg.info);
    out.err = &jpeg.errors;
    jpeg_create_compress(&out);
    compressing = true;
    jpeg_copy_critical_parameters(&jpeg.info, &out);
    // Huffman tables fitted to the picture are still baseline, and smaller.
    out.optimize_coding = TRUE;
    jpeg_mem_dest(&out, &buffer, &size);
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_finish_decompress(&jpeg.info);
    Bytes result(buffer, buffer + size);
    jpeg_destroy_compress(&out);
    std::free(buffer);
    return result;
}

}  // namespace reelpost::movie
