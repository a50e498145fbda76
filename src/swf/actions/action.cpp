#include "swf/actions/action.h"

namespace reelpost::swf {

bool TSWFAction::ReadFromStream(TBitsEngine& engine) {
    Bytes storage;
    ViewStream body(engine.ReadBlock(BodyLength, storage));
    TBitsEngine bounded(body);
    try {
        Record::MapBodyOf(*this, bounded, Direction::kRead);
    } catch (const Exception&) {
        return false;
    }
    return body.Position() == BodyLength;
}

void TSWFAction::WriteToStream(TBitsEngine& engine) {
    engine.WriteByte(Code);
    if (Code < kFirstLongCode) return;
    // The length seldom changes, so the old one is written and mended only when it was wrong.
    engine.WriteWord(BodyLength);
    const int64_t start = engine.Position();
    WriteActionBody(engine);
    const uint16_t length = Narrow<uint16_t>(engine.Position() - start);
    if (std::exchange(BodyLength, length) != length) engine.Patch<uint16_t>(start - 2, length);
}

void TSWFActionByteCode::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    if (const auto* raw = dynamic_cast<const TSWFActionByteCode*>(&source)) SetBytes(raw->GetBytes());
}

void TSWFActionByteCode::MapBody(BodyMap& body) {
    body.Reading() ? ReadRest(body.Engine().Stream()) : WriteData(body.Engine());
}

TStream& TSWFActionByteCode::DataAt(int64_t position) {
    if (position >= DataSize()) throw ESWFError("The position lies outside the action's bytes");
    GetData().SetPosition(position);
    return GetData();
}

uint8_t TSWFActionByteCode::GetByte(int64_t position) { return DataAt(position).ReadValue<uint8_t>(); }

void TSWFActionByteCode::SetByte(int64_t position, uint8_t byte) { DataAt(position).WriteValue<uint8_t>(byte); }

}  // namespace reelpost::swf
