#pragma once

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// The version in which nodes are written, also for the clipboard and for drags.
constexpr int kTreeStreamVersion = 2;

/// A chunk is its type and the size of its body, 32 bits each, and the body. A node is an anchor chunk around its
/// other chunks; the base chunk holds the children's anchor chunks.
enum NodeChunkType { kAnchorChunk = 1, kBaseChunk = 2, kCaptionChunk = 3, kApplicationChunk = 4 };

/// Writes and reads nodes.
class NodeStreamer : public ModelPart {
public:
    using ModelPart::ModelPart;

    /// Deeper streams are taken to be corrupt, since they would exhaust the stack.
    static constexpr int kMaxDepth = 2000;

    void SaveTree(TStream& stream, PLazyNode node);
    void WriteNode(TStream& stream, PLazyNode node);
    void WriteChunks(TStream& stream, PLazyNode node);
    static void PatchChunkSize(TStream& stream, int64_t chunk_start, int64_t chunk_end);

    void LoadTree(TStream& stream);
    PLazyNode InsertStreamedNode(TStream& stream, int version, PLazyNode target, TTreeNodeAttachMode mode);
    void ReadSubtree(TStream& stream, int version, PLazyNode node);
    void ReadNode(TStream& stream, int version, PLazyNode node);
    bool ReadChunk(TStream& stream, int version, PLazyNode node, int type, int size);
    void SkipNode(TStream& stream);

private:
    void WriteBaseChunk(TStream& stream, PLazyNode node);
    void WriteApplicationChunk(TStream& stream, PLazyNode node);

    /// Throws unless `size` more bytes lie within the node that is being read or, outside a node, the stream.
    void Require(TStream& stream, int64_t size) const;
    /// Answers where the node ends.
    int64_t ReadAnchor(TStream& stream) const;
    PLazyNode LinkNodeFor(TStream& stream, PLazyNode target, TTreeNodeAttachMode mode);
    void ReadBaseChunk(TStream& stream, int version, PLazyNode node);
    bool ReadApplicationChunk(TStream& stream, PLazyNode node, int size);
    void AdoptSelection(PLazyNode top);

    struct OpenNode {
        const TStream* stream = nullptr;
        int64_t end = 0;
        int depth = 0;
    };
    OpenNode open_node_;
};

}  // namespace reelpost::tree
