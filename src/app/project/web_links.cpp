#include "app/project/web_links.h"

#include "platform/base/text.h"

namespace reelpost::app {

std::u16string PageAddress(WebPage page) {
    static constexpr const char* kAddresses[] = {
        REELPOST_SITE "/",
        REELPOST_SITE "/flashhtml5reelpost/help.html",
        REELPOST_SITE "/contact.html",
        REELPOST_SITE "/flashhtml5reelpost/videoconverter.html",
        REELPOST_SITE "/checkupdate.php?pid=4&version=1.0",
        "https://www.adobe.com/products/flashplayer/",
    };
    return ToUtf16(kAddresses[static_cast<int>(page)]);
}

std::u16string PageLink(WebPage page) {
    const bool as_shown = page == WebPage::kUpdateCheck || page == WebPage::kFlashPlayer;
    return as_shown ? PageAddress(page) : PageAddress(page).append(u"?ref=reelpost");
}

}  // namespace reelpost::app
