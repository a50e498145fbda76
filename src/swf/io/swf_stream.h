#pragma once

#include <functional>
#include <memory>

#include "swf/io/bits_engine.h"
#include "swf/xml/attributes.h"
#include "swf/xml/settings.h"

namespace reelpost::swf {

enum TSystemCoord { scTwips, scPix };
enum class ProgressStage { kScan = 0, kRebuild = 1, kCompress = 2, kLoadXml = 4 };
enum class HeaderPart { kAll, kPlain, kCompressible };

/// What a file holds after the End tag of its main timeline. Players read no further, so it is kept as it was and
/// never read as tags: its bytes, or, for padding, only how many zero bytes it takes.
struct TrailingBytes {
    Bytes bytes;
    int64_t zeros = 0;

    int64_t Size() const { return bytes.empty() ? zeros : std::ssize(bytes); }
    bool Empty() const { return Size() == 0; }
};

/// Refuses, in the reader's words, a movie that the reader would refuse: `body`, its tags after `header_bytes` of the
/// header, followed by `trailer`, in a file that holds `stored_bytes` after its plain header.
void CheckReadsAgain(int64_t header_bytes, ByteSpan body, const TrailingBytes& trailer, int64_t stored_bytes,
                     bool compressed);

/// A movie in memory: the fields of its file header, and a body of encoded tags.
class TBasedSWFStream {
public:
    /// The signature, the version and the length, which are never compressed.
    static constexpr int kPlainHeaderSize = 8;

    TBasedSWFStream() = default;
    TBasedSWFStream(const TBasedSWFStream&) = delete;
    virtual ~TBasedSWFStream() = default;

    uint8_t Version() const { return version_; }
    void SetVersion(uint8_t version);
    bool Compressed() const { return compressed_; }
    void SetCompressed(bool compressed);
    /// Whether the file is written compressed; a movie read from a file is written as it was.
    virtual bool WritesCompressed() const { return compressed_; }
    float GetFPS() const { return Fixed8Dot8ToFloat(frame_rate_); }
    void SetFPS(double frames_per_second);

    /// In twips; it is set in the movie's unit.
    const TRect& FrameRect() const { return frame_rect_; }
    void SetMovieRect(int left, int top, int right, int bottom);
    TSystemCoord SystemCoord() const { return unit_; }
    /// What was set earlier is not rescaled.
    void SetSystemCoord(TSystemCoord unit) { unit_ = unit; }
    int UnitFactor() const { return unit_ == scTwips ? 1 : kTwipsPerPixel; }

    /// A body whose bytes the tags of a read movie share is copied before it is handed out to be changed.
    TMemoryStream& GetBodyStream();
    ByteSpan BodyData() const { return borrowed_body_ != nullptr ? borrowed_body_->Data() : body_->Data(); }
    /// The caller keeps the stream alive.
    void SetBodyStream(TMemoryStream* stream);

    int GetHeaderSize() const;
    void WriteHeader(TStream& target, HeaderPart part);
    /// Writes the header and the body as it is; `MakeStream` builds that. A movie that could not be read again is
    /// refused, a plain one before any of it is written.
    void SaveToStream(TStream& target);

    /// The index of the tag that ends a frame, counting frames from 1: 0 for frame 0, and the last for too many.
    virtual int FrameTagIndex(int frame) const = 0;
    virtual void MakeStream() = 0;
    /// Brings the bitmaps, sounds and fonts of a range of frames forward to the start of another. Frames count
    /// from 0 here, and a last frame of -1 is the movie's.
    virtual void MoveResources(int to_frame, int from_frame, int last_frame) = 0;
    /// Answers false when any element could not be read; each is reported as a warning.
    virtual bool LoadFromXML(const XmlNode& root, bool read_header) = 0;

    uint16_t FrameCount = 0;
    /// Written after the body.
    TrailingBytes Trailer;
    TXMLReadWriteSettings XMLSettings;
    std::function<void(TBasedSWFStream& sender, int percent, ProgressStage stage)> OnProgress;

protected:
    /// The version, the compression, the frame rate or the rectangle was set.
    virtual void HeaderChanged() {}
    void Progress(int64_t done, int64_t total, ProgressStage stage);
    void ReplaceBody(Bytes body);
    void AppendBody(Bytes bytes);
    /// The body's bytes for data that shares them instead of copying them: they stay as they are while any holder
    /// keeps them, for the body changes only as a copy of its own once they are shared. None for a borrowed body.
    std::shared_ptr<const TMemoryStream> ShareBody() const;

    uint8_t version_ = 5;
    bool compressed_ = false;
    TRect frame_rect_;
    uint16_t frame_rate_ = 0;

private:
    TSystemCoord unit_ = scTwips;
    std::shared_ptr<TMemoryStream> body_ = std::make_shared<TMemoryStream>();
    TMemoryStream* borrowed_body_ = nullptr;
};

}  // namespace reelpost::swf
