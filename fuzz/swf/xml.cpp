#include <cstdlib>

#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "swf/io/model_allowance.h"
#include "swf/io/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    ScopedWarningHandler silence([](const std::string&) {});
    try {
        // As a movie is read from its XML form: the document and the objects within what a form of its size may take.
        swf::ModelAllowance allowance = swf::ModelAllowance::ForXml(int64_t(size));
        swf::ModelAllowance::Scope charging(&allowance);
        swf::TSWFStreamReader movie;
        movie.LoadFromXML(ParseXml(AsText({data, size}), XmlCharacters::kAny, XmlTextPlaces::kNone, swf::ChargeModel),
                          true);
        charging.Settle();
        movie.MakeStream();
        // Whatever is written is read again.
        TMemoryStream file;
        movie.SaveToStream(file);
        file.SetPosition(0);
        try {
            swf::TSWFStreamReader again(file);
            again.ScanTags(true, true);
        } catch (const Exception&) {
            std::abort();
        }
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}
