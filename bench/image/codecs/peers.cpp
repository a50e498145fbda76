#include "peers.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/base/memory_stream.h"

namespace reelpost::image::peer {

void ReadJpeg(ByteSpan file) {
    jpeg_error_mgr errors;
    jpeg_decompress_struct info{.err = jpeg_std_error(&errors)};
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    const size_t row_length = 3 * info.output_width;
    const PixelMemory pixels(row_length, info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.Data() + row_length * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void WriteJpeg(const TRasterBitmap& image, TStream& out) {
    jpeg_error_mgr errors;
    jpeg_compress_struct info{.err = jpeg_std_error(&errors)};
    jpeg_create_compress(&info);
    uint8_t* file = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &file, &size);
    info.image_width = image.Width();
    info.image_height = image.Height();
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    info.dct_method = JDCT_IFAST;
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < image.Height(); ++y) {
        JSAMPROW row = const_cast<uint8_t*>(image.RowPointer(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.WriteBuffer(file, size);
    std::free(file);
}

void ReadPng(ByteSpan file) {
    ViewStream in(file);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, [](png_structp self, png_bytep data, size_t count) {
        static_cast<ViewStream*>(png_get_io_ptr(self))->ReadBuffer(data, count);
    });
    png_read_info(png, info);
    png_set_bgr(png);
    const size_t row_length = png_get_rowbytes(png, info), height = png_get_image_height(png, info);
    const PixelMemory pixels(row_length, height);
    for (size_t y = 0; y < height; ++y) png_read_row(png, pixels.Data() + row_length * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

void WritePng(const TRasterBitmap& image, TStream& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const auto write = [](png_structp self, png_bytep data, size_t count) {
        static_cast<TStream*>(png_get_io_ptr(self))->WriteBuffer(data, count);
    };
    png_set_write_fn(png, &out, write, [](png_structp) {});
    png_set_IHDR(png, info, image.Width(), image.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, 0, 0);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 5);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < image.Height(); ++y) png_write_row(png, image.RowPointer(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void ReadGif(ByteSpan file) {
    ViewStream in(file);
    const auto read = [](GifFileType* self, GifByteType* data, int count) -> int {
        return static_cast<ViewStream*>(self->UserData)->Read(data, count);
    };
    GifFileType* gif = DGifOpen(&in, read, nullptr);
    if (DGifSlurp(gif) != GIF_OK) throw Exception("giflib cannot read the file");
    DGifCloseFile(gif, nullptr);
}

void WriteGif(const TRasterBitmap& image, TStream& out) {
    const auto write = [](GifFileType* self, const GifByteType* data, int count) -> int {
        return static_cast<TStream*>(self->UserData)->Write(data, count);
    };
    GifFileType* gif = EGifOpen(&out, write, nullptr);
    ColorMapObject* colors = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(gif, image.Width(), image.Height(), 8, 0, colors);
    EGifPutImageDesc(gif, 0, 0, image.Width(), image.Height(), false, nullptr);
    for (int y = 0; y < image.Height(); ++y) EGifPutLine(gif, const_cast<uint8_t*>(image.RowPointer(y)), image.Width());
    EGifCloseFile(gif, nullptr);
    GifFreeMapObject(colors);
}

}  // namespace reelpost::image::peer
