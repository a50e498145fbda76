#include "tree/model/node_streamer.h"

#include "platform/base/byte_reader.h"
#include "tree/model/tree_error.h"
#include "tree/model/tree_model.h"

namespace reelpost::tree {

namespace {

using Signature = std::array<uint16_t, 6>;
constexpr Signature kSignature{0x2045, 'V', 'T', kTreeStreamVersion, ' ', 0x2046};
constexpr size_t kVersionUnit = 3;
constexpr std::array kCheckedUnits{0, 1, 2, 5};

constexpr int kChunkHeaderSize = 8;
constexpr int kBaseBodySize = 17;
constexpr int kOldBaseBodySize = 12;

constexpr TNodeStateFlags kUnwrittenStates{nsCheckChanging, nsMarkedForCutCopy, nsBeingDeleted, nsHasUserData,
                                           nsHeightMeasured};
/// A node that arrived in the middle of an operation would never leave it.
constexpr TNodeStateFlags kUnreadStates = kUnwrittenStates + TNodeStateFlags{nsToggling, nsClearingChildren};

void WriteChunkHeader(TStream& stream, NodeChunkType type, int32_t size = 0) {
    stream.WriteValue<int32_t>(type);
    stream.WriteValue<int32_t>(size);
}

struct TreeHeader {
    int version;
    /// Old versions have none: their nodes run to the end of the stream.
    std::optional<uint32_t> node_count;
};

TreeHeader ReadTreeHeader(TStream& stream) {
    Signature units;
    if (stream.Remaining() < int{sizeof units}) RaiseTreeError(TreeError::kStreamTooShort);
    for (uint16_t& unit : units) unit = stream.ReadValue<uint16_t>();
    for (int i : kCheckedUnits) {
        if (units[i] != kSignature[i]) RaiseTreeError(TreeError::kWrongStreamFormat);
    }
    const int version = units[kVersionUnit];
    if (version > kTreeStreamVersion) RaiseTreeError(TreeError::kUnknownStreamVersion);
    if (version < 2) return {version, std::nullopt};
    if (stream.Remaining() < int{sizeof(uint32_t)}) RaiseTreeError(TreeError::kStreamTooShort);
    return {version, stream.ReadValue<uint32_t>()};
}

/// Version 1 had no hidden nodes, and used the bit that is now `nsVisible` for the selection.
TNodeStateFlags ConvertOldStates(uint8_t bits) {
    auto states = TNodeStateFlags::FromBits(bits);
    states.Include(states.Has(nsVisible) ? nsSelected : nsVisible);
    return states;
}

/// An unknown value reads as the first.
template <typename Enum>
Enum ReadEnum(ByteReader& in, Enum last) {
    const auto value = in.Read<uint8_t>();
    return value <= last ? static_cast<Enum>(value) : Enum{};
}

}  // namespace

void NodeStreamer::SaveTree(TStream& stream, PLazyNode node) {
    for (uint16_t unit : kSignature) stream.WriteValue<uint16_t>(unit);
    stream.WriteValue<uint32_t>(IsRow(node) ? 1 : Root()->ChildCount);
    if (IsRow(node)) return host_.WriteNodeToStream(stream, node);
    for (PLazyNode top = Root()->FirstChild; top != nullptr; top = top->NextSibling)
        host_.WriteNodeToStream(stream, top);
}

void NodeStreamer::WriteNode(TStream& stream, PLazyNode node) {
    if (HasOption(toInitOnSave)) model_.expander.EnsureChildRecords(model_.expander.Initialized(node));
    const int64_t start = stream.Position();
    WriteChunkHeader(stream, kAnchorChunk);
    host_.WriteNodeChunks(stream, node);
    host_.PatchChunkSize(stream, start, stream.Position());
}

void NodeStreamer::WriteChunks(TStream& stream, PLazyNode node) {
    WriteBaseChunk(stream, node);
    WriteApplicationChunk(stream, node);
}

void NodeStreamer::WriteBaseChunk(TStream& stream, PLazyNode node) {
    const int64_t start = stream.Position();
    const bool with_children = node->States.Has(nsInitialized);
    WriteChunkHeader(stream, kBaseChunk);
    stream.WriteValue<uint32_t>(with_children ? node->ChildCount : 0);
    stream.WriteValue<uint32_t>(node->NodeHeight);
    stream.WriteValue<uint16_t>((node->States.Get() - kUnwrittenStates).Bits());
    stream.WriteValue<uint8_t>(node->Align);
    stream.WriteValue<uint8_t>(node->CheckState);
    stream.WriteValue<uint8_t>(node->CheckType);
    stream.WriteValue<uint32_t>(0);  // Reserved.
    for (PLazyNode child = with_children ? node->FirstChild : nullptr; child != nullptr; child = child->NextSibling) {
        host_.WriteNodeToStream(stream, child);
    }
    host_.PatchChunkSize(stream, start, stream.Position());
}

void NodeStreamer::WriteApplicationChunk(TStream& stream, PLazyNode node) {
    // The header is written last, if at all: the bytes in its place may belong to someone else.
    const int64_t start = stream.Position();
    stream.SetPosition(start + kChunkHeaderSize);
    host_.DoSaveNode(node, stream);
    const int64_t end = stream.Position();
    stream.SetPosition(start);
    if (end <= start + kChunkHeaderSize) return;
    WriteChunkHeader(stream, kApplicationChunk);
    host_.PatchChunkSize(stream, start, end);
}

void NodeStreamer::PatchChunkSize(TStream& stream, int64_t chunk_start, int64_t chunk_end) {
    const int64_t size = chunk_end - chunk_start - kChunkHeaderSize;
    if (size > INT32_MAX) throw EWriteError("A node is too large to be stored.");
    stream.SetPosition(chunk_start + sizeof(int32_t));
    stream.WriteValue<int32_t>(size);
    stream.SetPosition(chunk_end);
}

void NodeStreamer::LoadTree(TStream& stream) {
    if (HasOption(toReadOnly)) return;
    const TreeHeader header = ReadTreeHeader(stream);
    host_.DeleteAllNodes();
    {
        const auto update = model_.notifier.UpdateScope();
        for (uint32_t i = 0; header.node_count ? i < *header.node_count : stream.Remaining() > 0; ++i) {
            InsertStreamedNode(stream, header.version, Root(), amAddChildLast);
        }
    }
    host_.DoNodeCopied(nullptr);
}

void NodeStreamer::Require(TStream& stream, int64_t size) const {
    const bool within_node = open_node_.stream == &stream;
    if (size < 0 || (within_node && size > open_node_.end - stream.Position())) {
        RaiseTreeError(TreeError::kDataAfterNodeEnd);
    }
    if (!within_node && size > stream.Remaining()) RaiseTreeError(TreeError::kStreamTooShort);
}

int64_t NodeStreamer::ReadAnchor(TStream& stream) const {
    Require(stream, kChunkHeaderSize);
    if (stream.ReadValue<int32_t>() != kAnchorChunk) RaiseTreeError(TreeError::kAnchorMissing);
    const auto size = stream.ReadValue<int32_t>();
    Require(stream, size);
    if (open_node_.depth >= kMaxDepth) RaiseTreeError(TreeError::kWrongStreamFormat);
    return stream.Position() + size;
}

void NodeStreamer::SkipNode(TStream& stream) { stream.SetPosition(ReadAnchor(stream)); }

PLazyNode NodeStreamer::LinkNodeFor(TStream& stream, PLazyNode target, TTreeNodeAttachMode mode) {
    {
        // A look ahead, so that no blank node is left where the stream has none.
        const PositionRestorer restorer(stream);
        ReadAnchor(stream);
    }
    PLazyNode node = model_.store.CreateNodeRecord();
    model_.store.LinkNode(node, target, mode);
    return node;
}

PLazyNode NodeStreamer::InsertStreamedNode(TStream& stream, int version, PLazyNode target, TTreeNodeAttachMode mode) {
    if (mode == amNoWhere) {
        SkipNode(stream);
        return nullptr;
    }
    PLazyNode node = LinkNodeFor(stream, RootIfNull(target), mode);
    host_.ReadSubtreeFromStream(stream, version, node);
    return node;
}

void NodeStreamer::ReadSubtree(TStream& stream, int version, PLazyNode node) {
    const bool was_visible = node->States.Has(nsVisible);
    // Also for what was read before an error.
    const ScopeExit adopt([&] {
        if (node->States.Has(nsVisible) != was_visible) model_.store.ChildVisibilityChanged(node->Parent);
        AdoptSelection(node);
    });
    host_.ReadNodeFromStream(stream, version, node);
}

void NodeStreamer::AdoptSelection(PLazyNode top) {
    TNodeArray selected;
    for (PLazyNode node = top, end = NodeAfterSubtree(top); node != end; node = NextInDocument(node)) {
        if (!node->States.Has(nsSelected) || model_.selection.Lists(node)) continue;
        HasOption(toMultiSelect) ? selected.push_back(node) : node->States.Exclude(nsSelected);
    }
    if (!selected.empty()) host_.AddNodesToSelection(std::move(selected), /*force_insert=*/true);
}

void NodeStreamer::ReadNode(TStream& stream, int version, PLazyNode node) {
    const int64_t end = ReadAnchor(stream);
    const OpenNode outer = std::exchange(open_node_, {&stream, end, open_node_.depth + 1});
    const ScopeExit close([&] { open_node_ = outer; });
    while (stream.Position() != end) {
        Require(stream, kChunkHeaderSize);
        const auto type = stream.ReadValue<int32_t>();
        const auto size = stream.ReadValue<int32_t>();
        Require(stream, size);
        host_.ReadNodeChunk(stream, version, node, type, size);
    }
}

bool NodeStreamer::ReadChunk(TStream& stream, int version, PLazyNode node, int type, int size) {
    switch (type) {
        case kBaseChunk: ReadBaseChunk(stream, version, node); return true;
        case kApplicationChunk: return ReadApplicationChunk(stream, node, size);
        default: stream.Seek(size, soCurrent); return false;
    }
}

void NodeStreamer::ReadBaseChunk(TStream& stream, int version, PLazyNode node) {
    const int body_size = version == 1 ? kOldBaseBodySize : kBaseBodySize;
    Require(stream, body_size);
    const Bytes body = stream.ReadBytes(body_size);
    ByteReader in(body);
    const auto child_count = in.Read<uint32_t>();
    model_.store.SetHeight(node, in.Read<uint32_t>());
    TNodeStateFlags states =
        version == 1 ? ConvertOldStates(in.Read<uint8_t>()) : TNodeStateFlags::FromBits(in.Read<uint16_t>());
    node->Align = in.Read<uint8_t>();
    node->CheckState = ReadEnum(in, csMixedPressed);
    node->CheckType = ReadEnum(in, ctPushButton);

    // What is already true of the node stays so, whatever the stream says.
    if (node->ChildCount > 0) states.Include(nsHasChildren);
    if (model_.selection.Lists(node)) states.Include(nsSelected);
    model_.store.SetStates(node, states - kUnreadStates);

    for (uint32_t i = 0; i < child_count; ++i) {
        host_.ReadNodeFromStream(stream, version, LinkNodeFor(stream, node, amAddChildLast));
    }
    if (child_count > 0) host_.UpdateAllChildrenHiddenFlag(node);
}

bool NodeStreamer::ReadApplicationChunk(TStream& stream, PLazyNode node, int size) {
    if (size <= 0) return true;
    const int64_t start = stream.Position();
    host_.DoLoadNode(node, stream);
    const bool used = stream.Position() > start;
    stream.SetPosition(start + size);
    return used;
}

}  // namespace reelpost::tree
