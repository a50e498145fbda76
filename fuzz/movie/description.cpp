#include "movie/flash_movie.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"

// A movie built from a description, and written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A description may name any file; a device would be read without end.
    for (std::string_view device : {"/dev", "/proc", "/sys"})
        if (text.find(device) != std::string_view::npos) return 0;
    const ScopedWarningHandler quiet([](const std::string&) {});
    try {
        movie::TFlashMovie movie(0, 0, 100, 100, 12, swf::scPix);
        // Read as the tool reads it, with the places of its scripts.
        movie.LoadFromXML(ParseXml(text, XmlCharacters::kAny, XmlTextPlaces::kKept), true);
        movie.MakeStream();
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}
