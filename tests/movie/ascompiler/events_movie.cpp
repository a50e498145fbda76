// Builds a movie whose frame scripts, clip events and button events are compiled from source:
// ascompiler-events VERSION OUT.swf. Each reports by tracing; the web test reads the traces.
#include <iostream>

#include "movie/ascompiler/compile_context.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/base/file_stream.h"
#include "platform/base/number_text.h"

using namespace reelpost;
using namespace reelpost::movie;
using namespace reelpost::swf;

namespace {

// Frame 1 goes to frame 3 by a number written in the source, frame 3 to frame 5 by one worked out at run time.
constexpr const char* kFrames[] = {
    "trace('frame 1'); clicks = 0; gotoAndPlay(3);",
    "trace('frame 2 is skipped');",
    "trace('frame 3'); var target = 2 + 3; gotoAndStop(target);",
    "trace('frame 4 is skipped');",
    "trace('frame 5'); trace('clicks ' + clicks);",
};

constexpr const char* kClipEvents = R"(
onClipEvent (load) { trace("clip load " + this._name); }
onClipEvent (enterFrame) { if (!seen) { seen = true; trace("clip enterFrame"); } }
)";

constexpr const char* kButtonEvents = R"(
on (rollOver) { trace("button rollOver"); }
on (press, release) { _root.clicks++; trace("button " + _root.clicks); }
)";

void Check(bool compiled, TFlashMovie& movie) {
    if (compiled) return;
    const ByteSpan errors = movie.GetErrorStream().Data();
    throw Exception(std::string(errors.begin(), errors.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ascompiler-events VERSION OUT.swf\n";
        return 2;
    }
    try {
        TFlashMovie movie(0, 0, 200, 200, 30, scPix);
        movie.SetVersion(uint8_t(StrToInt(argv[1])));
        TFlashShape& square = movie.AddRectangle(0, 0, 20, 20);
        square.AddSolidFillRGB({0, 160, 0});
        TFlashPlaceObject& clip = movie.PlaceObject(movie.AddSprite(&square), 1);
        clip.SetName("mover");
        Check(clip.CompileClipEventsFromString(kClipEvents), movie);

        TFlashButton& button = movie.AddButton(false, true);
        TFlashShape& face = movie.AddRectangle(0, 0, 100, 100);
        face.AddSolidFillRGB({200, 0, 0});
        TSWFButtonRecord& record = button.GetButton().Records.emplace_back();
        record.CharacterId = face.GetCharacterId();
        record.Depth = 1;
        record.State = {bsUp, bsOver, bsDown, bsHitTest};
        Check(button.CompileEventsFromString(kButtonEvents), movie);
        movie.PlaceObject(button, 2).SetPosition(100, 100);

        for (const char* script : kFrames) {
            Check(movie.GetFrameActions().CompileFromString(script), movie);
            movie.ShowFrame();
        }
        movie.MakeStream();
        TFileStream file(argv[2], fmCreate);
        movie.SaveToStream(file);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
