#include "swf/tags/video_tags.h"

namespace reelpost::swf {

void TSWFDefineVideoStream::MapBody(BodyMap& body) {
    body.Value(CharacterId, NumFrames, Width, Height);
    body.Reserved(4);
    body.Bits(VideoFlagsDeblocking, 3);
    body.Flags(VideoFlagsSmoothing);
    body.Value(Codec);
}

void TSWFDefineVideoStream::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.Required("Width", Width);
    xml.Required("Height", Height);
    xml.Required("NumFrames", NumFrames);
    xml.Required("Codec", Codec);
    xml.Bits("VideoFlagsDeblocking", VideoFlagsDeblocking, 3);
    xml.Required("VideoFlagsSmoothing", VideoFlagsSmoothing);
}

void TSWFVideoFrame::MapBody(BodyMap& body) {
    body.Value(StreamId, FrameNum);
    MapData(body);
}

void TSWFVideoFrame::MapXml(XmlMap& xml) {
    xml.Required("ID", StreamId);
    // Stored documents call the frame's number by this name.
    xml.Required("NumFrames", FrameNum);
    xml.Data(DataKind::kVideo, *this);
}

}  // namespace reelpost::swf
