// Storage, rows, the palette and the alpha channel. The other operations have a file for each group.
#include "image/core/buffer/raster_bitmap.h"

#include <algorithm>

#include "platform/base/rounding.h"

namespace reelpost::image {

namespace {

constexpr int kPaletteSize = 256;

const std::vector<TColor>& GrayColorTable() {
    static const std::vector<TColor> table = [] {
        std::vector<TColor> ramp;
        for (int level = 0; level < kPaletteSize; ++level) ramp.push_back(RGB(level, level, level));
        return ramp;
    }();
    return table;
}

/// The platform format whose rows are those of `format`.
std::optional<TPixelFormat> PlatformFormatOf(TRasterPixelFormat format) {
    switch (format) {
        case ra1g: return pf1bit;
        case ra8p:
        case ra8g: return pf8bit;
        case raNone:
        case ra24RGB: return pf24bit;
        case ra32RGB: return pf32bit;
        default: return std::nullopt;
    }
}

std::unique_ptr<TBitmap> NewPlatformBitmap(TSize size, TRasterPixelFormat format) {
    if (format == ra16g) format = ra8g;
    const std::optional<TPixelFormat> platform_format = PlatformFormatOf(format);
    if (!platform_format) {
        constexpr const char* kNames[] = {"ra32f", "raCMYK", "raRGB48", "raCIELab"};
        throw EInvalidOperation(kNames[format - ra32f] +
                                std::string(" pixel format not allowed when Location=raTBitmap"));
    }
    try {
        auto bitmap = std::make_unique<TBitmap>(size.Width, size.Height, *platform_format);
        if (format == ra8g) bitmap->SetPalette(GrayColorTable());
        if (format == ra8p) bitmap->SetPalette({});
        return bitmap;
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory for the image");
    }
}

}  // namespace

int64_t DefaultMemoryThreshold() {
    if (MemoryThresholdOverride != -1) return MemoryThresholdOverride;
    static const int64_t total = GetTotalPhysicalMemory();
    return total == 0 ? 32 << 20 : Trunc<int64_t>(total / 1.3);
}

TRasterBitmap::TRasterBitmap() = default;

TRasterBitmap::TRasterBitmap(int width, int height, TRasterPixelFormat format) { Reallocate(width, height, format); }

TRasterBitmap::TRasterBitmap(TRasterBitmap&& other) noexcept { *this = std::move(other); }

TRasterBitmap& TRasterBitmap::operator=(TRasterBitmap&& other) noexcept {
    DisplaySettings::operator=(other);
    StorageSettings::operator=(other);
    Access = other.Access;
    needs_realloc_ = other.needs_realloc_;
    other.MoveContentTo(*this);
    return *this;
}

TRasterBitmap::~TRasterBitmap() = default;

void TRasterBitmap::MoveContentTo(TRasterBitmap& target) {
    if (&target == this) return;
    target.content_ = std::exchange(content_, {.location = Location(), .alignment = RowAlignment()});
    target.is_alpha_ = is_alpha_;
    target.Full = std::exchange(Full, false);
    target.BilevelMethod = BilevelMethod;
    target.Allocator = Allocator;
    needs_realloc_ = true;
    // Last, because this image may be the channel that the target drops here.
    target.alpha_ = std::move(alpha_);
}

void TRasterBitmap::AllocateStorage(TSize size, TRasterPixelFormat format) {
    size = {std::max(size.Width, 0), std::max(size.Height, 0)};
    if (Location() == raTBitmap) {
        content_.alignment = 32;
        content_.owned_bitmap = NewPlatformBitmap(size, format);
        content_.bitmap = content_.owned_bitmap.get();
        return;
    }
    const int64_t row_length = CalcRowLen(size.Width, BitCountOf(format), RowAlignment());
    const int64_t bytes = CheckedImageSize(row_length, size.Height);
    content_.width = size.Width;
    content_.height = size.Height;
    content_.format = format;
    content_.row_length = static_cast<int>(row_length);
    if (format == ra8p) content_.palette.resize(kPaletteSize);
    if (bytes == 0) return;

    if (bytes != MemoryThreshold) content_.location = bytes < MemoryThreshold ? raMemory : raFile;
    if (Location() == raFile) content_.file = FileRows::Create(content_.row_length, size.Height);
    if (content_.file) return;
    content_.location = raMemory;
    content_.owned_bits = PixelMemory(row_length, size.Height, Allocator);
    content_.bits = content_.owned_bits.Data();
}

TRasterBitmap TRasterBitmap::Blank(TSize size, TRasterPixelFormat format, TRasterLocation location,
                                   int alignment) const {
    TRasterBitmap blank;
    blank.StorageSettings::operator=(*this);
    blank.is_alpha_ = is_alpha_;
    blank.content_.location = location;
    blank.content_.alignment = alignment;
    blank.AllocateStorage(size, format);
    return blank;
}

TRasterBitmap TRasterBitmap::Blank(TSize size, TRasterPixelFormat format) const {
    return Blank(size, format, LocationFor(format), RowAlignment());
}

TRasterLocation TRasterBitmap::LocationFor(TRasterPixelFormat format) const {
    return Location() == raTBitmap && !PlatformFormatOf(format) ? raMemory : Location();
}

void TRasterBitmap::Adopt(TRasterBitmap&& other) {
    Full = other.Full;
    if (content_.bitmap && other.content_.bitmap) {
        // The caller's bitmap, or a canvas that someone holds, must go on showing this image.
        other.content_.bitmap->SetScale(content_.bitmap->Scale());
        other.content_.bitmap->SetTransparentColor(content_.bitmap->TransparentColor());
        *content_.bitmap = std::move(*other.content_.bitmap);
    } else {
        content_ = std::exchange(other.content_, {});
    }
}

void TRasterBitmap::Reallocate(int width, int height, TRasterPixelFormat format) {
    const bool empty = width < 1 || height < 1 || format == raNone;
    Adopt(Blank(empty ? TSize{} : TSize{width, height}, format, Location(), RowAlignment()));
    alpha_.reset();
    needs_realloc_ = false;
}

bool TRasterBitmap::IsAllocatedAs(int width, int height, TRasterPixelFormat format) const {
    return !needs_realloc_ && Size() == TSize{width, height} && PixelFormat() == format;
}

void TRasterBitmap::AllocateOrThrow(int width, int height, TRasterPixelFormat format) {
    if (!IsAllocatedAs(width, height, format)) Reallocate(width, height, format);
}

bool TRasterBitmap::Allocate(int width, int height, TRasterPixelFormat format) {
    if (IsAllocatedAs(width, height, format)) return !HasNoImage();
    // A platform bitmap stays attached. Everything else goes first, to make room.
    if (!content_.bitmap) ReleaseStorage();
    try {
        Reallocate(width, height, format);
    } catch (const Exception&) {
        ReleaseStorage();
        content_.format = format;
    }
    return !HasNoImage();
}

void TRasterBitmap::ReleaseStorage(bool free_alpha) {
    content_ = {.location = Location(), .alignment = RowAlignment(), .format = PixelFormat()};
    if (free_alpha) alpha_.reset();
    Full = false;
}

void TRasterBitmap::WrapPlatformBitmap(TBitmap* bitmap, bool free_first) {
    if (bitmap != nullptr && bitmap == content_.bitmap) {
        if (free_first) alpha_.reset();
        return;
    }
    if (free_first || bitmap != nullptr) ReleaseStorage(free_first);
    if (bitmap == nullptr) return;
    content_ = {.location = raTBitmap, .bitmap = bitmap};
    SyncWithPlatformBitmap();
}

void TRasterBitmap::WrapMemoryBlock(uint8_t* data, int width, int height, TRasterPixelFormat format, bool free_first) {
    if (free_first || data != nullptr) ReleaseStorage(free_first);
    if (data == nullptr || width < 1 || height < 1) return;
    const int64_t row_length = CalcRowLen(width, BitCountOf(format), RowAlignment());
    CheckedImageSize(row_length, height);
    content_ = {.location = raMemory,
                .alignment = RowAlignment(),
                .width = width,
                .height = height,
                .format = format,
                .row_length = static_cast<int>(row_length),
                .palette = std::vector<TRGB>(format == ra8p ? kPaletteSize : 0),
                .bits = data};
}

TBitmap& TRasterBitmap::SyncWithPlatformBitmap() const {
    TBitmap& bitmap = *content_.bitmap;
    const TPixelFormat format = bitmap.PixelFormat();
    if (format == pf4bit || format == pf15bit || format == pf16bit) bitmap.SetPixelFormat(pf24bit);
    return bitmap;
}

TRasterPixelFormat TRasterBitmap::PlatformFormat() const {
    const TBitmap& bitmap = SyncWithPlatformBitmap();
    switch (bitmap.PixelFormat()) {
        case pf1bit: return ra1g;
        case pf8bit: return is_alpha_ || bitmap.Palette() == GrayColorTable() ? ra8g : ra8p;
        case pf32bit: return ra32RGB;
        default: return ra24RGB;
    }
}

int TRasterBitmap::RowLength() const {
    return content_.bitmap ? static_cast<int>(SyncWithPlatformBitmap().RowLength()) : content_.row_length;
}

uint8_t* TRasterBitmap::RowOutsideMemory(int y, TRasterAccess access) const {
    if (content_.bitmap) return SyncWithPlatformBitmap().ScanLine(y);
    if (!content_.file || y < 0 || y >= content_.height) throw EInvalidOperation("Scan line index out of range");
    return content_.file->Row(y, access);
}

uint8_t* TRasterBitmap::PinRow(int y, TRasterAccess access) const {
    const bool in_file = content_.file && y >= 0 && y < content_.height;
    return in_file ? content_.file->Pin(y, access) : RowWith(y, access);
}

void TRasterBitmap::UnmapRow(int y) const {
    if (content_.file) content_.file->Unpin(y);
}

void TRasterBitmap::UnmapAllRows() const {
    if (content_.file) content_.file->UnmapAll();
}

std::span<const TRGB> TRasterBitmap::Palette() const {
    if (PixelFormat() != ra8p) return {};
    content_.palette.resize(kPaletteSize);
    if (content_.bitmap) std::ranges::transform(content_.bitmap->Palette(), content_.palette.begin(), ColorToTRGB);
    return content_.palette;
}

TRGB TRasterBitmap::GetPaletteEntry(int index) const {
    if (index < 0 || index >= PaletteCount()) return kBlack;
    return content_.bitmap ? ColorToTRGB(content_.bitmap->Palette()[index]) : Palette()[index];
}

void TRasterBitmap::SetPaletteEntry(int index, TRGB color) {
    if (index < 0 || index >= std::ssize(Palette())) return;
    content_.palette[index] = color;
    PushPaletteToPlatformBitmap();
}

void TRasterBitmap::SetPalette(std::span<const TRGB> colors) {
    const size_t count = std::min(colors.size(), Palette().size());
    if (count == 0) return;
    std::copy_n(colors.begin(), count, content_.palette.begin());
    PushPaletteToPlatformBitmap();
}

void TRasterBitmap::PushPaletteToPlatformBitmap() {
    if (!content_.bitmap) return;
    std::array<TColor, kPaletteSize> colors;
    std::ranges::transform(content_.palette, colors.begin(), TRGBToColor);
    content_.bitmap->SetPalette(colors);
}

std::unique_ptr<TRasterBitmap> TRasterBitmap::CreateAlpha(int width, int height, TRasterLocation location) {
    auto alpha = std::make_unique<TRasterBitmap>();
    alpha->is_alpha_ = true;
    alpha->content_.location = location == raTBitmap ? raMemory : location;
    alpha->Reallocate(width, height, ra8g);
    for (int y = 0; y < alpha->Height(); ++y) std::fill_n(alpha->RowToOverwrite(y), alpha->RowLength(), 255);
    alpha->Full = true;
    return alpha;
}

const TRasterBitmap* TRasterBitmap::AlphaChannel() const {
    // Anyone may have resized a platform bitmap.
    if (alpha_ && content_.bitmap && alpha_->Size() != Size())
        CreateAlpha(Width(), Height(), alpha_->Location())->MoveContentTo(*alpha_);
    return alpha_.get();
}

TRasterBitmap* TRasterBitmap::GetAlphaChannel() {
    if (!alpha_ && !is_alpha_) alpha_ = CreateAlpha(Width(), Height(), Location());
    return AlphaChannel();
}

std::unique_ptr<TRasterBitmap> TRasterBitmap::AttachAlphaChannel(std::unique_ptr<TRasterBitmap> alpha) {
    if (alpha) alpha->is_alpha_ = true;
    return std::exchange(alpha_, std::move(alpha));
}

void TRasterBitmap::RemoveAlphaChannel(bool merge, TColor background) {
    if (is_alpha_ || !alpha_) return;
    if (merge && PixelFormat() == ra24RGB) {
        const TRasterBitmap& alpha = *AlphaChannel();
        const TRect area = Bounds().Intersected(alpha.Bounds());
        const TRGB beneath = ColorToTRGB(background);
        for (int y = 0; y < area.Bottom; ++y) {
            TRGB* pixels = Row<TRGB>(y);
            const uint8_t* weights = alpha.RowPointer(y);
            for (int x = 0; x < area.Right; ++x) pixels[x] = Mix(beneath, pixels[x], weights[x]);
        }
    }
    alpha_.reset();
}

uint8_t TRasterBitmap::GetAlphaPixel(int x, int y) {
    return (is_alpha_ ? this : GetAlphaChannel())->GetPixelByte(x, y);
}

void TRasterBitmap::SetAlphaPixel(int x, int y, uint8_t value) {
    (is_alpha_ ? this : GetAlphaChannel())->SetPixelByte(x, y, value);
    if (value < 255) Full = false;
}

}  // namespace reelpost::image
