#pragma once

#include "swf/io/swf_stream.h"
#include "swf/tag.h"

namespace reelpost::swf {

/// Where a tag lies in the body, and its object when one was made.
struct TSWFTagInfo {
    int64_t GetTotalSize() const { return BodyLength + (LongHeader ? 6 : 2); }
    /// The control tags of a sprite, which owns them.
    std::vector<TSWFObject*> Children() const;

    /// That of the raw tag for one that could not be parsed.
    uint16_t Code = 0;
    /// From 1. A ShowFrame tag belongs to the frame that it ends.
    uint16_t Frame = 0;
    bool LongHeader = false;
    uint32_t Offset = 0;
    uint32_t BodyLength = 0;
    std::unique_ptr<TSWFObject> TagObject;
};

/// Reads a movie from a file or from XML into a list of tags, and writes the list back.
class TSWFStreamReader : public TBasedSWFStream {
public:
    TSWFStreamReader() = default;
    explicit TSWFStreamReader(TStream& stream) { LoadFromStream(stream); }
    explicit TSWFStreamReader(const Path& file);
    ~TSWFStreamReader() override;

    /// Takes the header and appends the tags to the body; the entries stay until the next scan. Something that is no
    /// SWF loads nothing and leaves `IsSWF` false; a damaged header or compression throws.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const Path& file);
    bool CheckSignature(TStream& stream);
    bool IsSWF() const { return is_swf_; }

    /// Splits the body into `Tags`. A tag that cannot be parsed becomes a raw tag with its bytes and the reason.
    /// Scripts become objects only with `parse_content`. The objects of a large movie are made on several threads,
    /// except while `OnTagFilter` or `OnProgress` is set.
    void ScanTags(bool create_objects, bool parse_content);
    TSWFTagInfo& GetTagInfo(size_t index);

    int FrameTagIndex(int frame) const override;
    /// Objects write themselves; entries without one keep their bytes. A large movie is written on several threads,
    /// except while `OnProgress` or a tag's data handler is set.
    void MakeStream() override;
    void MoveResources(int to_frame, int from_frame, int last_frame) override;
    bool LoadFromXML(const XmlNode& root, bool read_header) override;
    /// The document that `LoadFromXML` reads, in twips. Data files are written as `XMLSettings` says.
    XmlNode SaveToXML();

    /// Gives the characters that the tag objects define the ids from `first_id` up, mends every reference to them,
    /// and answers the next free id.
    uint16_t RenumberCharacterIds(uint16_t first_id);

    std::vector<TSWFTagInfo> Tags;
    /// Clear the flag to leave an entry without an object.
    std::function<void(const TSWFTagInfo& entry, bool& create)> OnTagFilter;
    /// Clear the flag to let a tag keep its own ids.
    std::function<void(TSWFObject& tag, bool& include)> OnRenumberFilter;

private:
    void ReadHeader(TStream& stream);
    /// The header's rectangle, rate and count, and the tags up to the main timeline's End tag.
    Bytes ReadContent(TStream& stream, int64_t length, int64_t stored);
    /// Keeps what follows the End tag, up to `limit` bytes in all.
    void AddToTrailer(ByteSpan bytes, int64_t limit);
    void ReadHeader(const XmlNode& root);
    void ReadTrailer(const XmlNode& root);
    ByteSpan BodyOf(const TSWFTagInfo& entry);
    /// A tag whose object is made once the whole body has been scanned.
    struct PendingObject {
        size_t index;
        int64_t declared_length;
        ReadContext context;
    };
    void WriteTags(TBitsEngine& engine, size_t first, size_t end);
    /// Where each group of tags starts that must be written on one thread; none when all must be written in order.
    std::vector<size_t> WriteUnits(bool& in_order) const;
    void WriteTagsInRuns(TMemoryStream& rebuilt);
    void CreatePendingObjects(std::span<const PendingObject> pending);
    void CreateObject(TSWFTagInfo& entry, int64_t declared_length, ReadContext& context);
    void ClearTags() noexcept;

    bool is_swf_ = false;
    /// What the bodies loaded took in their files, compressed or not.
    int64_t stored_bytes_ = 0;
};

}  // namespace reelpost::swf
