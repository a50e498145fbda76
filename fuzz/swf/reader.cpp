#include <cstdlib>

#include "platform/base/warning.h"
#include "swf/io/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    // A damaged movie is reported and read as far as it goes, which is what is tried here.
    ScopedWarningHandler silence([](const std::string&) {});
    try {
        ViewStream file({data, size});
        swf::TSWFStreamReader movie(file);
        movie.ScanTags(true, size % 4 != 0);
        movie.RenumberCharacterIds(1);
        movie.MoveResources(0, 1, -1);
        movie.MakeStream();
        // Whatever is written is read again.
        TMemoryStream copy;
        movie.SaveToStream(copy);
        copy.SetPosition(0);
        try {
            swf::TSWFStreamReader again(copy);
            again.ScanTags(true, true);
        } catch (const Exception&) {
            std::abort();
        }
        movie.XMLSettings.ExternalKinds = {};
        movie.SaveToXML();
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}
