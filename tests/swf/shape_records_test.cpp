#include <gmock/gmock.h>

#include <random>

#include "movie_bytes.h"
#include "swf/tags/define_shape.h"

namespace reelpost::swf {
namespace {

/// Edges of every width, moves, selections and new style arrays between them.
TSWFDefineShape3 RandomShape(std::mt19937& random) {
    TSWFDefineShape3 shape;
    shape.ShapeId = 7;
    shape.FillStyles.push_back(std::make_unique<TSWFColorFill>());
    shape.LineStyles.push_back(TSWFLineStyle::Create(false));
    const auto delta = [&] {
        const int bits = static_cast<int>(random() % 17);
        const int value = static_cast<int>(random() % (1u << bits));
        return random() % 2 ? value : -value;
    };
    for (int i = 0; i < 300; ++i) {
        switch (random() % 12) {
            case 0: {
                TSWFStyleChangeRecord change{.MoveTo = TPoint{delta() * 40, delta()}, .FillStyle0 = 1};
                if (random() % 3 == 0) {
                    change.LineStyle = 1;
                    change.GetNewFillStyles().push_back(std::make_unique<TSWFColorFill>());
                    change.GetNewLineStyles().push_back(TSWFLineStyle::Create(false));
                }
                shape.Edges.push_back(std::move(change));
                break;
            }
            case 1: shape.Edges.push_back(TSWFStraightEdgeRecord{0, delta()}); break;
            case 2: shape.Edges.push_back(TSWFStraightEdgeRecord{delta(), 0}); break;
            case 3:
            case 4: shape.Edges.push_back(TSWFStraightEdgeRecord{delta(), delta()}); break;
            default: shape.Edges.push_back(TSWFCurvedEdgeRecord{delta(), delta(), delta(), delta()});
        }
    }
    return shape;
}

/// The body written again from what was read, or the error that reading it raised.
std::string ReadBack(std::unique_ptr<TSWFObject> (*read)(const Bytes&), const Bytes& body) {
    try {
        return BodyOf(*read(body));
    } catch (const Exception& error) {
        return std::string("error: ") + error.what();
    }
}

ReadContext Context() { return {.Version = 9, .ParseContent = true}; }

/// Shapes in a movie are read from its body in memory.
std::unique_ptr<TSWFObject> ReadFromView(const Bytes& body) {
    ViewStream stream(body);
    TBitsEngine engine(stream);
    ReadContext context = Context();
    return ReadTag({tagDefineShape3, std::ssize(body), false}, engine, context);
}

/// Any other stream goes byte by byte.
std::unique_ptr<TSWFObject> ReadFromStream(const Bytes& body) {
    TMemoryStream stream(body);
    TBitsEngine engine(stream);
    ReadContext context = Context();
    return ReadTag({tagDefineShape3, std::ssize(body), false}, engine, context);
}

TEST(ShapeRecords, ReadTheSameFromMemoryAsFromAStreamWhereverTheBytesEnd) {
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        TSWFDefineShape3 shape = RandomShape(random);
        const Bytes body = HexToBytes(BodyOf(shape));
        ASSERT_EQ(ReadBack(ReadFromView, body), BytesToHex(body));
        ASSERT_EQ(ReadBack(ReadFromStream, body), BytesToHex(body));
        // The last records lie within the eight bytes that the memory reader cannot take at once.
        for (size_t cut = 0; cut < body.size(); cut += cut + 12 < body.size() ? 37 : 1) {
            const Bytes part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_EQ(ReadBack(ReadFromView, part), ReadBack(ReadFromStream, part)) << "cut at " << cut;
        }
    }
}

TEST(ShapeRecords, AnEdgeDeltaFitsSeventeenBitsOrIsReportedInTheOrderWritten) {
    struct Case {
        TSWFShapeRecord edge;
        const char* error;
    };
    const Case cases[] = {
        {TSWFStraightEdgeRecord{-65536, 65535}, nullptr},
        {TSWFCurvedEdgeRecord{-65536, 0, 1, -65536}, nullptr},
        {TSWFStraightEdgeRecord{65536, 0}, "The value 65536 does not fit its field"},
        {TSWFStraightEdgeRecord{3, -65537}, "The value -65537 does not fit its field"},
        {TSWFCurvedEdgeRecord{5, 70000, -80000, 0}, "The value 70000 does not fit its field"},
    };
    for (const Case& c : cases) {
        TSWFDefineShape3 shape;
        shape.Edges = {c.edge};
        if (c.error == nullptr) {
            const Bytes body = HexToBytes(BodyOf(shape));
            EXPECT_EQ(ReadBack(ReadFromView, body), BytesToHex(body));
        } else {
            EXPECT_THAT([&] { BodyOf(shape); }, testing::ThrowsMessage<ESWFError>(testing::StrEq(c.error)));
        }
    }
}

}  // namespace
}  // namespace reelpost::swf
