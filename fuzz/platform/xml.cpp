#include <cstdlib>

#include "platform/base/xml_document.h"

namespace {

void CheckPieces(const reelpost::XmlNode& element) {
    size_t offset = 0;
    for (const reelpost::XmlNode::TextBreak& at : element.TextBreaks()) {
        if (at.offset < offset || at.offset >= element.Text().size() || at.place.line < element.TextPlace().line)
            std::abort();
        offset = at.offset;
    }
    for (const reelpost::XmlNode& child : element.Children()) CheckPieces(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    XmlNode root("");
    try {
        root = ParseXml(AsText({data, size}));
    } catch (const EXmlError&) {
        return 0;
    } catch (const EOutOfResources&) {
        // A document that would take more than its size may is refused before it is read.
        return 0;
    }
    if (ParseXml(FormatXml(root)).Attributes() != root.Attributes()) std::abort();
    // Keeping the places of the texts reads the same elements, and places each text's pieces in its order.
    const XmlNode placed = ParseXml(AsText({data, size}), XmlCharacters::kAny, XmlTextPlaces::kKept);
    if (!(placed == root)) std::abort();
    CheckPieces(placed);
    return 0;
}
