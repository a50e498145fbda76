#pragma once

#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"
#include "swf/io/stream_reader.h"
#include "swf/tags/define_sprite.h"

namespace reelpost::movie::test {

using namespace reelpost::test;

/// Whether the reader could not take the tag apart, or one inside it.
inline bool IsRaw(const swf::TBasedSWFObject& tag) {
    if (dynamic_cast<const swf::TSWFByteCodeTag*>(&tag) != nullptr) return true;
    const auto* sprite = dynamic_cast<const swf::TSWFDefineSprite*>(&tag);
    return sprite != nullptr && std::ranges::any_of(sprite->ControlTags, [](const auto& t) { return IsRaw(*t); });
}

/// The movie as a player reads it: written, saved, and parsed back tag by tag. On the way the file goes through
/// the copying tool's XML form, which must give back the same bytes.
inline std::unique_ptr<swf::TSWFStreamReader> ReadBack(TFlashMovie& movie) {
    movie.MakeStream();
    TMemoryStream file;
    movie.SaveToStream(file);
    const std::string bytes(reinterpret_cast<const char*>(file.Data().data()), file.Data().size());

    const TempFolder folder;
    const Path tool = BuildFolder() / "tools/swf-copy";
    const Path saved = folder.Write("movie.swf", bytes);
    OutputOf({tool, "--to-xml", saved, folder / "movie.xml"});
    OutputOf({tool, "--from-xml", folder / "movie.xml", folder / "again.swf"});
    EXPECT_TRUE(folder.Read("again.swf") == bytes) << "the XML form changed the movie";

    file.SetPosition(0);
    auto reader = std::make_unique<swf::TSWFStreamReader>(file);
    reader->ScanTags(true, true);
    for (const swf::TSWFTagInfo& entry : reader->Tags) EXPECT_FALSE(IsRaw(*entry.TagObject)) << entry.Code;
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
