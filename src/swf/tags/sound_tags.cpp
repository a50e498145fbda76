#include "swf/tags/sound_tags.h"

namespace reelpost::swf {

void SampleFormat::MapSamples(BodyMap& body) {
    body.Bits(SoundRate, 2);
    body.Flags(SoundSize, SoundType);
}

void SampleFormat::MapSamples(XmlMap& xml) {
    xml.Bits("SoundRate", SoundRate, 2);
    xml.Required("SoundSize", SoundSize);
    xml.Required("SoundType", SoundType);
}

void TSWFDefineSound::MapBody(BodyMap& body) {
    body.Value(SoundId);
    body.Bits(SoundFormat, 4);
    MapSamples(body);
    body.Value(SampleCount);
    if (SoundFormat == kMp3Format) body.Value(SeekSamples);
    MapData(body);
}

void TSWFDefineSound::MapXml(XmlMap& xml) {
    xml.Required("ID", SoundId);
    xml.Bits("SoundFormat", SoundFormat, 4);
    MapSamples(xml);
    xml.Required("SampleCount", SampleCount);
    if (SoundFormat == kMp3Format) xml.Required("SeekSamples", SeekSamples);
    xml.Data(DataKind::kSound, *this);
}

void TSWFStartSound::MapBody(BodyMap& body) {
    TagCode == tagStartSound ? body.Value(SoundId) : body.String(ClassName);
    MapSoundInfo(body);
}

void TSWFStartSound::MapSoundInfo(BodyMap& body) {
    bool has_envelope = !Envelope.empty(), has_loops = LoopCount != 0, has_out = OutPoint != 0, has_in = InPoint != 0;
    body.Reserved(2);
    body.Flags(SyncStop, SyncNoMultiple, has_envelope, has_loops, has_out, has_in);
    if (has_in) body.Value(InPoint);
    if (has_out) body.Value(OutPoint);
    if (has_loops) body.Value(LoopCount);
    if (has_envelope)
        body.Counted<uint8_t>(
            Envelope, [&](TSWFSoundEnvelope& point) { body.Value(point.Pos44, point.LeftLevel, point.RightLevel); });
}

void TSWFStartSound::MapXml(XmlMap& xml) {
    TagCode == tagStartSound ? xml.Defaulted("ID", SoundId, SoundId) : xml.Required("ClassName", ClassName);
    xml.Required("SyncStop", SyncStop);
    xml.Required("SyncNoMultiple", SyncNoMultiple);
    xml.IfSet("LoopCount", LoopCount);
    xml.IfSet("InPoint", InPoint);
    xml.IfSet("OutPoint", OutPoint);
    xml.Items("Envelope", Envelope, XmlMap::Match::kAnyName, [](XmlMap& child, TSWFSoundEnvelope& point) {
        child.Required("Pos44", point.Pos44);
        child.Required("LeftLevel", point.LeftLevel);
        child.Required("RightLevel", point.RightLevel);
    });
}

void TSWFStartSound::VisitReferencedIds(const IdVisitor& visit) {
    if (TagCode == tagStartSound) visit(SoundId);
}

void TSWFSoundStreamHead::MapBody(BodyMap& body) {
    body.Bits(Reserved, 4);
    Playback.MapSamples(body);
    body.Bits(SoundCompression, 4);
    Stream.MapSamples(body);
    body.Value(SampleCount);
    if (SoundCompression == kMp3Format && !(body.Reading() && body.Engine().AtEnd())) body.Value(LatencySeek);
}

void TSWFSoundStreamHead::MapXml(XmlMap& xml) {
    xml.Child("Playback", [&](XmlMap& child) {
        Playback.MapSamples(child);
        if (child.Has("Reserved", Reserved != 0)) child.Bits("Reserved", Reserved, 4);
    });
    xml.Child("Stream", [&](XmlMap& child) {
        child.Bits("SoundCompression", SoundCompression, 4);
        Stream.MapSamples(child);
        child.Required("SampleCount", SampleCount);
        if (SoundCompression == kMp3Format) child.Required("LatencySeek", LatencySeek);
    });
}

void TSWFSoundStreamBlock::MapBody(BodyMap& body) {
    if (StreamSoundFormat == kMp3Format) body.Value(SampleCount, SeekSamples);
    MapData(body);
}

void TSWFSoundStreamBlock::MapXml(XmlMap& xml) {
    if (xml.Has("SampleCount", StreamSoundFormat == kMp3Format)) {
        StreamSoundFormat = kMp3Format;
        xml.Required("SampleCount", SampleCount);
        xml.Required("SeekSamples", SeekSamples);
    }
    xml.Data(DataKind::kSound, *this);
}

}  // namespace reelpost::swf
