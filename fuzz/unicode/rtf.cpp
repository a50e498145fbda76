#include "unicode/controls/rtf.h"

#include <QTextDocument>

#include "platform/base/exception.h"
#include "platform/graphics/qt_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    // This starts the font system, which a document needs.
    ToQFont({});
    QTextDocument document;
    try {
        unicode::ReadRtf("{\\rtf1" + std::string(data, data + size), document);
        unicode::ReadRtf(unicode::WriteRtf(document), document);
    } catch (const Exception&) {
    }
    return 0;
}
