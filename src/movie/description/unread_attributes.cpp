#include "movie/description/unread_attributes.h"

#include <vector>

#include "platform/base/warning.h"

namespace reelpost::movie {

void WarnUnreadAttributes(const XmlNode& top, const UnreadAttributesScope& scope) {
    const std::string in_file = scope.file == nullptr ? "" : " of \"" + scope.file->string() + "\"";
    std::vector<const XmlNode*> pending{&top};
    while (!pending.empty()) {
        const XmlNode& node = *pending.back();
        pending.pop_back();
        // An element left out for an error was read only up to it, and has been warned of already.
        if (scope.skipped != nullptr && scope.skipped->contains(&node)) continue;
        // Children in reverse, so that the warnings come in the order of the document.
        for (auto child = node.Children().rbegin(); child != node.Children().rend(); ++child)
            pending.push_back(&*child);
        if (!node.WasAsked() || (&node == &top && !scope.top_read)) continue;
        for (size_t i = 0; i < node.Attributes().size(); ++i) {
            if (node.WasAttributeAsked(i)) continue;
            Warn("The element \"" + node.Name() + "\"" + node.PlaceText() + in_file + " has an attribute \"" +
                 node.Attributes()[i].name + "\" that it does not use; it is ignored");
        }
    }
}

}  // namespace reelpost::movie
