#include <random>

#include "platform/base/zlib_stream.h"
#include "support/comparison.h"
#include "swf/actions/action_table.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/push_action.h"
#include "swf/io/stream_reader.h"
#include "swf/tags/define_shape.h"
#include "swf/tags/do_action.h"

namespace reelpost::swf {
namespace {

using TagMaker = std::unique_ptr<TSWFObject> (*)(std::mt19937&);

/// Statements as a compiler emits them: push a few values, operate, and now and then branch.
std::unique_ptr<TSWFObject> Script(std::mt19937& random) {
    constexpr uint8_t kOperations[] = {0x1C, 0x1D, 0x4E, 0x4F, 0x52, 0x17, 0x47, 0x3C};
    auto tag = std::make_unique<TSWFDoAction>();
    TSWFActionList& actions = tag->Actions();
    for (int statement = 0; statement < 300; ++statement) {
        const auto skip = statement % 6 == 0 ? actions.Add<TSWFActionIf>().GetLabel() : nullptr;
        auto& push = actions.Add<TSWFActionPush>();
        push.Values.push_back({static_cast<int64_t>(random() % 200), PushType::kConstant8});
        push.AddValue(random() % 2 ? PushValue(static_cast<int64_t>(random() % 1000))
                                   : PushValue("name" + std::to_string(random() % 500)));
        actions.push_back(CreateActionObject(kOperations[random() % std::size(kOperations)]));
        if (skip) actions.push_back(skip);
    }
    return tag;
}

std::unique_ptr<TSWFObject> Shape(std::mt19937& random) {
    const auto delta = [&] { return static_cast<int>(random() % 1200) - 600; };
    auto shape = std::make_unique<TSWFDefineShape3>();
    for (int i = 0; i < 4; ++i) shape->FillStyles.push_back(std::make_unique<TSWFColorFill>());
    for (int i = 0; i < 600; ++i) {
        if (i % 20 == 0)
            shape->Edges.push_back(
                TSWFStyleChangeRecord{.MoveTo = TPoint{delta(), delta()}, .FillStyle0 = 1 + random() % 4});
        shape->Edges.push_back(i % 3 ? TSWFShapeRecord(TSWFCurvedEdgeRecord{delta(), delta(), delta(), delta()})
                                     : TSWFStraightEdgeRecord{delta(), delta()});
    }
    return shape;
}

Bytes Saved(TSWFStreamReader& movie) {
    movie.MakeStream();
    TMemoryStream file;
    movie.SaveToStream(file);
    return file.Take();
}

Bytes MovieOf(TagMaker make, int count) {
    std::mt19937 random;
    TSWFStreamReader movie;
    movie.SetCompressed(true);
    for (int i = 0; i < count; ++i) movie.Tags.push_back({.TagObject = make(random)});
    return Saved(movie);
}

void Copy(const Bytes& file, bool parse) {
    ViewStream stream(file);
    TSWFStreamReader movie(stream);
    movie.ScanTags(parse, parse);
    movie.MakeStream();
    TFileStream discarded("/dev/null", fmOpenWrite);
    movie.SaveToStream(discarded);
}

Bytes Inflated(const Bytes& file) {
    return Inflate(ByteSpan(file).subspan(TBasedSWFStream::kPlainHeaderSize), 1 << 30);
}

double AgainstZlib(TagMaker make) {
    const Bytes file = MovieOf(make, 2000);
    return bench::TimeRatio([&] { Copy(file, true); }, [&] { Deflate(Inflated(file)); });
}

double Growth(TagMaker make) {
    const Bytes large = MovieOf(make, 4000), small = MovieOf(make, 1000);
    return bench::TimeRatio([&] { Copy(large, true); }, [&] { Copy(small, true); }, 3) / 4;
}

double UnparsedMemory() {
    const Bytes file = MovieOf(Shape, 8000);
    const double body = Inflated(file).size();
    return bench::PeakMemoryOf([&] { Copy(file, false); }) / body;
}

}  // namespace
}  // namespace reelpost::swf

int main(int argc, char** argv) {
    using namespace reelpost::swf;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"swf: copying scripts / zlib alone", 1.2, [] { return AgainstZlib(Script); }},
            {"swf: copying shapes / zlib alone", 1.2, [] { return AgainstZlib(Shape); }},
            {"swf: time per script, 4 times as many / as few", 1.25, [] { return Growth(Script); }},
            {"swf: time per shape, 4 times as many / as few", 1.25, [] { return Growth(Shape); }},
            {"swf: memory for unparsed tags / body", 3, UnparsedMemory},
        });
}
