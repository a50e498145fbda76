#include "picture/gif_sub_image.h"

#include <cstring>

#include "picture/gif_bytes.h"
#include "picture/gif_coding.h"
#include "picture/gif_color_reduction.h"
#include "picture/gif_dib.h"
#include "picture/gif_exception.h"
#include "picture/gif_picture.h"
#include "picture/gif_progress.h"
#include "platform/base/memory_stream.h"
#include "platform/base/rounding.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/masked_blit.h"

namespace reelpost::picture {

namespace {

/// Frames of more pixels than this start their rendering from a bitmap of one bit a pixel.
constexpr int64_t kLargeFrame = 500000;

constexpr int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t{number} * numerator;
    const int64_t half = denominator / 2;
    return static_cast<int>((product >= 0) == (denominator > 0) ? (product + half) / denominator
                                                                : (product - half) / denominator);
}

}  // namespace

TGIFSubImage::TGIFSubImage(TGIFPicture* image) : TGIFItem(image), extensions_(image) {}

TGIFSubImage::~TGIFSubImage() {
    // Extensions look at their frame when they go.
    extensions_.Clear();
}

void TGIFSubImage::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized) {
        FreeBitmap();
        FreeMask();
        NewImage();
    }
    TGIFPicture* image = OwnerImage();
    if (image == nullptr) return;
    bool grown = false;
    if (image->Width() < left + width) {
        if (image->Width() > 0) ReportWarning(kWidthTooSmall);
        image->Header().Width = left + width;
        grown = true;
    }
    if (image->Height() < top + height) {
        if (image->Height() > 0) ReportWarning(kHeightTooSmall);
        image->Header().Height = top + height;
        grown = true;
    }
    if (grown) ReportWarning(kExceedsScreen);
}

void TGIFSubImage::NewImage() {
    FreeImage();
    pixels_.resize(int64_t{width_} * height_);
}

void TGIFSubImage::FreeImage() {
    Bytes().swap(pixels_);
    Bytes().swap(stored_data_);
    stored_ = false;
}

void TGIFSubImage::NeedImage() {
    if (stored_) OwnPixels();
    if (pixels_.empty()) NewImage();
    if (pixels_.empty()) Error("Image is empty");
}

void TGIFSubImage::NeedDecodedPixels() const {
    if (!stored_ || !pixels_.empty()) return;
    pixels_.assign(int64_t{width_} * height_, stored_fill_);
    ViewStream stream(stored_data_);
    // Its warnings were given when the frame was loaded, and it decoded then.
    DecodeImageData(stream, {pixels_.data(), width_, height_, stored_interlaced_}, [](const std::string&) {});
}

void TGIFSubImage::ReleaseDecodedPixels() const {
    if (stored_) Bytes().swap(pixels_);
}

void TGIFSubImage::OwnPixels() {
    NeedDecodedPixels();
    stored_ = false;
    Bytes().swap(stored_data_);
}

uint8_t* TGIFSubImage::Data() {
    OwnPixels();
    return pixels_.data();
}

const uint8_t* TGIFSubImage::Data() const {
    NeedDecodedPixels();
    return pixels_.data();
}

uint8_t* TGIFSubImage::GetScanline(int y) {
    if (y < 0 || y >= height_) Error("Invalid pixel coordinates");
    NeedImage();
    return pixels_.data() + int64_t{y} * width_;
}

uint8_t TGIFSubImage::GetPixel(int x, int y) {
    if (x < 0 || x >= width_) Error("Invalid pixel coordinates");
    if (!stored_) return GetScanline(y)[x];
    if (y < 0 || y >= height_) Error("Invalid pixel coordinates");
    NeedDecodedPixels();
    return pixels_[int64_t{y} * width_ + x];
}

TGIFVersionKind TGIFSubImage::GetVersion() const {
    return local_map_.Sorted() || extensions_.Count() > 0 ? ver89a : ver87a;
}

TGIFColorMap& TGIFSubImage::ActiveColorMap() {
    TGIFPicture* image = OwnerImage();
    if (local_map_.Count() > 0 || image == nullptr || image->GlobalColorMap().Count() == 0) return local_map_;
    return image->GlobalColorMap();
}

int TGIFSubImage::Delay() const { return control_extension_ ? control_extension_->Delay() : 0; }
int TGIFSubImage::Disposal() const { return control_extension_ ? control_extension_->Disposal() : 0; }
int TGIFSubImage::TransparentIndex() const {
    return control_extension_ ? control_extension_->TransparentColorIndex() : 0;
}

void TGIFSubImage::Clear() {
    extensions_.Clear();
    local_map_.Clear();
    FreeImage();
    left_ = top_ = width_ = height_ = 0;
    packed_ = 0;
    transparent_ = false;
    control_extension_ = nullptr;
    FreeBitmap();
    FreeMask();
}

// The stream

void TGIFSubImage::LoadFromStream(TStream& stream) {
    Clear();
    extensions_.LoadFromStream(stream, *this);
    const int next = ReadByte(stream);
    if (next < 0) return;
    stream.Seek(-1, soCurrent);
    if (next == ';' || next == 0) return;
    uint8_t descriptor[10];
    ReadCheck(stream, descriptor, 10);
    left_ = Load<uint16_t>(descriptor + 1);
    top_ = Load<uint16_t>(descriptor + 3);
    width_ = Load<uint16_t>(descriptor + 5);
    height_ = Load<uint16_t>(descriptor + 7);
    packed_ = descriptor[9];
    if (width_ == 0 || height_ == 0) {
        if (TGIFPicture* image = OwnerImage()) {
            height_ = image->Height();
            width_ = image->Width();
        }
        ReportWarning(kExceedsScreen);
    }
    if (packed_ & 0x80) local_map_.LoadFromStream(stream, 2 << (packed_ & 7));
    Decompress(stream);
    // The image data gives the pixels again when they are asked for: an animation keeps no more than its file.
    if (GIFDefaults().RenderOnLoad) GetBitmap();
}

void TGIFSubImage::Decompress(TStream& stream) {
    const int64_t pixels = int64_t{width_} * height_;
    if (pixels > kMostPixels) ErrorTooLarge(width_, height_);
    // Against its own data, not the rest of the file, or frames of a few bytes each would each take the whole.
    const int64_t data = ImageDataSize(stream);
    if (pixels > (data + 1) * kMostPixelsPerByte) Error(kTooLargeForData);
    // Pixels that the data cannot reach keep their first value, and only a few frames may have many of them.
    if (const int64_t unreached = pixels - MostPixelsOfImageData(data); unreached > 0) {
        TGIFPicture* image = OwnerImage();
        if (image ? !image->LeaveUnreached(unreached) : unreached > kMostUnreachedPixels) Error(kTooLargeForData);
    }
    const int64_t start = stream.Position();
    const uint8_t fill = transparent_ ? TransparentIndex() : 0;
    pixels_.assign(pixels, fill);
    DecodeImageData(stream, {pixels_.data(), width_, height_, Interlaced()},
                    [this](const std::string& message) { ReportWarning(message); });
    if (pixels == 0) return;
    // The data gives them again: they go before it is kept, so that the two are never held together.
    Bytes().swap(pixels_);
    const int64_t end = stream.Position();
    stream.SetPosition(start);
    stored_data_.resize(end - start);
    ReadCheck(stream, stored_data_.data(), end - start);
    stored_ = true;
    stored_interlaced_ = Interlaced();
    stored_fill_ = fill;
}

void TGIFSubImage::Prepare() {
    if (local_map_.Count() == 0) {
        packed_ &= 0x58;
    } else {
        packed_ = (GetColorResolution() & 7) | 0x80 | (local_map_.Sorted() ? 0x20 : 0);
    }
}

void TGIFSubImage::SaveToStream(TStream& stream) {
    extensions_.SaveToStream(stream);
    if (Empty()) return;
    Prepare();
    uint8_t descriptor[10] = {','};
    Store<uint16_t>(descriptor + 1, left_);
    Store<uint16_t>(descriptor + 3, top_);
    Store<uint16_t>(descriptor + 5, width_);
    Store<uint16_t>(descriptor + 7, height_);
    descriptor[9] = packed_;
    stream.WriteBuffer(descriptor, 10);
    local_map_.SaveToStream(stream);
    Compress(stream);
}

void TGIFSubImage::Compress(TStream& stream) {
    const TGIFPicture* image = OwnerImage();
    const bool local = local_map_.Count() > 0;
    const int bits = local ? local_map_.GetBitsPerPixel() : image != nullptr ? image->GetBitsPerPixel() : 8;
    const int colors = local ? local_map_.Count() : 1 << bits;
    // Encoded again even when unchanged: data that this decoder forgives, another may refuse.
    const ScopedPixels decoded(*this);
    const TGIFPixels pixels{pixels_.data(), width_, height_, Interlaced()};
    if (image != nullptr && image->Encoding == gecRLE) {
        EncodeRLE(stream, pixels, bits, colors);
    } else {
        EncodeLZW(stream, pixels, bits, colors);
    }
}

// Palette and bitmap

HPALETTE TGIFSubImage::GetPalette() {
    if (local_palette_) return local_palette_;
    if (bitmap_ && bitmap_->PixelFormat() <= pf8bit) {
        local_palette_ = TLogPalette::FromColors(bitmap_->Palette(), 4);
    } else if (OwnerImage() != nullptr && OwnerImage()->UsesDithering()) {
        local_palette_ = WebPalette();
    } else if (local_map_.Count() > 0) {
        local_palette_ = local_map_.ExportPalette();
    } else {
        return OwnerImage() != nullptr ? OwnerImage()->GetPalette() : nullptr;
    }
    return local_palette_;
}

void TGIFSubImage::SetPalette(HPALETTE palette) {
    if (palette == local_palette_) return;
    local_palette_ = std::move(palette);
    if (bitmap_) {
        FreeBitmap();
        if (TGIFPicture* image = OwnerImage()) {
            image->PaletteModified = true;
            image->NotifyChanged();
        }
    }
}

TBitmap* TGIFSubImage::GetBitmap() {
    if (bitmap_ || Empty()) return bitmap_.get();
    TGIFPicture* image = OwnerImage();
    try {
        TGIFProgress progress(image, *this, "Rendering...");
        const bool dithered = image != nullptr && image->UsesDithering();
        std::unique_ptr<TBitmap> rendered = dithered ? RenderDithered() : RenderPlain();
        bitmap_ = std::move(rendered);
        progress.redraw_now = image != nullptr && image->PaletteModified;
    } catch (const EAbort&) {
        bitmap_.reset();
    }
    if (image != nullptr && image->PaletteModified) image->NotifyChanged();
    return bitmap_.get();
}

TBitmap& TGIFSubImage::NewBitmap() {
    bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
}

void TGIFSubImage::FreeBitmap() { bitmap_.reset(); }

void TGIFSubImage::FreeMask() {
    mask_.reset();
    need_mask_ = true;
}

bool TGIFSubImage::HasMask() {
    if (need_mask_ && transparent_) {
        FreeBitmap();
        GetBitmap();
    }
    return mask_ != nullptr;
}

namespace {

/// Sets mask bits, most significant first, where the row shows the transparent index.
class MaskBuilder {
public:
    MaskBuilder(int width, int height) : mask_(std::make_unique<TBitmap>(width, height, pf1bit)) {}
    void Set(int x, int y) {
        mask_->ScanLine(y)[x >> 3] |= 0x80 >> (x & 7);
        any_ = true;
    }
    /// Nil when no bit was set.
    std::unique_ptr<TBitmap> Take() { return any_ ? std::move(mask_) : nullptr; }

private:
    std::unique_ptr<TBitmap> mask_;
    bool any_ = false;
};

}  // namespace

std::unique_ptr<TBitmap> TGIFSubImage::RenderPlain() { return Render(false); }

std::unique_ptr<TBitmap> TGIFSubImage::RenderDithered() { return Render(true); }

std::unique_ptr<TBitmap> TGIFSubImage::Render(bool dithered) {
    auto bitmap = std::make_unique<TBitmap>();
    if (int64_t{width_} * height_ > kLargeFrame) bitmap->SetPixelFormat(pf1bit);
    const HPALETTE palette = GetPalette();
    if (Empty()) {
        bitmap->SetSize(width_, height_);
        return bitmap;
    }
    const ScopedPixels decoded(*this);
    const bool build_mask = need_mask_ && transparent_ && !mask_;
    need_mask_ = false;
    std::optional<MaskBuilder> mask;
    if (build_mask) mask.emplace(width_, height_);
    const uint8_t key = TransparentIndex();
    // Dithering goes to the web-safe colours; transparent pixels take the entry after the key's nearest one.
    TGIFColorMap& colors = ActiveColorMap();
    TNetscapeColorLookup lookup;
    std::unique_ptr<TDitherEngine> ditherer = dithered ? MakeDitherer(gdkFloydSteinberg, width_, lookup) : nullptr;
    uint8_t fill = 0;
    if (dithered && mask) {
        const TColor transparent = colors.GetColor(key);
        fill = (MulDiv(36, GetRValue(transparent), 51) + MulDiv(6, GetGValue(transparent), 51) +
                GetBValue(transparent) / 51 + 1) &
               0xFF;
    }
    {
        TDIBWriter writer(*bitmap, palette, height_, width_, pf8bit);
        for (int y = 0; y < height_; ++y) {
            if (y % 32 == 0 && OwnerImage())
                OwnerImage()->Progress(*this, psRunning, y * 100 / height_, false, "Rendering...");
            const uint8_t* source = pixels_.data() + int64_t{y} * width_;
            uint8_t* target = writer.GetScanline(y);
            if (!dithered) {
                std::memcpy(target, source, width_);
                if (mask) {
                    for (int x = 0; x < width_; ++x)
                        if (source[x] == key) mask->Set(x, y);
                }
                continue;
            }
            if (mask) std::memset(target, fill, width_);
            while (ditherer->Column >= 0 && ditherer->Column < width_) {
                const int x = ditherer->Column;
                if (mask && source[x] == key) {
                    // No error spreads from a pixel that is not shown.
                    mask->Set(x, y);
                    ditherer->NextColumn();
                    continue;
                }
                const TColor color = colors.GetColor(source[x]);
                int r, g, b;
                target[x] = ditherer->Dither(GetRValue(color), GetGValue(color), GetBValue(color), r, g, b);
            }
            ditherer->NextLine();
        }
    }
    if (mask) mask_ = mask->Take();
    return bitmap;
}

// Drawing

TRect TGIFSubImage::ScaleRect(const TRect& dest) const {
    const TGIFPicture* image = OwnerImage();
    const int width = image ? image->Width() : width_, height = image ? image->Height() : height_;
    return {dest.Left + MulDiv(left_, dest.Width(), width), dest.Top + MulDiv(top_, dest.Height(), height),
            dest.Left + MulDiv(left_ + width_, dest.Width(), width),
            dest.Top + MulDiv(top_ + height_, dest.Height(), height)};
}

void TGIFSubImage::Draw(TCanvas& canvas, const TRect& rect, bool tile, bool transparent) {
    StretchDraw(canvas, tile ? rect : ScaleRect(rect), tile, transparent);
}

void TGIFSubImage::TileOrigins(const TRect& rect, const std::function<void(TPoint)>& place) const {
    const TGIFPicture* image = OwnerImage();
    const int step_x = image && image->Width() > 0 ? image->Width() : std::max(width_, 1);
    const int step_y = image && image->Height() > 0 ? image->Height() : std::max(height_, 1);
    for (int y = top_ + rect.Top; y < rect.Bottom; y += step_y)
        for (int x = left_ + rect.Left; x < rect.Right; x += step_x) place({x, y});
}

void TGIFSubImage::StretchDraw(TCanvas& canvas, const TRect& rect, bool tile, bool transparent) {
    TBitmap* bitmap = GetBitmap();
    if (bitmap == nullptr) return;
    if (transparent && transparent_ && HasMask()) {
        bitmap = GetBitmap();
        if (tile) {
            TileOrigins(rect, [&](TPoint at) {
                MaskedStretchBlit(canvas, TRect::At(at, {width_, height_}), *bitmap, *mask_);
            });
        } else {
            MaskedStretchBlit(canvas, rect, *bitmap, *mask_);
        }
    } else if (tile) {
        TileOrigins(rect, [&](TPoint at) { canvas.StretchDraw(TRect::At(at, {width_, height_}), *bitmap); });
    } else {
        canvas.StretchDraw(rect, *bitmap);
    }
}

// Building a frame

void TGIFSubImage::AssignTo(TPersistent& target) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&target)) {
        if (TBitmap* rendered = const_cast<TGIFSubImage*>(this)->GetBitmap()) return bitmap->Assign(*rendered);
        return bitmap->Assign(TBitmap());
    }
    TGIFItem::AssignTo(target);
}

void TGIFSubImage::Assign(const TPersistent& source) {
    if (&source == this) return;
    if (const auto* frame = dynamic_cast<const TGIFSubImage*>(&source)) {
        Clear();
        if (frame->Empty()) return;
        left_ = frame->left_;
        top_ = frame->top_;
        width_ = frame->width_;
        height_ = frame->height_;
        packed_ = frame->packed_;
        transparent_ = frame->transparent_;
        if (!frame->stored_) pixels_ = frame->pixels_;
        stored_data_ = frame->stored_data_;
        stored_ = frame->stored_;
        stored_interlaced_ = frame->stored_interlaced_;
        stored_fill_ = frame->stored_fill_;
        local_map_.Assign(frame->local_map_);
        if (frame->extensions_.Count() > 0) {
            // Written and read back, so that each extension is a new one of this frame.
            TMemoryStream copy;
            frame->extensions_.SaveToStream(copy);
            WriteByte(copy, ',');
            copy.SetPosition(0);
            extensions_.LoadFromStream(copy, *this);
        }
        if (frame->bitmap_) bitmap_ = std::make_unique<TBitmap>(*frame->bitmap_);
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) return AssignFromBitmap(*bitmap);
    if (const auto* graphic = dynamic_cast<const TGraphic*>(&source)) {
        Clear();
        if (graphic->Empty()) return;
        TBitmap drawn(graphic->Width(), graphic->Height(), pf24bit);
        try {
            drawn.Assign(*graphic);
        } catch (const EConvertError&) {
            drawn.Canvas().StretchDraw(drawn.Bounds(), *graphic);
        }
        return AssignFromBitmap(drawn);
    }
    TGIFItem::Assign(source);
}

void TGIFSubImage::AssignFromBitmap(const TBitmap& source) {
    Clear();
    if (source.Empty()) return;
    TBitmap copy(source);
    TGIFPicture* image = OwnerImage();
    std::unique_ptr<TBitmap> converted;
    if (copy.PixelFormat() <= pf8bit) {
        converted = std::make_unique<TBitmap>(copy);
    } else {
        converted = ReduceColors(copy, image ? image->ReduceMethod : grmWebSafe, image ? image->DitherKind : gdkNearest,
                                 nullptr, image ? image->ReduceBits : 8);
    }
    try {
        SetBounds(0, 0, source.Width(), source.Height());
        {
            TGIFProgress progress(image, *this, "Converting...");
            ImportPixels(*converted);
        }
        // Kept as the frame's rendering: the table was built from it.
        bitmap_ = std::move(converted);
        if (source.TransparentColor() || source.HasAlpha()) {
            // The mask of a transparent bitmap: its transparent colour, or what its alpha leaves out.
            TBitmap mask(source.Width(), source.Height(), pf8bit);
            std::vector<uint32_t> row(source.Width());
            const uint32_t key = source.TransparentColor() ? ColorToRGB(*source.TransparentColor()) : 0x1000000;
            for (int y = 0; y < source.Height(); ++y) {
                source.ReadArgb(0, y, row);
                uint8_t* bits = mask.ScanLine(y);
                for (int x = 0; x < source.Width(); ++x) {
                    const uint32_t argb = row[x];
                    const TColor color = RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
                    bits[x] = color == key || (source.HasAlpha() && argb >> 24 < 128) ? 1 : 0;
                }
            }
            AddMaskOnly(&mask);
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void TGIFSubImage::ImportPixels(TBitmap& bitmap) {
    TGIFPicture* image = OwnerImage();
    const auto report = [&](int y) {
        if (y % 32 == 0 && image) image->Progress(*this, psRunning, y * 100 / height_, false, "Converting...");
    };
    if (bitmap.PixelFormat() <= pf8bit) {
        const TDIBReader reader(bitmap, bitmap.PixelFormat());
        local_map_.ImportColors(bitmap.Palette());
        const int bits = bitmap.BitCount();
        for (int y = 0; y < height_; ++y) {
            report(y);
            const uint8_t* row = reader.GetScanline(y);
            uint8_t* target = pixels_.data() + int64_t{y} * width_;
            for (int x = 0; x < width_; ++x) {
                const int shift = 8 - bits - x * bits % 8;
                target[x] = row[x * bits / 8] >> shift & ((1 << bits) - 1);
            }
        }
        return;
    }
    const TDIBReader reader(bitmap, pf24bit);
    // The few colours seen last, searched backwards from the last hit.
    std::array<std::pair<TColor, int>, 8> cache;
    cache.fill({0xFFFFFFFF, 0});
    int last_hit = 0, next_slot = 0;
    for (int y = 0; y < height_; ++y) {
        report(y);
        const uint8_t* row = reader.GetScanline(y);
        uint8_t* target = pixels_.data() + int64_t{y} * width_;
        for (int x = 0; x < width_; ++x) {
            const TColor color = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            int index = -1;
            for (int i = 0; i < 8; ++i) {
                const int slot = (last_hit - i + 8) % 8;
                if (cache[slot].first == color) {
                    index = cache[slot].second;
                    last_hit = slot;
                    break;
                }
            }
            if (index < 0) {
                index = local_map_.AddUnique(color);
                cache[next_slot] = {color, index};
                last_hit = next_slot;
                next_slot = (next_slot + 1) % 8;
            }
            target[x] = index;
        }
    }
}

void TGIFSubImage::AddMask(TBitmap& mask) {
    local_map_.Optimize();
    const int count = local_map_.Count();
    if (count < 1 || count > 255) return;
    OwnPixels();
    const int entry = local_map_.Add(clBlack);
    TDIBReader reader(mask, pf8bit);
    bool any = false;
    for (int y = 0; y < std::min(height_, mask.Height()); ++y) {
        const uint8_t* row = reader.GetScanline(y);
        uint8_t* target = pixels_.data() + int64_t{y} * width_;
        for (int x = 0; x < std::min(width_, mask.Width()); ++x) {
            if (row[x] != 0) {
                target[x] = entry;
                any = true;
            }
        }
    }
    if (!any) return local_map_.Delete(entry);
    auto control = std::make_unique<TGIFGraphicControlExtension>(*this);
    control->SetTransparent(true);
    control->SetTransparentColorIndex(entry);
    extensions_.Add(std::move(control));
    FreeBitmap();
    FreeMask();
}

void TGIFSubImage::AddMaskOnly(const TBitmap* mask) {
    if (mask == nullptr) return;
    TBitmap copy(*mask);
    AddMask(copy);
}

// Frame list

void TGIFImageList::LoadFromStream(TStream& stream, TGIFPicture& parent) {
    const auto skip_padding = [&] {
        int byte;
        do byte = ReadByte(stream);
        while (byte == 0);
        return byte;
    };
    int byte = skip_padding();
    if (byte < 0) return;
    while (byte != ';') {
        stream.Seek(-1, soCurrent);
        if (byte != '!' && byte != ',') {
            parent.ReportWarning(parent, "Unknown GIF block type");
            return;
        }
        if (!parent.KeepFrame()) Error("Too many frames (more than " + std::to_string(kMostFrames) + ")");
        auto frame = std::make_unique<TGIFSubImage>(&parent);
        frame->LoadFromStream(stream);
        Add(std::move(frame));
        parent.Progress(parent, psRunning,
                        static_cast<int>(stream.Position() * 100 / std::max<int64_t>(stream.Size(), 1)),
                        GIFDefaults().RenderOnLoad, "Loading...");
        byte = skip_padding();
        if (byte < 0) return;
    }
    stream.Seek(-1, soCurrent);
}

void TGIFImageList::SaveToStream(TStream& stream) {
    for (int i = 0; i < Count(); ++i) {
        (*this)[i]->SaveToStream(stream);
        if (OwnerImage()) OwnerImage()->Progress(*OwnerImage(), psRunning, (i + 1) * 100 / Count(), false, "Saving...");
    }
}

}  // namespace reelpost::picture
