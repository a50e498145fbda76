#include "swf/io/body_map.h"

namespace reelpost::swf {

void BodyMap::Fixed8(float& value) {
    const uint16_t fixed = As<uint16_t>(FloatToFixed8Dot8(value));
    if (reading_) value = Fixed8Dot8ToFloat(fixed);
}

void BodyMap::ShortString(std::string& text) {
    // The length counts the bytes stored.
    const std::string stored = reading_ ? std::string() : StringToStore(text);
    const uint8_t length = As<uint8_t>(stored.size());
    if (!reading_) return engine_.WriteString(stored, false);
    // Every byte that the length counts, for some encoders count a terminator.
    Bytes storage;
    text = AsText(engine_.ReadBlock(length, storage));
}

void BodyMap::ColorTransform(TSWFColorTransform& transform, bool with_alpha) {
    if (reading_) return transform.SetRec(engine_.ReadColorTransform(with_alpha));
    TSWFColorTransformRec record = transform.GetRec();
    // A transform without alpha terms leaves alpha alone; a stored factor of 0 would hide the object.
    if (!record.HasAlpha) record.Mult[3] = 256;
    record.HasAlpha = with_alpha;
    engine_.WriteColorTransform(record);
}

void BodyMap::Color(TSWFRGBA& color, bool with_alpha) {
    if (!with_alpha) return Rgb(color);
    reading_ ? color.SetRGBA(engine_.ReadRGBA()) : engine_.WriteRGBA(color.GetRGBA());
}

uint32_t BodyMap::EncodedCount(size_t size) {
    uint32_t count = Narrow<uint32_t>(size);
    Encoded(count);
    return count;
}

uint8_t BodyMap::PeekByte() {
    PositionRestorer restorer(engine_.Stream());
    return engine_.ReadByte();
}

}  // namespace reelpost::swf
