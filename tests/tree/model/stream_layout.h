#pragma once

#include <optional>

#include "platform/base/byte_writer.h"

// Assembles node streams without the tree's own writer.
namespace reelpost::tree {

inline Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes Int32(int32_t value) {
    ByteWriter out;
    out.Write<int32_t>(value);
    return out.Take();
}

inline Bytes Chunk(int type, const Bytes& body, std::optional<int32_t> claimed_size = {}) {
    return Join({Int32(type), Int32(claimed_size.value_or(body.size())), body});
}

inline Bytes Anchor(const std::vector<Bytes>& chunks) { return Chunk(1, Join(chunks)); }

struct BaseFields {
    uint32_t height = 18;
    /// Initialised and visible.
    uint16_t states = 0x0081;
    uint8_t align = 50;
    uint8_t check_state = 0;
    uint8_t check_type = 0;
    int version = 2;
};

inline Bytes Base(BaseFields fields = {}, const std::vector<Bytes>& children = {}) {
    ByteWriter out;
    out.Write<uint32_t>(children.size());
    out.Write<uint32_t>(fields.height);
    fields.version == 1 ? out.Write<uint8_t>(fields.states) : out.Write<uint16_t>(fields.states);
    for (uint8_t field : {fields.align, fields.check_state, fields.check_type}) out.Write<uint8_t>(field);
    if (fields.version != 1) out.WriteZeros(4);
    out.WriteBytes(Join(children));
    return Chunk(2, out.Take());
}

inline Bytes Signature(uint8_t version) { return {0x45, 0x20, 'V', 0, 'T', 0, version, 0, ' ', 0, 0x46, 0x20}; }

inline Bytes TreeFile(const std::vector<Bytes>& nodes) {
    return Join({Signature(2), Int32(nodes.size()), Join(nodes)});
}

}  // namespace reelpost::tree
