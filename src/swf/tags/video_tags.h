#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

struct TSWFDefineVideoStream : Copyable<TSWFDefineVideoStream, TSWFObject> {
    TSWFDefineVideoStream() : Copyable(tagDefineVideoStream) {}
    int MinVersion() const override { return Codec == 3 ? 7 : 6; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(CharacterId); }

    uint16_t CharacterId = 0, NumFrames = 0, Width = 0, Height = 0;
    uint8_t VideoFlagsDeblocking = 0;
    bool VideoFlagsSmoothing = false;
    uint8_t Codec = 0;
};

struct TSWFVideoFrame : Copyable<TSWFVideoFrame, TSWFDataObject> {
    TSWFVideoFrame() : Copyable(tagVideoFrame) {}
    int MinVersion() const override { return 6; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(StreamId); }

    uint16_t StreamId = 0, FrameNum = 0;
};

}  // namespace reelpost::swf
