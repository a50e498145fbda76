#include "app/project/web_page.h"

#include "app/project/color_text.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace {

constexpr std::string_view kPluginPage = "https://get.adobe.com/go/getflashplayer";

std::string PercentEncoded(std::string_view name) {
    constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string encoded;
    for (char c : name) {
        encoded += kUnreserved.find(c) != std::string_view::npos ? std::string(1, c)
                                                                 : "%" + IntToHex(static_cast<uint8_t>(c), 2);
    }
    return encoded;
}

std::string Attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + std::string(value) + "\"";
}

std::string EmbedElement(const Path& swf, int width, int height) {
    return "<embed" + Attribute("src", PercentEncoded(swf.filename().string())) +
           Attribute("type", "application/x-shockwave-flash") + Attribute("pluginspage", kPluginPage) + " " +
           Attribute("quality", "high") + Attribute("allowscriptaccess", "always") + Attribute("wmode", "transparent") +
           Attribute("allowFullScreen", "true") + Attribute("align", "middle") +
           Attribute("width", std::to_string(width)) + Attribute("height", std::to_string(height)) + "></embed>";
}

std::string IntegerText(std::u16string_view value) { return std::to_string(StrToInt(ToUtf8(value))); }

/// A flag as the player reads it: "True" in any letter case is true, anything else false.
std::string FlagText(std::u16string_view value) { return SameText(value, u"True") ? "true" : "false"; }

}  // namespace

std::string WebText(std::u16string_view text) {
    std::u16string allowed(text);
    std::erase_if(allowed,
                  [](char16_t c) { return c >= 0xFFFE || (c < u' ' && c != u'\t' && c != u'\n' && c != u'\r'); });
    return ToUtf8(allowed);
}

std::string MakeEmbedCode(const Path& swf, int width, int height, bool support_html5) {
    std::string player = EmbedElement(swf, width, height);
    if (support_html5) {
        player =
            "<script type=\"text/javascript\" src=\"js/jquery.js\"></script>\r\n"
            "<script type=\"text/javascript\" src=\"js/tessavineipadvideo.js\"></script>\r\n"
            "<script type=\"text/javascript\" src=\"js/initipadvideo.js\"></script>\r\n"
            "<div id=\"tessavinereelpost\">\r\n" +
            player + "\r\n</div>";
    }
    return "<!-- Copy to where you want to display the video player -->\r\n" + player +
           "\r\n<!-- End of video player codes -->";
}

std::string MakeHtmlPage(std::string_view embed_code) {
    // Without the doctype a browser lays the page out in quirks mode, and without the viewport a phone lays it
    // out 980 pixels wide and shrinks it.
    return "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
           "<title>Tessavine Reelpost</title>\r\n</head>\r\n<body>\r\n<div align=\"center\">\r\n\r\n" +
           std::string(embed_code) + "\r\n\r\n</div>\r\n</body>\r\n</html>";
}

std::string MakeStartupScript(const TStyleRecord& style) {
    // Values are converted, never pasted: they may come from someone else's project file.
    const auto option = [&](std::u16string_view name, std::string (*convert)(std::u16string_view)) {
        const TStyleParam* param = style.Find(name);
        return param != nullptr ? convert(param->Value.SlotText()) : "";
    };
    // The style's play options, where it has them, so that the page starts and goes on as the movie would.
    std::string play_options;
    for (const std::u16string_view name : {u"autoPlayOnStartup", u"autoPlayOnAutoSwitch"})
        if (style.Find(name) != nullptr) play_options += "," + ToUtf8(name) + ":" + option(name, FlagText);
    return "$(document).ready(function(){$(\"#tessavinereelpost\").tessavinevideo({ btnSize:" +
           option(u"iPadBtnSize", IntegerText) + ",btnColor:'" + option(u"iPadBtnColor", HtmlColor) + "',arrowColor:'" +
           option(u"iPadArrowColor", HtmlColor) + "'" + play_options + "});});";
}

}  // namespace reelpost::app
