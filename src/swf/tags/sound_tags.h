#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// The one sound format that changes a tag's layout.
constexpr uint8_t kMp3Format = 2;

struct SampleFormat {
    /// Four bits.
    void MapSamples(BodyMap& body);
    void MapSamples(XmlMap& xml);

    /// 5.5, 11, 22 or 44 kHz, counted from 0.
    uint8_t SoundRate = 0;
    /// 16 bits; stereo.
    bool SoundSize = false, SoundType = false;
};

struct TSWFDefineSound : Copyable<TSWFDefineSound, TSWFDataObject>, SampleFormat {
    TSWFDefineSound() : Copyable(tagDefineSound) {}
    int MinVersion() const override {
        return SoundFormat == 6 ? 6 : SoundFormat == kMp3Format || SoundFormat == 3 ? 4 : 1;
    }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(SoundId); }

    uint16_t SoundId = 0;
    uint8_t SoundFormat = 0;
    uint32_t SampleCount = 0;
    uint16_t SeekSamples = 0;
};

struct TSWFSoundEnvelope {
    /// In samples at 44 kHz.
    uint32_t Pos44 = 0;
    uint16_t LeftLevel = 0, RightLevel = 0;
};

struct TSWFStartSound : Copyable<TSWFStartSound, TSWFObject> {
    explicit TSWFStartSound(uint16_t code = tagStartSound) : Copyable(code) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override;
    /// The part of the body after the sound's id or name.
    void MapSoundInfo(BodyMap& body);

    void SetInPoint(uint32_t sample) { InPoint = sample; }
    void SetOutPoint(uint32_t sample) { OutPoint = sample; }
    void SetLoopCount(uint16_t count) { LoopCount = count; }

    /// The first version of the tag names its sound by id, the second by class.
    uint16_t SoundId = 0;
    std::string ClassName;
    bool SyncStop = false, SyncNoMultiple = false;
    /// Each is stored unless it is 0.
    uint32_t InPoint = 0, OutPoint = 0;
    uint16_t LoopCount = 0;
    std::vector<TSWFSoundEnvelope> Envelope;
};

struct TSWFStartSound2 : TSWFStartSound {
    TSWFStartSound2() : TSWFStartSound(tagStartSound2) {}
    int MinVersion() const override { return 9; }
};

struct TSWFSoundStreamHead : Copyable<TSWFSoundStreamHead, TSWFObject> {
    explicit TSWFSoundStreamHead(uint16_t code = tagSoundStreamHead) : Copyable(code) {}
    int MinVersion() const override { return SoundCompression == kMp3Format ? 4 : 1; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    SampleFormat Playback, Stream;
    uint8_t SoundCompression = 0;
    /// In each block.
    uint16_t SampleCount = 0;
    uint16_t LatencySeek = 0;
    /// The four bits before the playback format, which some encoders fill.
    uint8_t Reserved = 0;
};

struct TSWFSoundStreamHead2 : TSWFSoundStreamHead {
    TSWFSoundStreamHead2() : TSWFSoundStreamHead(tagSoundStreamHead2) {}
    int MinVersion() const override {
        return SoundCompression == 6 ? 6 : std::max(TSWFSoundStreamHead::MinVersion(), 3);
    }
};

struct TSWFSoundStreamBlock : Copyable<TSWFSoundStreamBlock, TSWFDataObject> {
    TSWFSoundStreamBlock() : Copyable(tagSoundStreamBlock) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void SetReadContext(const ReadContext& context) override { StreamSoundFormat = context.StreamSoundFormat; }

    uint8_t StreamSoundFormat = 0;
    /// For MP3 only.
    uint16_t SampleCount = 0;
    int16_t SeekSamples = 0;
};

}  // namespace reelpost::swf
