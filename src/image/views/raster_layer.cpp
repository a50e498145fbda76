#include "image/views/raster_layer.h"

#include <random>

#include "image/core/support/stream_io.h"
#include "image/views/image_view.h"
#include "platform/base/code_page.h"
#include "platform/base/exception.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

void WriteBool(TStream& stream, bool value) { stream.WriteValue<uint8_t>(value ? 1 : 0); }
bool ReadBool(TStream& stream) { return stream.ReadValue<uint8_t>() != 0; }

void WriteZeros(TStream& stream, int count) {
    const Bytes zeros(count, 0);
    stream.WriteBytes(zeros);
}

void WriteRect(TStream& stream, const TRect& rect) {
    for (const int edge : {rect.Left, rect.Top, rect.Right, rect.Bottom}) stream.WriteValue<int32_t>(edge);
}

TRect ReadRect(TStream& stream) {
    TRect rect;
    for (int* edge : {&rect.Left, &rect.Top, &rect.Right, &rect.Bottom}) *edge = stream.ReadValue<int32_t>();
    return rect;
}

/// A pixel of one size of an axis carried to another, cut towards zero. Dividing first would not be exact: 57 of
/// 200 pixels would come back as 56.
int Rescale(int value, int to, int from) { return int(int64_t(value) * to / from); }

}  // namespace

TLayerId NewLayerId() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    TLayerId id;
    for (size_t i = 0; i < id.size(); i += 8) {
        const uint64_t random = generator();
        for (size_t k = 0; k < 8; ++k) id[i + k] = uint8_t(random >> (8 * k));
    }
    // A version 4 identifier.
    id[7] = uint8_t((id[7] & 0x0F) | 0x40);
    id[8] = uint8_t((id[8] & 0x3F) | 0x80);
    return id;
}

TRasterLayer::TRasterLayer(TImageView* owner, std::unique_ptr<TRasterBitmap> image) : owner_(owner), id_(NewLayerId()) {
    SetBitmap(image ? std::move(image) : std::make_unique<TRasterBitmap>());
    Reset();
}

TRasterLayer::TRasterLayer(TImageView* owner, const TRasterBitmap* model) : owner_(owner), id_(NewLayerId()) {
    SetBitmap(std::make_unique<TRasterBitmap>());
    if (model) {
        bitmap_->SetLocation(model->Location());
        if (!model->HasNoImage()) bitmap_->Reallocate(model->Width(), model->Height(), model->PixelFormat());
    }
    Reset();
}

TRasterLayer::~TRasterLayer() = default;

void TRasterLayer::SetBitmap(std::unique_ptr<TRasterBitmap> bitmap) {
    owned_ = std::move(bitmap);
    bitmap_ = owned_.get();
}

void TRasterLayer::SetExternalBitmap(TRasterBitmap* bitmap) {
    owned_.reset();
    bitmap_ = bitmap;
}

void TRasterLayer::Reset() {
    Width = Height = 0;
    MaskCache.reset();
    Visible = VisibleBox = true;
    Transparency = 255;
    PosX = PosY = 0;
    ClientAreaBox = {};
    Cropped = Locked = false;
    Selectable = true;
    Magnify = false;
    MagnifyRate = 2.0;
    MagnifyShape = 0;
    MagnifySource = 1;
    Operation = boCopy;
    UserData.clear();
    IsMask = DrawOuter = false;
    DrawDest = DrawSource = {};
    RotatedCorners = {};
    RotateCenterX = RotateCenterY = 0.5;
    SetRotate(0);
}

void TRasterLayer::CopyFrom(const TRasterLayer& other) {
    Width = other.Width;
    Height = other.Height;
    bitmap_->Assign(other.Bitmap());
    Visible = other.Visible;
    VisibleBox = other.VisibleBox;
    Selectable = other.Selectable;
    Transparency = other.Transparency;
    PosX = other.PosX;
    PosY = other.PosY;
    ClientAreaBox = other.ClientAreaBox;
    Cropped = other.Cropped;
    Locked = other.Locked;
    Magnify = other.Magnify;
    MagnifyRate = other.MagnifyRate;
    MagnifyShape = other.MagnifyShape;
    MagnifySource = other.MagnifySource;
    Operation = other.Operation;
    UserData = other.UserData;
    ResampleFilter = other.ResampleFilter;
    UseResampleFilter = other.UseResampleFilter;
    Name = other.Name;
    IsMask = other.IsMask;
    DrawOuter = other.DrawOuter;
}

void TRasterLayer::SetRotate(double angle) {
    const bool whole_turns = std::trunc(angle) == angle && std::fmod(angle, 360.0) == 0;
    rotate_ = whole_turns ? 0 : angle;
}

int TRasterLayer::ScreenToLayerX(int x) const {
    const int width = GetWidth();
    if (width == 0 || owner_ == nullptr) return 0;
    const int shift = Trunc(PosX * owner_->ZoomX() / 100);
    return Rescale(owner_->ScreenToBitmapX(x - shift), bitmap_->Width(), width);
}

int TRasterLayer::ScreenToLayerY(int y) const {
    const int height = GetHeight();
    if (height == 0 || owner_ == nullptr) return 0;
    const int shift = Trunc(PosY * owner_->ZoomY() / 100);
    return Rescale(owner_->ScreenToBitmapY(y - shift), bitmap_->Height(), height);
}

int TRasterLayer::LayerToScreenX(int x) const {
    if (owner_ == nullptr || bitmap_->Width() == 0) return 0;
    const int column = Rescale(x, GetWidth(), bitmap_->Width());
    return owner_->BitmapToScreenX(column) + Trunc(PosX * owner_->ZoomX() / 100);
}

int TRasterLayer::LayerToScreenY(int y) const {
    if (owner_ == nullptr || bitmap_->Height() == 0) return 0;
    const int row = Rescale(y, GetHeight(), bitmap_->Height());
    return owner_->BitmapToScreenY(row) + Trunc(PosY * owner_->ZoomY() / 100);
}

void TRasterLayer::SaveToStream(TStream& stream, bool with_image) const {
    const int64_t start = stream.Position();
    stream.WriteValue<int32_t>(0);
    stream.WriteBytes(id_);
    stream.WriteValue<int32_t>(Width);
    stream.WriteValue<int32_t>(Height);
    WriteBool(stream, Visible);
    WriteBool(stream, VisibleBox);
    WriteBool(stream, Selectable);
    stream.WriteValue<int32_t>(Transparency);
    stream.WriteValue<int32_t>(PosX);
    stream.WriteValue<int32_t>(PosY);
    WriteRect(stream, ClientAreaBox);
    WriteBool(stream, Cropped);
    WriteBool(stream, Locked);
    WriteBool(stream, Magnify);
    WriteZeros(stream, 7);
    stream.WriteValue<double>(MagnifyRate);
    stream.WriteValue<uint8_t>(MagnifyShape);
    stream.WriteValue<uint8_t>(MagnifySource);
    WriteZeros(stream, 6);
    stream.WriteValue<uint8_t>(Operation);
    // Where the caller's data was; undo keeps the data itself with the layer.
    stream.WriteValue<uint32_t>(UserData.empty() ? 0 : 1);
    stream.WriteValue<uint8_t>(ResampleFilter);
    WriteBool(stream, UseResampleFilter);
    WriteStringToStream(stream, EncodeCodePage(ToUtf16(Name), kWindows1252));
    WriteBool(stream, IsMask);
    WriteBool(stream, DrawOuter);
    stream.WriteValue<double>(rotate_);
    stream.WriteValue<double>(RotateCenterX);
    stream.WriteValue<double>(RotateCenterY);
    WriteBool(stream, with_image);
    if (with_image) bitmap_->WriteRawImage(stream);
    const int64_t end = stream.Position();
    stream.SetPosition(start);
    stream.WriteValue<uint32_t>(uint32_t(end - start));
    stream.SetPosition(end);
}

void TRasterLayer::LoadFromStream(TStream& stream) {
    stream.ReadValue<uint32_t>();
    stream.ReadBuffer(id_.data(), id_.size());
    Width = stream.ReadValue<int32_t>();
    Height = stream.ReadValue<int32_t>();
    Visible = ReadBool(stream);
    VisibleBox = ReadBool(stream);
    Selectable = ReadBool(stream);
    Transparency = stream.ReadValue<int32_t>();
    PosX = stream.ReadValue<int32_t>();
    PosY = stream.ReadValue<int32_t>();
    ClientAreaBox = ReadRect(stream);
    Cropped = ReadBool(stream);
    Locked = ReadBool(stream);
    Magnify = ReadBool(stream);
    stream.ReadBytes(7);
    MagnifyRate = stream.ReadValue<double>();
    MagnifyShape = stream.ReadValue<uint8_t>();
    MagnifySource = stream.ReadValue<uint8_t>();
    stream.ReadBytes(6);
    Operation = TRasterBlendOperation(stream.ReadValue<uint8_t>());
    stream.ReadValue<uint32_t>();
    ResampleFilter = TResampleFilter(stream.ReadValue<uint8_t>());
    UseResampleFilter = ReadBool(stream);
    Name = ToUtf8(DecodeCodePage(ReadStringFromStream(stream), kWindows1252));
    IsMask = ReadBool(stream);
    DrawOuter = ReadBool(stream);
    SetRotate(stream.ReadValue<double>());
    RotateCenterX = stream.ReadValue<double>();
    RotateCenterY = stream.ReadValue<double>();
    if (ReadBool(stream) && !bitmap_->ReadRawImage(stream)) throw EReadError("The layer's image cannot be read");
    MaskCache.reset();
}

}  // namespace reelpost::image
