#include "platform/graphics/emf_writer.h"

#include "platform/graphics/emf_records.h"

namespace reelpost::inline platform {

namespace {
// The header with its pixel-format and micrometre extensions; the description follows it.
constexpr size_t kHeaderSize = 108;
}  // namespace

ByteWriter& EmfWriter::Begin(uint32_t type) {
    record_start_ = out_.Size();
    out_.Write<uint32_t>(type);
    out_.Write<uint32_t>(0);
    return out_;
}

void EmfWriter::End() {
    while (out_.Size() % 4 != 0) out_.Write<uint8_t>(0);
    out_.Patch<uint32_t>(record_start_ + 4, uint32_t(out_.Size() - record_start_));
    ++records_;
}

void EmfWriter::Add(uint32_t type, std::initializer_list<int32_t> fields) {
    Begin(type);
    for (const int32_t field : fields) out_.Write<int32_t>(field);
    End();
}

void EmfWriter::WriteRect(const TRect& r) {
    for (const int value : {r.Left, r.Top, r.Right, r.Bottom}) out_.Write<int32_t>(value);
}

void EmfWriter::IncludeBounds(const TRect& r) {
    bounds_ = has_bounds_ ? TRect{std::min(bounds_.Left, r.Left), std::min(bounds_.Top, r.Top),
                                  std::max(bounds_.Right, r.Right), std::max(bounds_.Bottom, r.Bottom)}
                          : r;
    has_bounds_ = true;
}

Bytes EmfWriter::Finish(const TRect& frame, uint16_t handles, const std::u16string& description) {
    Begin(EMR_EOF);
    out_.Write<uint32_t>(0);   // palette entries
    out_.Write<uint32_t>(16);  // their offset
    out_.Write<uint32_t>(20);  // the offset of this field, from the record's end
    End();

    // The description is two strings, each ended by a zero.
    Bytes header;
    ByteWriter h;
    h.Write<uint32_t>(EMR_HEADER);
    h.Write<uint32_t>(0);
    const TRect bounds = has_bounds_ ? bounds_ : TRect{0, 0, -1, -1};
    for (const int value : {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}) h.Write<int32_t>(value);
    for (const int value : {frame.Left, frame.Top, frame.Right, frame.Bottom}) h.Write<int32_t>(value);
    h.Write<uint32_t>(kEmfSignature);
    h.Write<uint32_t>(0x10000);
    h.Write<uint32_t>(0);  // bytes, patched below
    h.Write<uint32_t>(records_ + 1);
    h.Write<uint16_t>(handles);
    h.Write<uint16_t>(0);
    const size_t characters = description.empty() ? 0 : description.size() + 2;
    h.Write<uint32_t>(uint32_t(characters));
    h.Write<uint32_t>(characters ? uint32_t(kHeaderSize) : 0);
    h.Write<uint32_t>(0);  // palette entries
    h.Write<int32_t>(kReferencePixels.Width);
    h.Write<int32_t>(kReferencePixels.Height);
    h.Write<int32_t>(kReferenceMillimeters.Width);
    h.Write<int32_t>(kReferenceMillimeters.Height);
    h.Write<uint32_t>(0);  // no pixel format
    h.Write<uint32_t>(0);
    h.Write<uint32_t>(0);  // not OpenGL
    h.Write<int32_t>(kReferenceMillimeters.Width * 1000);
    h.Write<int32_t>(kReferenceMillimeters.Height * 1000);
    for (const char16_t c : description) h.Write<uint16_t>(c);
    if (characters) {
        h.Write<uint16_t>(0);
        h.Write<uint16_t>(0);
    }
    while (h.Size() % 4 != 0) h.Write<uint8_t>(0);
    const uint32_t header_size = uint32_t(h.Size());
    h.Patch<uint32_t>(4, header_size);

    const Bytes body = out_.Take();
    header = h.Take();
    header.insert(header.end(), body.begin(), body.end());
    Store<uint32_t>(&header[48], uint32_t(header.size()), std::endian::little);
    records_ = 0;
    has_bounds_ = false;
    return header;
}

}  // namespace reelpost::inline platform
