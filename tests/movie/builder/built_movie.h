#pragma once

#include "movie/flash_movie.h"
#include "platform/base/memory_stream.h"
#include "swf/io/stream_reader.h"

namespace reelpost::movie::test {

/// The movie as a player reads it: written, saved, and parsed back tag by tag.
inline std::unique_ptr<swf::TSWFStreamReader> ReadBack(TFlashMovie& movie) {
    movie.MakeStream();
    TMemoryStream file;
    movie.SaveToStream(file);
    file.SetPosition(0);
    auto reader = std::make_unique<swf::TSWFStreamReader>(file);
    reader->ScanTags(true, true);
    return reader;
}

/// The tag of that kind which the movie holds first.
template <typename Tag>
Tag& FirstTag(swf::TSWFStreamReader& reader) {
    for (swf::TSWFTagInfo& entry : reader.Tags)
        if (auto* tag = dynamic_cast<Tag*>(entry.TagObject.get())) return *tag;
    throw Exception("no such tag");
}

}  // namespace reelpost::movie::test
