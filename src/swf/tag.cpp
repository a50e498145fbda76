#include "swf/tag.h"

#include <cstring>

#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

namespace {

constexpr int kLongLength = 63;

bool NeedsLongHeader(uint16_t code) {
    return code == tagDefineBitsLossless || code == tagDefineBitsLossless2 || code == tagDefineVideoStream;
}

}  // namespace

void WriteTagHeader(TBitsEngine& engine, uint16_t code, int64_t length, bool force_long) {
    const bool is_long = force_long || length >= kLongLength;
    engine.WriteWord(Narrow<uint16_t>(code * 64 + (is_long ? kLongLength : length)));
    if (is_long) engine.WriteDWord(Narrow<uint32_t>(length));
}

void TSWFObject::Assign(const TBasedSWFObject& source) {
    if (source.ObjectLevel() != 0) throw ESWFError("Only a tag can be assigned to a tag");
    *this = static_cast<const TSWFObject&>(source);
}

void TSWFObject::ReadFromStream(TBitsEngine& engine) {
    Bytes storage;
    ViewStream body(engine.ReadBlock(BodyLength, storage));
    TBitsEngine bounded(body);
    Record::MapBodyOf(*this, bounded, Direction::kRead);
}

void TSWFObject::WriteToStream(TBitsEngine& engine) {
    const uint16_t code = StoredCode();
    if (code == tagEnd || code == tagShowFrame) return WriteTagHeader(engine, code, 0, false);
    const bool force_long = NeedsLongHeader(code) || code == tagSoundStreamBlock;
    if (TMemoryStream* memory = engine.MemoryStream(); memory != nullptr && memory->Offset() == memory->Size()) {
        engine.FlushBits(true);
        return WriteAtEnd(engine, *memory, code, force_long);
    }
    const Bytes body = BytesWrittenBy([&](TBitsEngine& out) { WriteTagBody(out); });
    BodyLength = body.size();
    WriteTagHeader(engine, code, BodyLength, force_long);
    engine.WriteBytes(body);
}

void TSWFObject::WriteAtEnd(TBitsEngine& engine, TMemoryStream& target, uint16_t code, bool force_long) {
    // The body goes straight behind room for a long header, and moves up when a short one will do.
    constexpr uint8_t kHeaderRoom[6] = {};
    const int64_t start = target.Offset();
    try {
        target.WriteBuffer(kHeaderRoom, sizeof kHeaderRoom);
        TBitsEngine out(target);
        WriteTagBody(out);
        BodyLength = target.Size() - start - int64_t{sizeof kHeaderRoom};
        const bool is_long = force_long || BodyLength >= kLongLength;
        if (!is_long) {
            uint8_t* header = target.Memory() + start;
            std::memmove(header + 2, header + sizeof kHeaderRoom, BodyLength);
            target.SetSize(start + 2 + BodyLength);
        }
        target.SetPosition(start);
        WriteTagHeader(engine, code, BodyLength, force_long);
        target.SetPosition(target.Size());
    } catch (...) {
        target.SetSize(start);
        throw;
    }
}

int CodeOf(const TBasedSWFObject& object) {
    return object.ObjectLevel() == 0 ? static_cast<const TSWFObject&>(object).StoredCode() : -1;
}

void WriteRawTag(TStream& target, uint16_t code, TMemoryStream& body, int64_t length) {
    if (length == 0) length = body.Size();
    TBitsEngine engine(target);
    WriteTagHeader(engine, code, length, NeedsLongHeader(code));
    target.CopyFrom(body, length);
}

void TSWFDataObject::CopyFrom(const TBasedSWFObject& source) {
    Assign(source);
    Detach();
}

void TSWFDataObject::MapData(BodyMap& body) {
    if (body.Reading()) return ReadRest(body.Engine().Stream());
    OnDataWrite ? OnDataWrite(*this, body.Engine()) : WriteData(body.Engine());
}

}  // namespace reelpost::swf
