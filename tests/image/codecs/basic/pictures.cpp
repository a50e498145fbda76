#include "pictures.h"

#include <random>

#include "image/codecs/jpeg/jpeg.h"
#include "platform/base/file_stream.h"
#include "support/command.h"

namespace reelpost::image {

Pixels PixelsOf(const TRasterBitmap& image, const TRasterMask* mask) {
    Pixels pixels;
    const TRasterBitmap* channel = image.AlphaChannel();
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const TRGB color = image.GetPixelAsRGB(x, y);
            const uint8_t alpha = mask ? mask->GetPixel(x, y) : channel ? channel->GetPixelByte(x, y) : 255;
            pixels.insert(pixels.end(), {color.R, color.G, color.B, alpha});
        }
    }
    return pixels;
}

Pixels JudgedPixels(const std::string& format, ByteSpan file) {
    // The stored samples are wanted, whatever gamma a PNG states; CMYK has to be converted.
    std::vector<std::string> command{"convert-im6", "-define", "jpeg:dct-method=islow", format + ":-[0]"};
    if (format == "png") command.insert(command.end(), {"-set", "colorspace", "sRGB"});
    // Targa files say where their first row goes, which ImageMagick only notes.
    if (format == "tga") command.push_back("-auto-orient");
    command.insert(command.end(), {"-colorspace", "sRGB", "-depth", "16", "-endian", "MSB", "rgba:-"});
    const test::CommandResult result = test::RunCommand(command, AsText(file));
    Pixels pixels;
    for (size_t i = 0; i < result.output.size() && result.status == 0; i += 2) pixels.push_back(result.output[i]);
    return pixels;
}

int LargestDifference(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size() || a.empty()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i | 3] != 0 || b[i | 3] != 0) largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

Pixels Opaque(Pixels pixels) {
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

TRasterBitmap Patchwork(int width, int height, int colors, TRasterPixelFormat format) {
    TRasterBitmap image(width, height, ra8p);
    for (int i = 0; i < colors; ++i) image.SetPaletteEntry(i, MakeRGB(i * 77, i * 77 + 90, 255 - i * 13));
    std::minstd_rand random(width);
    int index = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y % 3 == 0 || random() % 200 == 0) index = random() % colors;
            image.SetPixelByte(x, y, index);
        }
    }
    image.ChangePixelFormat(format);
    return image;
}

TRasterMask AddAlpha(TRasterBitmap& image, bool partial) {
    TRasterMask mask(image.Width(), image.Height(), 8);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const uint8_t alpha = partial ? x * 7 + y : (x + y) % 3 == 0 ? 0 : 255;
            mask.SetPixel(x, y, alpha);
            image.SetAlphaPixel(x, y, alpha);
        }
    }
    return mask;
}

Bytes ReadFile(const std::filesystem::path& path) { return TFileStream(path, fmOpenRead).ReadToEnd(); }

Bytes Joined(std::initializer_list<ByteSpan> parts) {
    Bytes bytes;
    for (ByteSpan part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

Bytes GreyJpeg(int side, int scans, TJPEGColorSpace space) {
    Job job{.bitmap = TRasterBitmap(side, side, ra24RGB)};
    job.bitmap.FillWithValue(TRGBToColor(MakeRGB(128, 128, 128)));
    job.params.JPEGColorSpace = space;
    job.params.JPEGProgressive = scans != 0;
    WriteJpegStream(job.stream, job.bitmap, job.params, job.progress);
    Bytes file = job.stream.Take();
    const std::string_view text = AsText(file), start_of_scan = "\xFF\xDA";
    int count = 0;
    for (size_t at = text.find(start_of_scan); at != text.npos; at = text.find(start_of_scan, at + 2)) ++count;
    const size_t last = text.rfind(start_of_scan), end = text.rfind("\xFF\xD9");
    const Bytes scan(file.begin() + last, file.begin() + end);
    Bytes copies;
    for (; count < scans; ++count) copies.insert(copies.end(), scan.begin(), scan.end());
    file.insert(file.begin() + end, copies.begin(), copies.end());
    return file;
}

}  // namespace reelpost::image
