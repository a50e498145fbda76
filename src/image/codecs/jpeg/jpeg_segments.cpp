// What can be learnt about a JPEG without decoding it.
#include <map>

#include "image/codecs/jpeg/jpeg.h"
#include "image/core/streams/buffered_read_stream.h"
#include "image/core/support/stream_io.h"

namespace reelpost::image {
namespace {

constexpr std::string_view kImageStart = "\xFF\xD8\xFF";
constexpr size_t kMostBytesBeforeStart = 99;
constexpr uint8_t kMarkerEOI = 0xD9, kMarkerSOS = 0xDA;

// A profile chunk starts with its name, its number from 1, and the number of chunks.
constexpr size_t kChunkNumberOffset = 12;
constexpr size_t kChunkCountOffset = 13;
constexpr size_t kChunkHeaderSize = 14;

constexpr bool HasBody(uint8_t code) { return (code >= 0xC0 && code <= 0xCF) || (code >= 0xDA && code <= 0xFE); }

constexpr bool IsKept(uint8_t code) { return (code >= 0xE0 && code <= 0xEF) || code == 0xFE; }

constexpr bool IsFrameHeader(uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

/// Steps through the segments up to the end marker, and restores the stream's position afterwards.
class SegmentWalk {
public:
    explicit SegmentWalk(TStream& stream) : restorer_(stream), in_(stream, /*relative=*/true) {}

    bool Next() {
        in_.Seek(std::exchange(unread_, 0), soCurrent);
        for (uint8_t previous = 0; in_.Read(&code_, 1) == 1; previous = code_) {
            if (previous != 0xFF) continue;
            if (code_ == kMarkerEOI) return false;
            if (HasBody(code_)) return ReadLength();
        }
        return false;
    }

    uint8_t Code() const { return code_; }
    int64_t BytesPassed() { return std::min(in_.Position(), in_.Size()); }

    Bytes ReadBody() {
        Bytes body;
        AppendFromStream(body, in_, std::exchange(unread_, 0));
        return body;
    }

private:
    bool ReadLength() {
        uint8_t length[2];
        if (in_.Read(length, sizeof length) < sizeof length) return false;
        unread_ = std::max(Load<uint16_t>(length, std::endian::big) - 2, 0);
        return true;
    }

    PositionRestorer restorer_;
    TRasterBufferedReadStream in_;
    uint8_t code_ = 0;
    int unread_ = 0;
};

}  // namespace

int64_t FindJpegSOI(TStream& stream) {
    const PositionRestorer restorer(stream);
    const int64_t start = stream.Position();
    Bytes ahead;
    AppendFromStream(ahead, stream, kMostBytesBeforeStart + kImageStart.size());
    const size_t offset = AsText(ahead).find(kImageStart);
    return offset == std::string_view::npos ? -1 : start + static_cast<int64_t>(offset);
}

int64_t JpegStreamLength(TStream& stream) {
    SegmentWalk walk(stream);
    while (walk.Next()) continue;
    return walk.BytesPassed();
}

void ForEachJpegScan(TStream& stream, const std::function<bool(ByteSpan selectors)>& scan) {
    for (SegmentWalk walk(stream); walk.Next();) {
        if (walk.Code() != kMarkerSOS) continue;
        // The number of components, then a selector and a choice of tables for each.
        const Bytes header = walk.ReadBody();
        Bytes selectors;
        for (size_t i = 0; header.size() > 0 && i < header[0] && 2 + 2 * i <= header.size(); ++i)
            selectors.push_back(header[1 + 2 * i]);
        if (!scan(selectors)) return;
    }
}

int JpegKeptSegmentCount(TStream& stream, int most, bool header_only) {
    SegmentWalk walk(stream);
    int kept = 0;
    while (kept <= most && walk.Next() && !(header_only && walk.Code() == kMarkerSOS)) kept += IsKept(walk.Code());
    return kept;
}

std::vector<std::pair<uint8_t, Bytes>> JpegKeptSegments(TStream& stream, int most, bool header_only) {
    SegmentWalk walk(stream);
    std::vector<std::pair<uint8_t, Bytes>> kept;
    while (std::ssize(kept) < most && walk.Next() && !(header_only && walk.Code() == kMarkerSOS)) {
        if (IsKept(walk.Code())) kept.emplace_back(walk.Code(), walk.ReadBody());
    }
    return kept;
}

void ReadJpegICCProfile(TStream& stream, TIOParamsVals& params) {
    std::map<int, Bytes> chunks;
    for (SegmentWalk walk(stream); walk.Next() && !IsFrameHeader(walk.Code());) {
        if (walk.Code() != kMarkerAPP2) continue;
        const Bytes body = walk.ReadBody();
        if (body.size() < kChunkHeaderSize || !IsICCChunk(body)) continue;
        chunks[body[kChunkNumberOffset]].assign(body.begin() + kChunkHeaderSize, body.end());
        if (chunks.size() == body[kChunkCountOffset]) break;
    }
    Bytes profile;
    for (const auto& [number, chunk] : chunks) profile.insert(profile.end(), chunk.begin(), chunk.end());
    if (!profile.empty()) params.GetImageICCProfile().LoadFromBuffer(profile);
}

}  // namespace reelpost::image
