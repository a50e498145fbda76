#include "app/project/project.h"

#include "app/project/skin.h"
#include "platform/base/memory_stream.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::app {

StyleSizes CollectStyleOptions(const TStyleRecord& style) {
    constexpr std::pair<std::u16string_view, int StyleSizes::*> kSizes[] = {
        {u"movieWidth", &StyleSizes::FMovieWidth},       {u"movieHeight", &StyleSizes::FMovieHeight},
        {u"videoWidth", &StyleSizes::FVideoWidth},       {u"videoHeight", &StyleSizes::FVideoHeight},
        {u"tabImageWidth", &StyleSizes::FTabImageWidth}, {u"tabImageHeight", &StyleSizes::FTabImageHeight},
    };
    StyleSizes sizes;
    for (const TStyleParam& param : style.Params) {
        for (const auto& [name, field] : kSizes) {
            if (SameText(param.Name.SlotText(), name)) sizes.*field = StrToInt(ToUtf8(param.Value.SlotText()));
        }
    }
    if (sizes.FVideoWidth == 0) sizes.FVideoWidth = sizes.FMovieWidth;
    if (sizes.FVideoHeight == 0) sizes.FVideoHeight = sizes.FMovieHeight;
    return sizes;
}

std::vector<TStyleRecord> LoadStyles() {
    // The skins are built into the program, so their definitions are read once, by whichever thread asks first.
    static const std::vector<TStyleRecord> kDefaults = [] {
        std::vector<TStyleRecord> styles;
        for (const StyleInfo& info : StyleTable) {
            ViewStream skin(PlayerResource(info.resource));
            TStyleRecord& style = styles.emplace_back(ReadStyleParams(skin).value_or(TStyleRecord{}));
            style.Name = ToUtf16(info.resource);
        }
        return styles;
    }();
    return kDefaults;
}

}  // namespace reelpost::app
