#include "movie/flash_image.h"

#include <algorithm>

#include "movie/flash_movie.h"
#include "movie/media/jpeg_baseline.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "platform/base/file_stream.h"
#include "platform/base/text.h"
#include "platform/base/zlib_stream.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/xml/attributes.h"

namespace reelpost::movie {

using namespace swf;

LoadImageHookProc LoadImageHook;

namespace {

std::string ExtensionOf(const std::string& file_name) {
    std::string extension = std::filesystem::path(file_name).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return UpperCase(extension);
}

Bytes Compressed(ByteSpan bytes) {
    TMemoryStream target;
    DeflateStream deflate(target);
    deflate.WriteBytes(bytes);
    deflate.Finish();
    return target.Take();
}

/// The alpha that each index of a palette mask stands for. Drawing programs write a grey mask with a palette of
/// the levels it uses, in any order, so a grey palette gives the levels; otherwise the index is the level, scaled
/// from its bits to 0..255.
std::array<uint8_t, 256> MaskLevels(const TBMPReader& bitmap) {
    const int entries = 1 << bitmap.BitCount();
    std::array<uint8_t, 256> levels{};
    bool grey = true, varied = false;
    for (int i = 0; i < entries; ++i) {
        const uint32_t color = bitmap.PaletteEntry(i) & 0xFFFFFF;
        grey = grey && (color & 0xFF) == (color >> 8 & 0xFF) && (color & 0xFF) == color >> 16;
        varied = varied || color != (bitmap.PaletteEntry(0) & 0xFFFFFF);
        levels[i] = uint8_t(color);
    }
    if (grey && varied) return levels;
    for (int i = 0; i < entries; ++i) levels[i] = uint8_t(i * 255 / (entries - 1));
    return levels;
}

/// One alpha value per pixel, top row first, from a bitmap of any depth that can carry one.
Bytes AlphaBytes(const TBMPReader& bitmap) {
    Bytes alpha;
    alpha.reserve(size_t(bitmap.Width()) * bitmap.RowCount());
    const bool indexed = bitmap.BitCount() != 32;
    const std::array<uint8_t, 256> levels = indexed ? MaskLevels(bitmap) : std::array<uint8_t, 256>{};
    for (int y = 0; y < bitmap.RowCount(); ++y) {
        const int row = bitmap.RowFromTop(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            alpha.push_back(indexed ? levels[bitmap.GetPixelIndex(row, x) & 0xFF] : bitmap.ScanLine(row)[x * 4 + 3]);
    }
    return alpha;
}

/// Exif and XMP (APP1), IPTC (APP13) and comments say where, when and by whom a photo was taken, and decoding needs
/// none of them. APP0 and APP14, which say how the colours are coded, stay with every other segment.
bool DescribesPhoto(uint8_t marker) { return marker == 0xE1 || marker == 0xED || marker == 0xFE; }

/// Markers that stand alone, without a length: restarts, the start and end of an image, and the temporary one.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }

/// The JPEG data without the segments that only describe the photo, anywhere in the stream. What follows the end
/// of the picture goes too, unless another picture starts there; a damaged rest is kept as it stands.
Bytes WithoutPhotoDescription(ByteSpan jpeg) {
    constexpr uint8_t kMark = 0xFF, kStart = 0xD8, kEnd = 0xD9;
    if (jpeg.size() < 2 || jpeg[0] != kMark || jpeg[1] != kStart) return Bytes(jpeg.begin(), jpeg.end());
    Bytes out;
    out.reserve(jpeg.size());
    size_t at = 0;
    while (at < jpeg.size()) {
        // Coded data runs up to a marker; a zero after the mark is part of it.
        const size_t mark = std::find(jpeg.begin() + at, jpeg.end(), kMark) - jpeg.begin();
        out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + mark);
        at = mark;
        size_t code = at + 1;
        while (code < jpeg.size() && jpeg[code] == kMark) ++code;
        if (code >= jpeg.size()) break;
        const uint8_t marker = jpeg[code];
        if (marker == 0x00 || StandsAlone(marker)) {
            out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + code + 1);
            at = code + 1;
            const bool another_picture = at + 1 < jpeg.size() && jpeg[at] == kMark && jpeg[at + 1] == kStart;
            if (marker == kEnd && !another_picture) return out;
            continue;
        }
        if (code + 2 >= jpeg.size()) break;
        const size_t end = code + 1 + (size_t(jpeg[code + 1]) << 8 | jpeg[code + 2]);
        if (end > jpeg.size() || end < code + 3) {
            if (DescribesPhoto(marker)) return out;
            break;
        }
        if (!DescribesPhoto(marker)) out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + end);
        at = end;
    }
    out.insert(out.end(), jpeg.begin() + at, jpeg.end());
    return out;
}

}  // namespace

TFlashImage::TFlashImage(TFlashMovie* movie, const std::string& file_name) : TFlashIDObject(movie) {
    if (!file_name.empty()) LoadFromFile(file_name);
}

void TFlashImage::LoadFromFile(const std::string& file_name) {
    file_name_ = file_name;
    if (Movie() != nullptr && Movie()->OnLoadImage) {
        bool proceed = true;
        Movie()->OnLoadImage(*this, file_name, proceed);
        if (!proceed) return;
    }
    RequireReadableFile(file_name);
    const std::string extension = ExtensionOf(file_name);
    jpeg_ = false;
    has_alpha_ = false;
    alpha_.reset();
    if (extension == "JPG" || extension == "JPEG") return LoadJpeg(file_name);
    if (extension == "BMP") {
        GetBitmap().LoadFromFile(file_name);
        return TakeBitmapInfo();
    }
    if (LoadImageHook) return LoadImageHook(*this, file_name);
    throw EInvalidOperation("Image format \"" + extension + "\" not supported!");
}

void TFlashImage::LoadJpeg(const std::string& file_name) {
    jpeg_ = true;
    bitmap_.reset();
    int width = 0, height = 0;
    GetJPEGSize(file_name, width, height);
    const Bytes bytes = ReadFileBytes(file_name);
    const JpegDescription description = DescribeJpeg(bytes);
    // A progressive file has no frame header that the quick probe reads.
    width_ = Narrow<uint16_t>(width != 0 ? width : description.Width);
    height_ = Narrow<uint16_t>(height != 0 ? height : description.Height);
    data_.reset();
    if (!convert_progressive_ || !description.Progressive) {
        data_kind_ = dkJpegFile;
        return;
    }
    // The conversion decodes the picture, whose size its header states.
    TBMPReader::CheckSize(width_, height_, 24);
    data_ = std::make_unique<TMemoryStream>(ToBaseline(bytes));
    data_kind_ = dkJpegBaseline;
}

void TFlashImage::LoadFromStream(TStream& stream) {
    GetBitmap().LoadFromStream(stream);
    TakeBitmapInfo();
}

void TFlashImage::LoadFromBitmap(const TBMPReader& bitmap) {
    GetBitmap().Assign(bitmap, true);
    TakeBitmapInfo();
}

void TFlashImage::LoadFromHandle(const TBitmap& bitmap) {
    GetBitmap().LoadFromHandle(bitmap);
    TakeBitmapInfo();
}

void TFlashImage::TakeBitmapInfo() {
    TBMPReader& bitmap = GetBitmap();
    jpeg_ = false;
    data_.reset();
    width_ = Narrow<uint16_t>(bitmap.Width());
    height_ = Narrow<uint16_t>(bitmap.RowCount());
    color_count_ = 0;
    // A new picture brings its own alpha, or none.
    has_alpha_ = false;
    explicit_alpha_ = false;
    switch (bitmap.BitCount()) {
        case 1:
        case 4:
        case 8:
            lossless_format_ = lfColorMapped;
            color_count_ = bitmap.ColorCount();
            row_width_ = (width_ + 3) / 4 * 4;
            has_alpha_ = bitmap.TransparentIndex() >= 0;
            if (has_alpha_) SetAlphaIndex(bitmap.TransparentIndex(), 0);
            break;
        case 16:
            lossless_format_ = lf15Bit;
            row_width_ = (width_ + 1) / 2 * 2;
            break;
        case 24:
            lossless_format_ = lf24Bit;
            row_width_ = width_;
            break;
        default:
            lossless_format_ = lfAlpha32;
            row_width_ = width_;
            has_alpha_ = true;
    }
    data_kind_ = dkLossless;
}

void TFlashImage::LoadAlphaFromFile(const std::string& file_name) {
    RequireReadableFile(file_name);
    const std::string extension = ExtensionOf(file_name);
    if (extension != "BMP") throw EInvalidOperation("Image format \"" + extension + "\" for alpha not supported!");
    TBMPReader alpha;
    alpha.LoadFromFile(file_name);
    SetAlphaFromBitmap(alpha);
}

void TFlashImage::LoadAlphaFromStream(TStream& stream) {
    TBMPReader alpha;
    alpha.LoadFromStream(stream);
    SetAlphaFromBitmap(alpha);
}

void TFlashImage::SetAlphaFromBitmap(const TBMPReader& bitmap) {
    if (bitmap.Width() != width_ || bitmap.RowCount() != height_)
        throw EInvalidOperation("The alpha bitmap's size differs from the image's");
    if (bitmap.BitCount() != 32 && bitmap.BitCount() > 8)
        throw EInvalidOperation("An alpha bitmap has 8 bits per pixel or fewer, or 32");
    const Bytes alpha = AlphaBytes(bitmap);
    has_alpha_ = true;
    if (jpeg_) {
        GetAlphaStream().Clear();
        alpha_->WriteBytes(alpha);
        return;
    }
    TBMPReader& picture = GetBitmap();
    if (picture.BitCount() != 32) {
        // Only 32-bit pixels carry an alpha of their own, so the picture becomes one.
        TBMPReader widened;
        widened.SetSize(picture.Width(), picture.Height(), 32);
        widened.CopyRect(picture, 0, 0, 0, 0, picture.Width(), picture.RowCount());
        picture = widened;
        lossless_format_ = lfAlpha32;
        row_width_ = width_;
        color_count_ = 0;
    }
    for (int y = 0; y < picture.RowCount(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.ScanLine(picture.RowFromTop(y))[x * 4 + 3] = alpha[size_t(y) * width_ + x];
    explicit_alpha_ = true;
    data_.reset();
    data_kind_ = dkLossless;
}

void TFlashImage::SetAlphaColor(uint32_t color) {
    if (lossless_format_ != lfColorMapped || !HasPicture()) return;
    has_alpha_ = true;
    const uint32_t bgr = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    const uint8_t alpha = color >> 24;
    for (int i = 0; i < color_count_; ++i) {
        if ((bitmap_->PaletteEntry(i) & 0xFFFFFF) != bgr) continue;
        bitmap_->SetPaletteEntry(i, alpha == 0 ? 0 : (bgr | uint32_t{alpha} << 24));
    }
    data_.reset();
}

void TFlashImage::SetAlphaIndex(int index, uint8_t alpha) {
    if (lossless_format_ != lfColorMapped || index < 0 || index >= color_count_ || !HasPicture()) return;
    has_alpha_ = true;
    const uint32_t entry = bitmap_->PaletteEntry(index);
    bitmap_->SetPaletteEntry(index, alpha == 0 ? 0 : ((entry & 0xFFFFFF) | uint32_t{alpha} << 24));
    data_.reset();
}

void TFlashImage::SetConvertProgressive(bool convert) {
    const bool turning_on = convert && !convert_progressive_;
    convert_progressive_ = convert;
    if (!turning_on || !jpeg_ || (data_kind_ != dkJpegFile && data_kind_ != dkJpegStream)) return;
    const Bytes bytes = JpegBytes();
    if (!DescribeJpeg(bytes).Progressive) return;
    // The conversion decodes the picture, whose size its header states.
    TBMPReader::CheckSize(width_, height_, 24);
    data_ = std::make_unique<TMemoryStream>(ToBaseline(bytes));
    data_kind_ = dkJpegBaseline;
}

TStream& TFlashImage::GetDataStream() {
    if (!data_) {
        if (data_kind_ == dkJpegFile) {
            data_ = std::make_unique<TFileStream>(file_name_, fmOpenRead);
            data_kind_ = dkJpegStream;
        } else {
            data_ = std::make_unique<TMemoryStream>();
            if (data_kind_ != dkLossless) data_kind_ = dkMemory;
        }
    }
    return *data_;
}

void TFlashImage::SetDataStream(std::unique_ptr<TStream> stream) { data_ = std::move(stream); }

TMemoryStream& TFlashImage::GetAlphaStream() {
    if (!alpha_) alpha_ = std::make_unique<TMemoryStream>();
    return *alpha_;
}

bool TFlashImage::HasPicture() {
    if (!bitmap_ && data_kind_ == dkLossless && data_ && data_->Size() > 0) UnpackLosslessPixels();
    return bitmap_ != nullptr;
}

TBMPReader& TFlashImage::GetBitmap() {
    if (!HasPicture()) bitmap_ = std::make_unique<TBMPReader>();
    return *bitmap_;
}

Bytes TFlashImage::JpegBytes() {
    if (data_kind_ == dkJpegFile) return ReadFileBytes(file_name_);
    TStream& stream = GetDataStream();
    stream.SetPosition(0);
    return stream.ReadToEnd();
}

Bytes TFlashImage::LosslessPixels() const {
    const TBMPReader& bitmap = *bitmap_;
    Bytes out;
    const int padding = row_width_ - width_;
    switch (lossless_format_) {
        case lfAlpha32: {
            bool opaque = !explicit_alpha_;
            if (opaque && (Movie() == nullptr || Movie()->CheckImageAlpha)) opaque = !bitmap.HasAlpha();
            out.resize(size_t(width_) * height_ * 4);
            uint8_t* at = out.data();
            for (int y = 0; y < height_; ++y) {
                const int row = bitmap.RowFromTop(y);
                for (int x = 0; x < width_; ++x, at += 4) {
                    const uint8_t alpha = opaque ? 255 : bitmap.ScanLine(row)[x * 4 + 3];
                    if (alpha == 0) continue;
                    const TBGR color = bitmap.GetPixelColor(row, x);
                    at[0] = alpha, at[1] = color.Red, at[2] = color.Green, at[3] = color.Blue;
                }
            }
            break;
        }
        case lfColorMapped:
            for (int i = 0; i < color_count_; ++i) {
                const uint32_t entry = bitmap.PaletteEntry(i);
                out.insert(out.end(), {uint8_t(entry >> 16), uint8_t(entry >> 8), uint8_t(entry)});
                if (has_alpha_) out.push_back(entry >> 24);
            }
            for (int y = 0; y < height_; ++y) {
                const int row = bitmap.RowFromTop(y);
                for (int x = 0; x < width_; ++x) out.push_back(bitmap.GetPixelIndex(row, x));
                out.insert(out.end(), padding, 0);
            }
            break;
        case lf15Bit: {
            const bool is_555 = bitmap.RedBits() == 5 && bitmap.GreenBits() == 5 && bitmap.BlueBits() == 5;
            for (int y = 0; y < height_; ++y) {
                const int row = bitmap.RowFromTop(y);
                for (int x = 0; x < width_; ++x) {
                    const uint8_t* pixel = bitmap.ScanLine(row) + x * 2;
                    uint16_t value = pixel[0] | pixel[1] << 8;
                    if (!is_555) {
                        // Players know 5 bits a channel only.
                        const TBGR color = bitmap.GetPixelColor(row, x);
                        value = (color.Red >> 3) << 10 | (color.Green >> 3) << 5 | color.Blue >> 3;
                    }
                    out.insert(out.end(), {uint8_t(value >> 8), uint8_t(value)});
                }
                out.insert(out.end(), size_t(padding) * 2, 0);
            }
            break;
        }
        case lf24Bit: {
            out.resize(size_t(width_) * height_ * 4);
            uint8_t* at = out.data();
            for (int y = 0; y < height_; ++y) {
                const int row = bitmap.RowFromTop(y);
                for (int x = 0; x < width_; ++x, at += 4) {
                    const TBGR color = bitmap.GetPixelColor(row, x);
                    at[0] = 255, at[1] = color.Red, at[2] = color.Green, at[3] = color.Blue;
                }
            }
            break;
        }
        case lfNone: break;
    }
    return out;
}

void TFlashImage::MakeLosslessData() {
    if (!bitmap_) throw EInvalidOperation("The image holds no picture");
    if (lossless_format_ == lfNone) TakeBitmapInfo();
    if (lossless_format_ == lfAlpha32) has_alpha_ = true;
    data_ = std::make_unique<TMemoryStream>(Compressed(LosslessPixels()));
    data_kind_ = dkLossless;
}

void TFlashImage::UnpackLosslessPixels() {
    const bool mapped = lossless_format_ == lfColorMapped;
    const size_t palette = mapped ? size_t(color_count_) * (has_alpha_ ? 4 : 3) : 0;
    const size_t expected = palette + size_t(mapped ? row_width_ : width_ * 4) * height_;
    data_->SetPosition(0);
    const Bytes packed = Inflate(data_->ReadToEnd(), expected);
    if (packed.size() < expected) throw EInvalidOperation("The image's packed pixels are cut short");
    auto bitmap = std::make_unique<TBMPReader>();
    bitmap->SetSize(width_, freed_bottom_up_ ? height_ : -height_,
                    mapped                          ? 8
                    : lossless_format_ == lfAlpha32 ? 32
                                                    : 24);
    const uint8_t* at = packed.data();
    if (mapped) {
        // Colours packed without alpha are opaque.
        for (int i = 0; i < color_count_; ++i, at += has_alpha_ ? 4 : 3)
            bitmap->SetPaletteEntry(
                i, (has_alpha_ ? uint32_t{at[3]} << 24 : 0xFF000000u) | at[0] << 16 | at[1] << 8 | at[2]);
        for (int y = 0; y < height_; ++y, at += row_width_)
            std::memcpy(bitmap->ScanLine(bitmap->RowFromTop(y)), at, width_);
    } else {
        for (int y = 0; y < height_; ++y) {
            const int row = bitmap->RowFromTop(y);
            const int bytes = bitmap->BitCount() / 8;
            uint8_t* pixel = bitmap->ScanLine(row);
            for (int x = 0; x < width_; ++x, at += 4, pixel += bytes) {
                pixel[0] = at[3], pixel[1] = at[2], pixel[2] = at[1];
                if (bytes == 4) pixel[3] = at[0];
            }
        }
    }
    bitmap_ = std::move(bitmap);
}

void TFlashImage::FreeBitmap() {
    if (jpeg_ || !bitmap_) return;
    if (data_kind_ != dkLossless || !data_ || data_->Size() == 0) MakeLosslessData();
    // Pixels of 15 bits are kept: what they held beyond five bits a channel is not packed.
    if (lossless_format_ == lf15Bit) return;
    freed_bottom_up_ = bitmap_->Height() > 0;
    bitmap_.reset();
}

void TFlashImage::WriteImageData(TSWFDataObject&, TBitsEngine& engine) {
    if (jpeg_) {
        engine.WriteWord(0xD9FF);
        engine.WriteWord(0xD8FF);
        // A movie is published: what the photo says of its taking stays with the photo.
        return engine.WriteBytes(WithoutPhotoDescription(JpegBytes()));
    }
    if (!data_ || data_->Size() == 0) MakeLosslessData();
    data_->SetPosition(0);
    engine.WriteBytes(data_->ReadToEnd());
}

void TFlashImage::WriteAlphaData(TSWFDataObject&, TBitsEngine& engine) {
    engine.WriteBytes(Compressed(GetAlphaStream().Data()));
}

void TFlashImage::WriteToStream(TBitsEngine& engine) {
    auto image_data = [this](TSWFDataObject& tag, TBitsEngine& out) { WriteImageData(tag, out); };
    if (jpeg_) {
        if (data_kind_ == dkNone) throw EInvalidOperation("The image holds no picture");
        if (alpha_ && alpha_->Size() > 0) {
            TSWFDefineBitsJPEG3 tag;
            tag.CharacterId = GetCharacterId();
            tag.OnDataWrite = image_data;
            tag.OnAlphaDataWrite = [this](TSWFDataObject& t, TBitsEngine& out) { WriteAlphaData(t, out); };
            return tag.WriteToStream(engine);
        }
        TSWFDefineBitsJPEG2 tag;
        tag.CharacterId = GetCharacterId();
        tag.OnDataWrite = image_data;
        return tag.WriteToStream(engine);
    }
    const bool packed = data_kind_ == dkLossless && data_ && data_->Size() > 0 && lossless_format_ != lfNone;
    if (!bitmap_ && !packed) throw EInvalidOperation("The image holds no picture");
    if (lossless_format_ == lfNone) TakeBitmapInfo();
    if (lossless_format_ == lfAlpha32) has_alpha_ = true;
    std::unique_ptr<TSWFDefineBitsLossless> tag =
        has_alpha_ ? std::make_unique<TSWFDefineBitsLossless2>() : std::make_unique<TSWFDefineBitsLossless>();
    tag->CharacterId = GetCharacterId();
    tag->BitmapFormat = lossless_format_ == lfAlpha32 ? 5 : lossless_format_;
    tag->Width = width_;
    tag->Height = height_;
    if (lossless_format_ == lfColorMapped) tag->BitmapColorTableSize = Narrow<uint8_t>(std::max(color_count_ - 1, 0));
    tag->OnDataWrite = image_data;
    tag->WriteToStream(engine);
}

void TFlashImage::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto* image = dynamic_cast<const TFlashImage*>(&source);
    if (image == nullptr) throw ESWFError("Only an image can be assigned to an image");
    color_count_ = image->color_count_;
    width_ = image->width_, height_ = image->height_, row_width_ = image->row_width_;
    data_kind_ = image->data_kind_;
    lossless_format_ = image->lossless_format_;
    jpeg_ = image->jpeg_;
    convert_progressive_ = image->convert_progressive_;
    has_alpha_ = image->has_alpha_;
    explicit_alpha_ = image->explicit_alpha_;
    file_name_ = image->file_name_;
    data_.reset();
    if (image->data_ && image->data_kind_ != dkJpegStream) {
        image->data_->SetPosition(0);
        data_ = std::make_unique<TMemoryStream>(image->data_->ReadToEnd());
    } else if (image->data_kind_ == dkJpegStream) {
        data_kind_ = dkJpegFile;
    }
    alpha_ = image->alpha_
                 ? std::make_unique<TMemoryStream>(Bytes(image->alpha_->Data().begin(), image->alpha_->Data().end()))
                 : nullptr;
    bitmap_ = image->bitmap_ ? std::make_unique<TBMPReader>(*image->bitmap_) : nullptr;
    freed_bottom_up_ = image->freed_bottom_up_;
}

void TFlashImage::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashIDObject::ReadFromXML(node, settings);
    if (node.Has("File")) LoadFromFile(node.GetString("File"));
    if (node.Has("AlphaColor")) {
        SetAlphaColor(ReadRGBAAttribute(node, "AlphaColor"));
    } else if (node.Has("AlphaFile")) {
        LoadAlphaFromFile(node.GetString("AlphaFile"));
    } else if (node.Has("AlphaIndex")) {
        SetAlphaIndex(int(node.GetInt("AlphaIndex")), 0);
    }
    if (!node.Has("Depth")) return;
    if (Movie() == nullptr) throw EInvalidOperation("An image needs a movie to be placed in");
    const uint16_t depth = node.GetIntOf<uint16_t>("Depth");
    TFlashPlaceObject& placement = Movie()->PlaceObject(Movie()->AddShapeImage(*this), depth);
    if (!node.Has("XMin")) return;
    const TPoint position = ReadPointAttributes(node, "", "Min", settings.XMLCoordScale);
    placement.SetPosition(position.X, position.Y);
}

}  // namespace reelpost::movie
