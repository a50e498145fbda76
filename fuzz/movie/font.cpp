#include "movie/flash_movie.h"
#include "swf/io/bits_engine.h"

// A font taken from a movie file or a DefineFont2 body, and written again with every glyph it brought.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    try {
        ViewStream file(ByteSpan(data, size));
        movie::TFlashMovie movie(0, 0, 100, 100, 12, swf::scTwips);
        movie::TFlashFont& font = movie.AddFont();
        font.LoadFromStream(file);
        font.Device = false;
        font.Ascent = 1;
        for (const auto& character : font.CharList()) character->Used = true;
        movie.MakeStream();
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}
