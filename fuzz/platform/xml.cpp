#include <cstdlib>

#include "platform/base/xml_document.h"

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
    return 0;
}
