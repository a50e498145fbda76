// Reading the layers file: a header, one entry per layer, and each layer's image wherever the entry says.
#include "image/codecs/zlib/z_streams.h"
#include "image/core/streams/wide_file_stream.h"
#include "image/core/support/stream_io.h"
#include "image/views/image_view.h"
#include "platform/base/code_page.h"
#include "platform/base/exception.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

constexpr std::string_view kSignature = "DIVIZOVORURUZ";
constexpr int kHeaderSize = 25;
/// The images of a layers file are compressed raw records.
constexpr int kCompressedRawImage = -1;
/// The fewest bytes that an entry of the first version takes, for bounding the layer count.
constexpr int kSmallestEntry = 43;
/// What one compressed layer image may grow to.
constexpr size_t kMaxInflatedImage = size_t{1} << 30;
/// How far from the base layer a layer may lie, and how large it may be shown, in pixels.
constexpr int kMaxPlacement = 1 << 24;

struct Header {
    int version = 0;
    int format = 0;
    int count = 0;
};

/// Empty when the stream does not start with the signature.
std::optional<Header> ReadHeader(TStream& stream) {
    if (stream.Remaining() < kHeaderSize) return std::nullopt;
    std::string signature(kSignature.size(), '\0');
    stream.ReadBuffer(signature.data(), signature.size());
    if (signature != kSignature) return std::nullopt;
    Header header;
    header.version = stream.ReadValue<int32_t>();
    header.format = stream.ReadValue<int32_t>();
    header.count = stream.ReadValue<int32_t>();
    return header;
}

bool ReadBool(TStream& stream) { return stream.ReadValue<uint8_t>() != 0; }

/// The fields of one entry, as far as the version has them; the others keep what the layer holds. Answers where the
/// layer's image lies.
int64_t ReadEntry(TStream& stream, int version, TRasterLayer& layer) {
    layer.Visible = ReadBool(stream);
    layer.VisibleBox = ReadBool(stream);
    layer.Transparency = stream.ReadValue<int32_t>();
    layer.PosX = stream.ReadValue<int32_t>();
    layer.PosY = stream.ReadValue<int32_t>();
    layer.Cropped = ReadBool(stream);
    layer.Locked = ReadBool(stream);
    layer.Magnify = ReadBool(stream);
    layer.MagnifyRate = stream.ReadValue<double>();
    layer.MagnifyShape = stream.ReadValue<uint8_t>();
    if (version >= 3) layer.MagnifySource = stream.ReadValue<uint8_t>();
    layer.Operation = TRasterBlendOperation(stream.ReadValue<uint8_t>());
    layer.Width = stream.ReadValue<int32_t>();
    layer.Height = stream.ReadValue<int32_t>();
    if (version >= 3) {
        layer.ResampleFilter = TResampleFilter(stream.ReadValue<uint8_t>());
        layer.UseResampleFilter = ReadBool(stream);
        layer.Name = ToUtf8(DecodeCodePage(ReadStringFromStream(stream), kWindows1252));
        const int32_t data_length = stream.ReadValue<int32_t>();
        if (data_length > stream.Remaining()) throw EReadError("A layer's data runs past the end of the file");
        layer.UserData = data_length > 0 ? stream.ReadBytes(data_length) : Bytes();
        layer.IsMask = ReadBool(stream);
    }
    if (version >= 4) layer.Selectable = ReadBool(stream);
    if (version >= 6) layer.DrawOuter = ReadBool(stream);
    const auto in_range = [](int value, int min) { return value >= min && value <= kMaxPlacement; };
    if (!in_range(layer.PosX, -kMaxPlacement) || !in_range(layer.PosY, -kMaxPlacement) || !in_range(layer.Width, 0) ||
        !in_range(layer.Height, 0)) {
        throw EReadError("A layer's place or size is out of range");
    }
    const uint32_t low = stream.ReadValue<uint32_t>();
    const uint32_t high = stream.ReadValue<uint32_t>();
    return int64_t(uint64_t{high} << 32 | low);
}

void ReadCompressedImage(TStream& stream, TRasterBitmap& image) {
    const uint32_t length = stream.ReadValue<uint32_t>();
    if (length > stream.Remaining()) throw EReadError("A layer's image runs past the end of the file");
    const Bytes packed = stream.ReadBytes(length);
    Bytes record;
    try {
        record = ZDecompress(packed, packed.size() * 4, kMaxInflatedImage);
    } catch (const EZLibError& error) {
        throw EReadError(std::string("A layer's image cannot be inflated: ") + error.what());
    }
    if (!image.ReadRawImage(record)) throw EReadError("A layer's image cannot be read");
}

void ReadImageFile(TStream& stream, int format, bool native, TRasterBitmap& image) {
    TImageIO io;
    io.SetAttachedRasterBitmap(&image);
    io.SetNativePixelFormat(native);
    io.LoadFromStreamFormat(stream, TIOFileType(format));
    if (io.AbortFlag()) throw EReadError("A layer's image cannot be read");
}

}  // namespace

bool TImageView::LoadLayersFromFile(const std::u16string& file_name) {
    TRasterWideFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    return LoadLayersFromStream(file);
}

bool TImageView::LoadLayersFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    const std::optional<Header> header = ReadHeader(stream);
    if (!header) {
        stream.SetPosition(start);
        return false;
    }
    if (header->version <= 0) {
        Update();
        return false;
    }
    if (header->count < 1 || header->count > stream.Remaining() / kSmallestEntry)
        throw EReadError("The layers file's count of layers does not fit the file");

    // The layers are read aside, so that a damaged file leaves the view as it was.
    std::vector<std::unique_ptr<TRasterLayer>> read;
    for (int i = 0; i < header->count; ++i) {
        auto layer = std::make_unique<TRasterLayer>(this, NewLegacyLayerImage());
        if (i == 0) {
            const TRasterLayer& base = *layers_[0];
            layer->VisibleBox = base.VisibleBox;
            layer->Locked = base.Locked;
            layer->Selectable = base.Selectable;
            layer->DrawOuter = base.DrawOuter;
            layer->MagnifySource = base.MagnifySource;
            layer->ResampleFilter = base.ResampleFilter;
            layer->UseResampleFilter = base.UseResampleFilter;
            layer->Name = base.Name;
            layer->IsMask = base.IsMask;
        }
        const int64_t image_position = ReadEntry(stream, header->version, *layer);
        layer->ClientAreaBox = {};
        const int64_t after_entry = stream.Position();
        if (image_position < 0 || image_position >= stream.Size())
            throw EReadError("A layer's image lies outside the file");
        stream.SetPosition(image_position);
        if (header->format == kCompressedRawImage)
            ReadCompressedImage(stream, layer->Bitmap());
        else
            ReadImageFile(stream, header->format, layer->IsMask, layer->Bitmap());
        stream.SetPosition(after_entry);
        read.push_back(std::move(layer));
    }

    layers_ = std::move(read);
    FreeMaskCaches();
    int current = LayersCount() - 1;
    while (current > 0 && !layers_[current]->Selectable) --current;
    MakeCurrent(current);
    if (io_) {
        io_->FormatParams().Width = layers_[0]->Bitmap().Width();
        io_->FormatParams().Height = layers_[0]->Bitmap().Height();
    }
    CallBitmapChangeListeners();
    Update();
    return true;
}

}  // namespace reelpost::image
