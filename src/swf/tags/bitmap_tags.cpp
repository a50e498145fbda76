#include "swf/tags/bitmap_tags.h"

#include "platform/base/text.h"

namespace reelpost::swf {

namespace {

constexpr std::string_view kStart = "\xFF\xD8", kEnd = "\xFF\xD9", kEmptyImage = "\xFF\xD9\xFF\xD8";

/// PNG and GIF data go into the tag as they are.
bool IsOtherImage(std::string_view data) { return data.starts_with("\x89PNG") || data.starts_with("GIF8"); }

/// The part of a body that writing would frame into the same body again, if there is one.
std::optional<std::string_view> Unframed(std::string_view body) {
    if (body.starts_with(kEmptyImage) && body.substr(4).starts_with(kStart)) return body.substr(4);
    if (body.size() < 4 || !body.starts_with(kStart) || !body.ends_with(kEnd)) return std::nullopt;
    const std::string_view inner = body.substr(2, body.size() - 4);
    return inner.starts_with(kStart) || IsOtherImage(inner) ? std::nullopt : std::optional(inner);
}

Bytes CopyOf(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

void JpegFraming::MapJpeg(BodyMap& body, TSWFDataObject& tag, int64_t length) {
    TBitsEngine& engine = body.Engine();
    if (body.Reading()) {
        Bytes storage;
        const std::string_view stored = AsText(engine.ReadBlock(length, storage));
        const auto inner = Unframed(stored);
        Verbatim = !inner;
        return tag.SetBytes(CopyOf(AsBytes(inner.value_or(stored))));
    }
    if (tag.OnDataWrite) return tag.OnDataWrite(tag, engine);
    const Bytes bytes = tag.GetBytes();
    const std::string_view data = AsText(bytes);
    if (Verbatim || IsOtherImage(data)) return engine.WriteBytes(bytes);
    const bool is_whole = data.starts_with(kStart);
    engine.WriteString(is_whole ? kEmptyImage : kStart, false);
    engine.WriteBytes(bytes);
    if (!is_whole) engine.WriteString(kEnd, false);
}

void TSWFJPEGTables::MapXml(XmlMap& xml) {
    xml.IfSet("Verbatim", Verbatim);
    xml.Data(DataKind::kImage, *this);
}

void TSWFDefineBits::MapBody(BodyMap& body) {
    body.Value(CharacterId);
    MapJpeg(body, *this, body.Engine().Remaining());
}

void TSWFDefineBits::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.IfSet("Verbatim", Verbatim);
    xml.Data(DataKind::kImage, *this);
}

void TSWFDefineBitsJPEG3::CopyFrom(const TBasedSWFObject& source) {
    TSWFDataObject::CopyFrom(source);
    Alpha.Detach();
}

void TSWFDefineBitsJPEG3::MapBody(BodyMap& body) {
    TBitsEngine& engine = body.Engine();
    body.Value(CharacterId);
    const uint32_t alpha_offset = body.As<uint32_t>(0);
    const int64_t jpeg_position = engine.Position();
    MapJpeg(body, *this, alpha_offset);
    if (body.Reading()) return Alpha.ReadRest(engine.Stream());
    engine.Patch<uint32_t>(jpeg_position - 4, engine.Position() - jpeg_position);
    OnAlphaDataWrite ? OnAlphaDataWrite(*this, engine) : Alpha.WriteData(engine);
}

void TSWFDefineBitsJPEG3::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.IfSet("Verbatim", Verbatim);
    const bool has_data = DataSize() + Alpha.DataSize() > 0;
    if (xml.Has("File", has_data && xml.IsExternal(DataKind::kImage))) return MapDataFile(xml);
    xml.ChildIf("Data", has_data, [&](XmlMap& child) { child.Hex(*this); });
    xml.ChildIf("AlphaData", has_data, [&](XmlMap& child) { child.Hex(Alpha); });
}

void TSWFDefineBitsJPEG3::MapDataFile(XmlMap& xml) {
    auto alpha_size = Narrow<uint32_t>(Alpha.DataSize());
    xml.Required("Alpha", alpha_size);
    if (!xml.Reading())
        return xml.WriteDataFile(DataKind::kImage, BytesWrittenBy([&](TBitsEngine& file) {
                                     WriteData(file);
                                     Alpha.WriteData(file);
                                 }));
    const Bytes file = xml.ReadDataFile();
    if (alpha_size > file.size()) xml.Node().RejectAttribute("Alpha");
    SetBytes(CopyOf(ByteSpan(file).first(file.size() - alpha_size)));
    Alpha.SetBytes(CopyOf(ByteSpan(file).last(alpha_size)));
}

void TSWFDefineBitsLossless::MapBody(BodyMap& body) {
    body.Value(CharacterId, BitmapFormat, Width, Height);
    if (BitmapFormat == kPaletteFormat) body.Value(BitmapColorTableSize);
    MapData(body);
}

void TSWFDefineBitsLossless::MapXml(XmlMap& xml) {
    constexpr std::string_view kOpaqueFormats[] = {"8bit", "15bit", "24bit"}, kAlphaFormats[] = {"8bit", "", "32bit"};
    xml.Required("ID", CharacterId);
    xml.Required("Width", Width);
    xml.Required("Height", Height);
    const bool says_32_bits =
        xml.Reading() ? SameText(xml.Node().GetString("BitmapFormat"), "32bit") : TagCode == tagDefineBitsLossless2;
    xml.Word("BitmapFormat", BitmapFormat, says_32_bits ? kAlphaFormats : kOpaqueFormats, kPaletteFormat, 2);
    if (BitmapFormat == kPaletteFormat) xml.Defaulted("BitmapColorTableSize", BitmapColorTableSize);
    if (xml.Has("File", xml.IsExternal(DataKind::kImage))) return xml.Data(DataKind::kImage, *this);
    xml.ChildIf("Data", DataSize() > 0, [&](XmlMap& child) { child.Hex(*this); });
}

}  // namespace reelpost::swf
