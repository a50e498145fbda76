#include "app/project/skin.h"

#include "app/project/project.h"
#include "app/project/web_page.h"
#include "movie/flash_movie.h"
#include "platform/base/text.h"
#include "platform/base/xml_document.h"
#include "player_resources.h"
#include "swf/abc/do_abc.h"
#include "swf/io/stream_reader.h"

namespace reelpost::app {

namespace {

constexpr std::string_view kDefinitionsStart = "<PARAMSXML>";
constexpr std::string_view kPlaceholder = "PARAMS_XML_VALUE";

/// The first string of a code tag's constant pool that `matches`; none for any other tag.
template <typename Matches>
std::string* FindPoolString(swf::TSWFTagInfo& tag, Matches matches) {
    if (tag.Code != swf::tagDoABC) return nullptr;
    auto& strings = static_cast<swf::TSWFDoABC&>(*tag.TagObject).ConstantPool.Strings;
    const auto found = std::ranges::find_if(strings, matches);
    return found != strings.end() ? &*found : nullptr;
}

bool IsDefinitions(std::string_view text) {
    return text.size() > kDefinitionsStart.size() &&
           SameText(text.substr(0, kDefinitionsStart.size()), kDefinitionsStart);
}

bool IsPlaceholder(std::string_view text) { return SameText(text, kPlaceholder); }

}  // namespace

ByteSpan PlayerResource(std::string_view name) { return kPlayerResources.Get(name); }

std::optional<TStyleRecord> ReadStyleParams(TStream& skin) {
    swf::TSWFStreamReader reader(skin);
    reader.ScanTags(true, true);
    for (swf::TSWFTagInfo& tag : reader.Tags) {
        if (const std::string* definitions = FindPoolString(tag, IsDefinitions)) return ParseParamsXml(*definitions);
    }
    return std::nullopt;
}

std::string BuildConfigXml(const TStyleRecord& style) {
    XmlNode config("config");
    for (const TStyleParam& param : style.Params)
        config.AddChild(ToUtf8(param.Name.SlotText())).SetText(WebText(param.Value.SlotText()));
    return FormatXml(config, {.declaration = false, .indent = false});
}

Bytes BuildPlayerSwf(const TStyleRecord& style, const ProgressHandler& on_progress) {
    ViewStream skin(PlayerResource(ToUtf8(style.Name)));
    swf::TSWFStreamReader reader(skin);
    reader.ScanTags(true, true);

    const StyleSizes sizes = CollectStyleOptions(style);
    movie::TFlashMovie player(0, 0, sizes.FMovieWidth, sizes.FMovieHeight, reader.GetFPS(), swf::scPix);
    player.SetVersion(reader.Version());
    player.SetCompressed(true);
    for (swf::TSWFTagInfo& tag : reader.Tags) {
        if (on_progress) on_progress(0, 0);
        if (std::string* placeholder = FindPoolString(tag, IsPlaceholder)) *placeholder = BuildConfigXml(style);
        player.ObjectList().push_back(std::move(tag.TagObject));
    }

    player.MakeStream();
    TMemoryStream file;
    player.SaveToStream(file);
    return file.Take();
}

}  // namespace reelpost::app
