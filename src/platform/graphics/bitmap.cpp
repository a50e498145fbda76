#include "platform/graphics/bitmap.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/rounding.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

namespace {

constexpr int kBitCounts[] = {1, 4, 8, 16, 16, 24, 32};
constexpr uint32_t kOpaque = 0xFF000000;

constexpr size_t RowLengthOf(int width, TPixelFormat format) {
    return (int64_t{width} * kBitCounts[format] + 31) / 32 * 4;
}

Bytes AllocateRows(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0) throw EInvalidOperation("Invalid bitmap size");
    const size_t row_length = RowLengthOf(width, format);
    if (height != 0 && row_length > size_t{INT32_MAX} / height)
        throw EOutOfResources("Not enough memory for the bitmap");
    return Bytes(row_length * height);
}

std::vector<TColor> StandardPalette(TPixelFormat format) {
    if (format > pf8bit) return {};
    if (format == pf1bit) return {clBlack, clWhite};
    std::vector<TColor> palette{clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
    if (format == pf4bit) return palette;
    for (int i = 0; i < 216; ++i) palette.push_back(RGB(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51));
    for (int level = 8; palette.size() < 256; level += 10) palette.push_back(RGB(level, level, level));
    return palette;
}

constexpr uint32_t ToArgb(TColor color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

/// Widens the field of `bits` bits at `shift` to eight, so that all ones give 255.
constexpr int Widen(uint16_t word, int shift, int bits) {
    const int field = word >> shift & ((1 << bits) - 1);
    return field << (8 - bits) | field >> (2 * bits - 8);
}

uint8_t NearestEntry(std::span<const TColor> palette, uint32_t argb) {
    const auto distance = [&](TColor color) {
        const int red = GetRValue(color) - qRed(argb), green = GetGValue(color) - qGreen(argb),
                  blue = GetBValue(color) - qBlue(argb);
        return red * red + green * green + blue * blue;
    };
    return std::ranges::min_element(palette, {}, distance) - palette.begin();
}

/// Where pixel `x` lies in a row of palette indexes.
struct IndexField {
    IndexField(size_t x, int bits)
        : byte(x * bits / 8), shift(8 - bits - x * bits % 8), mask(((1 << bits) - 1) << shift) {}

    size_t byte;
    int shift;
    int mask;
};

/// Whether a picture of `size` in `format` is within what the image reader agrees to allocate, which it
/// counts at four bytes a pixel whatever the format.
bool FitsReaderLimit(QSize size, QImage::Format format) {
    if (size.isEmpty() || format == QImage::Format_Invalid) return false;
    const int64_t limit = int64_t{QImageReader::allocationLimit()} * 1024 * 1024;
    return limit == 0 || int64_t{size.width()} * 4 * size.height() <= limit;
}

/// The width and height that a BMP file declares.
struct BmpSize {
    int64_t width;
    int64_t height;
};

/// Where `bytes` are an uncompressed BMP file whose pixels run past their end, the size it declares; a file that
/// lacks only its last row's padding holds its picture.
std::optional<BmpSize> CutShortBmp(ByteSpan bytes) {
    const auto word = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
        return value;
    };
    if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const uint32_t header = word(14, 4);
    const bool core = header == 12;
    if (!core && (header < 40 || bytes.size() < 34)) return std::nullopt;
    // The old 12-byte header holds unsigned 16-bit sizes.
    const int64_t width = core ? int64_t{word(18, 2)} : int64_t{int32_t(word(18, 4))};
    const int64_t height = core ? int64_t{word(20, 2)} : std::abs(int64_t{int32_t(word(22, 4))});
    const int64_t bits = word(core ? 24 : 28, 2);
    const uint32_t compression = core ? 0 : word(30, 4);
    // Runs and embedded pictures may end early by their own marks; other layouts are the reader's to judge.
    if ((compression != 0 && compression != 3 && compression != 6) || width <= 0 || height == 0 || bits == 0 ||
        bits > 32)
        return std::nullopt;
    const int64_t row = (width * bits + 31) / 32 * 4;
    const int64_t rest = int64_t(bytes.size()) - int64_t{word(10, 4)} - (width * bits + 7) / 8;
    if (rest >= 0 && rest / row >= height - 1) return std::nullopt;
    return BmpSize{width, height};
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format)
    : content_{width, height, format, AllocateRows(width, height, format), StandardPalette(format)} {}

TBitmap::TBitmap(const TBitmap& other) : TGraphic(), content_(other.content_) {}

TBitmap::TBitmap(TBitmap&& other) noexcept : content_(std::exchange(other.content_, {})) {}

TBitmap& TBitmap::operator=(TBitmap other) {
    content_ = std::move(other.content_);
    Changed();
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TPersistent& source) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(&source);
    if (bitmap == nullptr) return TGraphic::Assign(source);
    *this = *bitmap;
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    Bytes rows = AllocateRows(width, height, PixelFormat());
    const size_t row_length = RowLengthOf(width, PixelFormat());
    const size_t shared = (static_cast<size_t>(std::min(width, Width())) * BitCount() + 7) / 8;
    for (int y = 0; y < std::min(height, Height()); ++y) std::copy_n(ScanLine(y), shared, rows.data() + y * row_length);
    content_.rows = std::move(rows);
    content_.width = width;
    content_.height = height;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == PixelFormat()) return;
    TBitmap converted(Width(), Height(), format);
    std::vector<uint32_t> pixels(Width());
    for (int y = 0; y < Height(); ++y) {
        ReadArgb(0, y, pixels);
        converted.WriteArgb(0, y, pixels);
    }
    converted.SetTransparentColor(TransparentColor());
    converted.SetScale(Scale());
    *this = std::move(converted);
}

int TBitmap::BitCount() const { return kBitCounts[PixelFormat()]; }

size_t TBitmap::RowLength() const { return RowLengthOf(Width(), PixelFormat()); }

const uint8_t* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= Height()) throw EInvalidOperation("Scan line index out of range");
    return content_.rows.data() + y * RowLength();
}

uint8_t* TBitmap::ScanLine(int y) { return const_cast<uint8_t*>(std::as_const(*this).ScanLine(y)); }

void TBitmap::SetPalette(std::span<const TColor> colors) {
    for (size_t i = 0; i < content_.palette.size(); ++i) content_.palette[i] = i < colors.size() ? colors[i] : clBlack;
}

bool TBitmap::Monochrome() const { return Palette() == StandardPalette(pf1bit); }

TSize TBitmap::LogicalSize() const { return {Round(Width() / Scale()), Round(Height() / Scale())}; }

void TBitmap::CheckRun(int x, size_t count) const {
    if (x < 0 || x + count > static_cast<size_t>(Width())) throw EInvalidOperation("Pixel index out of range");
}

void TBitmap::ReadArgb(int x, int y, std::span<uint32_t> pixels) const {
    CheckRun(x, pixels.size());
    const uint8_t* row = ScanLine(y);
    const auto read = [&](auto pixel_at) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = pixel_at(x + i);
    };
    const auto read_words = [&](int green_bits) {
        read([&](size_t i) {
            const auto word = Load<uint16_t>(row + 2 * i);
            return qRgb(Widen(word, 5 + green_bits, 5), Widen(word, 5, green_bits), Widen(word, 0, 5));
        });
    };
    switch (PixelFormat()) {
        case pf32bit:
            return read(
                [&, alpha = HasAlpha() ? 0 : kOpaque](size_t i) { return Load<uint32_t>(row + 4 * i) | alpha; });
        case pf24bit: return read([&](size_t i) { return qRgb(row[3 * i + 2], row[3 * i + 1], row[3 * i]); });
        case pf16bit: return read_words(6);
        case pf15bit: return read_words(5);
        default:
            return read([&](size_t i) {
                const IndexField field(i, BitCount());
                return ToArgb(Palette()[(row[field.byte] & field.mask) >> field.shift]);
            });
    }
}

void TBitmap::WriteArgb(int x, int y, std::span<const uint32_t> pixels) {
    CheckRun(x, pixels.size());
    uint8_t* row = ScanLine(y);
    const auto write = [&](auto put) {
        for (size_t i = 0; i < pixels.size(); ++i) put(x + i, pixels[i]);
    };
    const auto write_words = [&](int green_bits) {
        write([&](size_t i, uint32_t p) {
            Store<uint16_t>(row + 2 * i,
                            qRed(p) >> 3 << (5 + green_bits) | qGreen(p) >> (8 - green_bits) << 5 | qBlue(p) >> 3);
        });
    };
    switch (PixelFormat()) {
        case pf32bit: return write([&](size_t i, uint32_t p) { Store<uint32_t>(row + 4 * i, p); });
        case pf24bit:
            return write([&](size_t i, uint32_t p) {
                row[3 * i] = qBlue(p);
                row[3 * i + 1] = qGreen(p);
                row[3 * i + 2] = qRed(p);
            });
        case pf16bit: return write_words(6);
        case pf15bit: return write_words(5);
        default:
            return write([&](size_t i, uint32_t p) {
                const IndexField field(i, BitCount());
                row[field.byte] = (row[field.byte] & ~field.mask) | NearestEntry(Palette(), p) << field.shift;
            });
    }
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    QImage image = ToQImage(*this);
    if (TransparentColor()) {
        const uint32_t key = ToArgb(ColorToRGB(*TransparentColor()));
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
        std::replace(pixels, pixels + image.sizeInBytes() / 4, key, 0u);
    }
    canvas.Paint(rect, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, Scale() != 1);
        painter.drawImage(ToQRect(rect), image);
    });
}

void TBitmap::LoadFromStream(TStream& stream) {
    const Bytes bytes = stream.ReadToEnd();
    if (const std::optional<BmpSize> size = CutShortBmp(bytes)) {
        const std::string declared =
            "(" + std::to_string(size->width) + " x " + std::to_string(size->height) + " pixels)";
        // Beyond the most pixels that any reader of the project takes, the size is the reason, as the others give it.
        constexpr int64_t kMostPixels = 178'956'970;
        if (size->height != 0 && size->width > kMostPixels / size->height)
            throw EInvalidGraphic("The picture is too large " + declared);
        throw EInvalidGraphic("The file is too short for the picture it declares " + declared);
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file, "BMP");
    // Pixels that runs skip and rows that a short file lacks are left as they are, so they start as the first
    // colour, as a device-independent bitmap's memory does. A picture beyond the reader's allocation limit is
    // left for the reader to refuse, before anything of its size is allocated.
    QImage image;
    if (FitsReaderLimit(reader.size(), reader.imageFormat())) {
        image = QImage(reader.size(), reader.imageFormat());
        image.fill(0);
    }
    if (!reader.read(&image)) image = QImage();
    if (image.isNull() && !bytes.empty()) throw EInvalidGraphic("Bitmap image is not valid");
    AssignQImage(*this, image);
}

void TBitmap::SaveToStream(TStream& stream) const {
    if (Empty()) return;
    QBuffer file;
    if (!ToQImage(*this).save(&file, "BMP")) throw EInvalidGraphic("The bitmap cannot be saved");
    stream.WriteBuffer(file.data().constData(), file.data().size());
}

}  // namespace reelpost::inline platform
