#include "movie/ascompiler/compile_context.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"

// Source text in, actions out: the first byte picks the compiler's options and what the source is compiled into.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    using namespace reelpost::movie;
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    TFlashMovie flash(0, 0, 100, 100, 12, swf::scPix);
    flash.SetVersion(choice & 0x20 ? 4 : 8);
    TCompileContext::Options& options = flash.GetCompileContext().GetOptions();
    options.Flash4 = (choice & 1) != 0;
    options.RegisterLocals = (choice & 2) == 0;
    options.DefineFunction2 = (choice & 4) == 0;
    switch ((choice >> 3) & 3) {
        case 0:
        case 3: flash.GetFrameActions().CompileFromString(source); break;
        case 1: flash.AddButton(false, true).CompileEventsFromString(source); break;
        case 2: flash.PlaceObject(flash.AddSprite(), 1).CompileClipEventsFromString(source); break;
    }
    try {
        flash.ShowFrame();
        flash.MakeStream();
        TMemoryStream out;
        flash.SaveToStream(out);
    } catch (const Exception&) {
        // A script too large for its fields is refused when it is written; only crashes and hangs are faults.
    }
    return 0;
}
