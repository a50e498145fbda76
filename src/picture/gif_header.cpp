#include "picture/gif_header.h"

#include <cstring>

#include "picture/gif_bytes.h"
#include "picture/gif_exception.h"
#include "picture/gif_picture.h"

namespace reelpost::picture {

TGIFHeader::TGIFHeader(TGIFPicture* image) : TGIFItem(image) { Clear(); }

void TGIFHeader::Clear() {
    global_map_.Clear();
    Width = Height = 0;
    Packed = BackgroundIndex = AspectRatio = 0;
}

TGIFVersionKind TGIFHeader::GetVersion() const { return global_map_.Sorted() || AspectRatio != 0 ? ver89a : ver87a; }

void TGIFHeader::Prepare() {
    const TGIFPicture* image = OwnerImage();
    const int resolution = image != nullptr ? image->GetColorResolution() : GetColorResolution();
    const int bits = global_map_.Count() > 0 || image == nullptr ? GetBitsPerPixel() : image->GetBitsPerPixel();
    Packed = global_map_.Count() > 0 ? 0x80 | (global_map_.Sorted() ? 0x08 : 0) : 0;
    Packed |= (resolution << 4 & 0x70) | ((bits - 1) & 7);
}

void TGIFHeader::SaveToStream(TStream& stream) {
    const TGIFVersionKind version = OwnerImage() != nullptr ? OwnerImage()->GetVersion() : GetVersion();
    if (version == verNone) Error("Unsupported GIF version");
    stream.WriteText(version == ver87a ? "GIF87a" : "GIF89a");
    Prepare();
    uint8_t descriptor[7];
    Store<uint16_t>(descriptor, Width);
    Store<uint16_t>(descriptor + 2, Height);
    descriptor[4] = Packed;
    descriptor[5] = BackgroundIndex;
    descriptor[6] = AspectRatio;
    stream.WriteBuffer(descriptor, 7);
    if (Packed & 0x80) global_map_.SaveToStream(stream);
}

void TGIFHeader::LoadFromStream(TStream& stream) {
    const auto is_signature = [](const uint8_t* bytes) {
        return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
    };
    const int64_t start = stream.Position();
    uint8_t signature[6];
    ReadCheck(stream, signature, 6);
    if (!is_signature(signature)) {
        // Some files carry four bytes of their own in front.
        stream.SetPosition(start + 4);
        ReadCheck(stream, signature, 6);
        if (!is_signature(signature)) Error("Invalid GIF signature");
    }
    uint8_t descriptor[7];
    ReadCheck(stream, descriptor, 7);
    Width = Load<uint16_t>(descriptor);
    Height = Load<uint16_t>(descriptor + 2);
    Packed = descriptor[4];
    BackgroundIndex = descriptor[5];
    AspectRatio = descriptor[6];
    if (Packed & 0x80) {
        global_map_.LoadFromStream(stream, 2 << (Packed & 7));
    } else {
        global_map_.Clear();
    }
}

void TGIFHeader::Assign(const TPersistent& source) {
    if (const auto* header = dynamic_cast<const TGIFHeader*>(&source)) {
        global_map_.Assign(header->global_map_);
        Width = header->Width;
        Height = header->Height;
        Packed = header->Packed;
        BackgroundIndex = header->BackgroundIndex;
        AspectRatio = header->AspectRatio;
    } else if (const auto* map = dynamic_cast<const TGIFColorMap*>(&source)) {
        Clear();
        global_map_.Assign(*map);
    } else {
        TGIFItem::Assign(source);
    }
}

void TGIFTrailer::SaveToStream(TStream& stream) { WriteByte(stream, ';'); }

void TGIFTrailer::LoadFromStream(TStream& stream) {
    const int byte = ReadByte(stream);
    if (byte >= 0 && byte != ';') ReportWarning("Invalid Image trailer");
}

}  // namespace reelpost::picture
