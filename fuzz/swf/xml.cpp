#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "swf/io/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    ScopedWarningHandler silence([](const std::string&) {});
    try {
        swf::TSWFStreamReader movie;
        movie.LoadFromXML(ParseXml(AsText({data, size})), true);
        movie.MakeStream();
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}
