#include <gmock/gmock.h>

#include <cstring>

#include "image/codecs/zlib/z_streams.h"
#include "image/views/vector_view.h"
#include "image_view_fixtures.h"
#include "platform/base/exception.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

TRasterBitmap Filled(int width, int height, TRGB color, bool with_alpha) {
    TRasterBitmap bitmap(width, height, ra24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixelRGB(x, y, color);
    if (with_alpha)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bitmap.GetAlphaChannel()->RowPointer(y)[x] = uint8_t(x * 40);
    if (with_alpha) bitmap.GetAlphaChannel()->Full = false;
    return bitmap;
}

TVectObject Shape(TVectObjectKind kind, TRect rect) {
    TVectObject record;
    record.Kind = kind;
    record.SetRect(rect);
    record.Name = "k" + std::to_string(kind);
    return record;
}

TMemoFormatRecord Format(uint8_t marker, uint8_t uses = 0) {
    TMemoFormatRecord format{};
    format[0] = uses;
    format[4] = 5;
    std::memcpy(&format[5], "Arial", 5);
    format[279] = marker;
    return format;
}

/// A view holding one object of every kind the stream writes.
void FillWithEveryKind(TImageVectorView& view) {
    const TRasterBitmap red = Filled(6, 4, {.B = 0, .G = 0, .R = 255}, true);
    TVectObject line = Shape(vokLine, {1, 2, 30, 40});
    line.StartShape = 1, line.EndShape = 2, line.ShapeWidth = 7, line.ShapeHeight = 9;
    line.PenColor = 0x123456, line.PenWidth = 3;
    view.AddObject(line);
    TVectObject box = Shape(vokBox, {5, 5, 50, 60});
    box.BrushStyle = bsSolid, box.BrushColor = 0x00FF00, box.Transparency = 100;
    box.SoftShadow->Enabled = true, box.SoftShadow->OffsetX = 4, box.SoftShadow->ShadowColor = {.B = 1, .G = 2, .R = 3};
    view.AddObject(box);
    view.AddObject(Shape(vokEllipse, {0, 0, 20, 10}));
    TVectObject arc = Shape(vokArc, {0, 0, 20, 10});
    arc.StartAngle = 0.5, arc.EndAngle = 2.5;
    view.AddObject(arc);
    for (int i = 0; i < 3; ++i) {
        const int handle = view.AddObject(Shape(vokBitmap, {10 * i, 0, 10 * i + 9, 9}));
        view.SetObjectBitmap(handle, &red);
    }
    TVectObject text = Shape(vokText, {0, 0, 80, 20});
    text.Text = "caf\xe9", text.Font = std::make_unique<TLogFont>(*view.GetObjectRecord(-1)->Font);
    text.CurvePoints = {{0, 0.5}, {1, 0.25}}, text.CurveCharAngle = 900;
    view.AddObject(text);
    TVectObject ruler = Shape(vokRuler, {0, 50, 90, 50});
    ruler.RulerUnit = rauCENTIMETERS, ruler.RulerType = 0;
    ruler.Font = std::make_unique<TLogFont>();
    view.AddObject(ruler);
    TVectObject polyline = Shape(vokPolyline, {0, 0, 40, 40});
    polyline.PolyPoints = {{0, 0}, {4, 0}, {4, 4}}, polyline.PolyBase = {0, 0, 4, 4}, polyline.PolyClosed = true;
    view.AddObject(polyline);
    TVectObject angle = Shape(vokAngle, {0, 0, 10, 10});
    angle.AnglePoints = {TPoint{1, 2}, TPoint{3, 4}, TPoint{5, 6}};
    angle.Font = std::make_unique<TLogFont>();
    view.AddObject(angle);
    TVectObject memo = Shape(vokMemo, {0, 0, 60, 30});
    memo.Text = "ab\nc", memo.Font = std::make_unique<TLogFont>();
    memo.MemoCharFormats = {0, 1, 1, 0}, memo.MemoFormats = {Format(7, 2), Format(8, 2)};
    memo.MemoMarginLeft = 2.5, memo.TextBackgroundStyle = bsClear;
    view.AddObject(memo);
    TVectObject label = Shape(vokLineLabel, {0, 0, 30, 30});
    label.Text = "tag", label.LabelBorder = 2, label.Font = std::make_unique<TLogFont>();
    view.SetObjectUserData(view.AddObject(label), {9, 8, 7});
}

Bytes Saved(TImageVectorView& view) {
    TMemoryStream stream;
    view.SaveToStreamIEV(stream);
    return Bytes(stream.Data().begin(), stream.Data().end());
}

// Reads the block with nothing but the format's description: the header, the PNG entries and the compressed
// objects, printing what it found of each.
constexpr std::string_view kParser = R"(
import struct, sys, zlib, subprocess
data = open(sys.argv[1], 'rb').read()
assert data[:3] == b'IEV' and data[3:4] == b'P'
length, scale, n = struct.unpack_from('<idi', data, 4)
print('length', length == len(data), 'scale', scale, 'entries', n)
pos = 20
for i in range(n):
    count, = struct.unpack_from('<i', data, pos); pos += 4
    if count <= 0:
        print('entry', i, count); continue
    start = pos; pos += 8
    while True:
        size, kind = struct.unpack_from('>I4s', data, pos); pos += 12 + size
        if kind == b'IEND': break
    name = sys.argv[1] + '.%d.png' % i
    open(name, 'wb').write(data[start:pos])
    check = subprocess.run(['pngcheck', name], capture_output=True)
    print('entry', i, count, 'pngcheck', check.returncode)
body = zlib.decompressobj()
objects = body.decompress(data[pos:])
print('compressed to the end', body.eof and not body.unused_data)
p = 0
def take(fmt):
    global p
    values = struct.unpack_from('<' + fmt, objects, p); p += struct.calcsize('<' + fmt)
    return values if len(values) > 1 else values[0]
def string():
    global p
    size = take('i'); text = objects[p:p + size]; p += size
    return text.decode('latin-1')
def font():
    if take('B'): return take('5i8B32s')[0]
m = take('i')
print('objects', m)
for _ in range(m):
    handle, x1, y1, x2, y2, kind, keep = take('5iBB')
    shadow = take('Bd3i3B')
    name = string(); take('i'); pen, pen_style, pen_width, brush, brush_style, flags, transp, highlight, ulen = take('iBiiBBiBi')
    user = list(objects[p:p + ulen]); p += ulen
    out = [name, kind, (x1, y1, x2, y2), 'pen', hex(pen), pen_width, 'transp', transp, 'shadow', shadow[0], shadow[2], shadow[5:]]
    if kind == 11: out += ['label', take('iBBB')[3]]
    if kind in (1, 11): out += ['shapes', take('BBii')]
    if kind == 4: out += ['angles', take('dd')]
    if kind == 5: out += ['bitmap', take('iB')[0], string()]
    if kind in (6, 11, 12):
        take('BB'); out += ['text', string(), font()]
        c = take('i')
        if c > 0: out += ['curve', [take('dd') for _ in range(c)], take('i')]
    if kind == 10:
        text = string(); font(); out += ['memo', text]
        if take('B'): out += ['indexes', [take('i') for _ in text]]
        r = take('i')
        out += ['formats', [(struct.unpack_from('<i', objects, p + 280 * k)[0], objects[p + 280 * k + 279]) for k in range(r)]]; p += 280 * r
        take('BBiiBBiB'); out += ['margins', take('dddd'), take('B')]
    take('B')
    if kind == 7: out += ['ruler', take('BB'), font()]
    if kind == 8:
        c = take('i'); out += ['points', [take('ii') for _ in range(c)], take('4i'), take('B')]
    if kind == 9: out += ['angle', take('6i'), font()]
    if user: out += ['user', user]
    print(*out)
print('rest', len(objects) - p)
)";

TEST(VectorViewStream, WritesWhatAnIndependentReaderFindsAndRereadsItByteForByte) {
    TImageVectorView view;
    FillWithEveryKind(view);
    const Bytes first = Saved(view);

    test::TempFolder folder;
    const Path file =
        folder.Write("objects.iev", std::string_view(reinterpret_cast<const char*>(first.data()), first.size()));
    const std::string report = test::OutputOf({"python3", "-c", std::string(kParser), file.string()});
    EXPECT_THAT(report, testing::HasSubstr("length True scale 1.0 entries 2\n"));
    EXPECT_THAT(report, testing::HasSubstr("entry 0 0\nentry 1 3 pngcheck 0\n"));
    EXPECT_THAT(report, testing::HasSubstr("compressed to the end True\nobjects 13\n"));
    EXPECT_THAT(
        report,
        testing::HasSubstr("k1 1 (1, 2, 30, 40) pen 0x123456 3 transp 255 shadow 0 0 (0, 0, 0) shapes (1, 2, 7, 9)\n"));
    EXPECT_THAT(report, testing::HasSubstr("k2 2 (5, 5, 50, 60) pen 0x0 1 transp 100 shadow 1 4 (1, 2, 3)\n"));
    EXPECT_THAT(report, testing::HasSubstr("angles (0.5, 2.5)"));
    EXPECT_THAT(report, testing::HasSubstr("bitmap 1 \n"));
    EXPECT_THAT(report, testing::HasSubstr("text café -11 curve [(0.0, 0.5), (1.0, 0.25)] 900\n"));
    EXPECT_THAT(report, testing::HasSubstr("ruler (4, 0) 0\n"));
    EXPECT_THAT(report, testing::HasSubstr("points [(0, 0), (4, 0), (4, 4)] (0, 0, 4, 4) 1\n"));
    EXPECT_THAT(report, testing::HasSubstr("angle (1, 2, 3, 4, 5, 6) 0\n"));
    EXPECT_THAT(report,
                testing::HasSubstr(
                    "memo ab\nc indexes [0, 1, 1, 0] formats [(2, 7), (2, 8)] margins (2.5, 0.0, 0.0, 0.0) 1\n"));
    EXPECT_THAT(report, testing::HasSubstr("label 2 shapes (0, 0, 10, 20) text tag 0 user [9, 8, 7]\n"));
    EXPECT_THAT(report, testing::EndsWith("rest 0\n"));

    TImageVectorView again;
    TMemoryStream in(first);
    ASSERT_TRUE(again.LoadFromStreamIEV(in));
    EXPECT_EQ(again.ObjectsCount(), 13);
    EXPECT_EQ(Saved(again), first);
    const int shared = again.GetObjectRecord(4)->BitmapIndex;
    EXPECT_EQ(again.SharedBitmapUses(shared), 3);
    EXPECT_EQ(again.GetSharedBitmap(shared)->GetAlphaChannel()->RowPointer(1)[3], 120);
    EXPECT_THAT(again.GetObjectRecord(12)->UserData, ElementsAre(9, 8, 7));
    ASSERT_NE(again.GetSharedBitmap(again.GetObjectRecord(-1)->BitmapIndex), nullptr);
}

TEST(VectorViewStream, StoresAFontsFaceInWindows1252WithinItsField) {
    const struct {
        std::string face, stored, reread;
    } cases[] = {
        {"Caf\u00e9 D\u00e9co",
         "Caf\xe9 D\xe9"
         "co",
         "Caf\u00e9 D\u00e9co"},
        // The field keeps its last byte for the terminating NUL.
        {std::string(40, 'W'), std::string(31, 'W'), std::string(31, 'W')},
    };
    for (const auto& c : cases) {
        TImageVectorView view;
        TVectObject text = Shape(vokText, {0, 0, 80, 20});
        text.Text = "x", text.Font = std::make_unique<TLogFont>();
        text.Font->FaceName = c.face;
        const int handle = view.AddObject(text);
        TMemoryStream stream;
        view.WriteObjects(stream, handle);
        const Bytes saved(stream.Data().begin(), stream.Data().end());
        Bytes field(c.stored.begin(), c.stored.end());
        field.resize(32, 0);
        EXPECT_NE(std::ranges::search(saved, field).begin(), saved.end()) << c.stored;

        TImageVectorView again;
        stream.SetPosition(0);
        again.ReadObject(stream, 'P');
        ASSERT_EQ(again.ObjectsCount(), 1);
        EXPECT_EQ(again.GetObjectRecord(again.GetObjectAt(0))->Font->FaceName, c.reread);
    }
}

TEST(VectorViewStream, KeepsEveryByteOfAFacesFieldUntilTheFaceChanges) {
    const auto saved_with = [](TImageVectorView& view) {
        TMemoryStream stream;
        view.WriteObjects(stream, view.GetObjectAt(0));
        return Bytes(stream.Data().begin(), stream.Data().end());
    };
    const auto read = [](const Bytes& bytes, TImageVectorView& view) {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), bytes.size());
        stream.SetPosition(0);
        view.ReadObject(stream, 'P');
    };
    const std::string written(31, 'Q');
    TImageVectorView view;
    TVectObject text = Shape(vokText, {0, 0, 80, 20});
    text.Text = "x", text.Font = std::make_unique<TLogFont>();
    text.Font->FaceName = written;
    view.AddObject(text);
    const Bytes saved = saved_with(view);
    const auto field = std::ranges::search(saved, Bytes(written.begin(), written.end())).begin() - saved.begin();
    ASSERT_LT(field + 32, std::ssize(saved));

    // What an other writer may leave in the field: a name, its NUL, then anything; or 32 bytes and no NUL, whose
    // last byte stands for the NUL.
    const struct {
        std::string field, face;
    } cases[] = {
        {std::string("Tahoma\0\x81\xff junk after the name\x01\x02\x03", 32), "Tahoma"},
        {std::string(31, 'Z') + "\x81", std::string(31, 'Z')},
        {std::string("\x81\x8d\x8f\x90\x9d\0", 6) + std::string(26, '\x7f'), "\u0081\u008d\u008f\u0090\u009d"},
    };
    for (const auto& c : cases) {
        Bytes file = saved;
        std::copy(c.field.begin(), c.field.end(), file.begin() + field);
        TImageVectorView again;
        read(file, again);
        ASSERT_EQ(again.ObjectsCount(), 1);
        EXPECT_EQ(again.GetObjectRecord(again.GetObjectAt(0))->Font->FaceName, c.face);
        EXPECT_EQ(saved_with(again), file);

        // A new face leaves nothing of the old field behind.
        again.GetObjectRecord(again.GetObjectAt(0))->Font->FaceName = "Arial";
        const Bytes renamed = saved_with(again);
        Bytes expected = file;
        std::fill_n(expected.begin() + field, 32, 0);
        std::memcpy(&expected[field], "Arial", 5);
        EXPECT_EQ(renamed, expected);
    }
}

TEST(VectorViewStream, AnObjectsFontHoldsItsFaceAsTheStoredFieldCan) {
    const struct {
        std::u16string given, held;
    } cases[] = {
        {u"Caf\u00e9 \u20ac", u"Caf\u00e9 \u20ac"},
        {u"\u5b8b\u4f53 Song", u"?? Song"},
        {std::u16string(40, u'W'), std::u16string(31, u'W')},
    };
    for (const auto& c : cases) {
        TImageVectorView view;
        const int handle = view.AddObject(Shape(vokText, {0, 0, 80, 20}));
        view.SetObjectFont(handle, TFont{.Name = c.given});
        EXPECT_EQ(FontFromLogFont(*view.GetObjectRecord(handle)->Font, clBlack).Name, c.held);
    }
}

TEST(VectorViewStream, AnEmptyViewKeepsItsDefaultBitmap) {
    TImageVectorView view;
    const Bytes saved = Saved(view);
    EXPECT_EQ(saved[3], 'P');
    TImageVectorView other;
    other.AddObject(Shape(vokBox, {0, 0, 4, 4}));
    TMemoryStream in(saved);
    ASSERT_TRUE(other.LoadFromStreamIEV(in));
    EXPECT_EQ(other.ObjectsCount(), 0);
    EXPECT_EQ(other.GetSharedBitmap(other.GetObjectRecord(-1)->BitmapIndex)->Size(), (TSize{64, 64}));
}

TEST(VectorViewStream, RefusesOtherHeadersAndLeavesTheObjects) {
    for (const char version : {'0', 'Q'}) {
        TMemoryStream stream(Bytes{'I', 'E', 'V', uint8_t(version), 0, 0, 0, 0});
        EXPECT_FALSE(IsIEVStream(stream));
        EXPECT_EQ(stream.Position(), 0);
        TImageVectorView view;
        view.AddObject(Shape(vokBox, {0, 0, 4, 4}));
        EXPECT_FALSE(view.LoadFromStreamIEV(stream));
        EXPECT_EQ(view.ObjectsCount(), 1);
    }
    TImageVectorView view;
    TMemoryStream short_stream(Bytes{'I', 'E'});
    EXPECT_FALSE(IsIEVStream(short_stream));
    EXPECT_FALSE(view.LoadFromStreamIEV(short_stream));
    TMemoryStream good(Saved(view));
    EXPECT_TRUE(IsIEVStream(good));
    EXPECT_EQ(good.Position(), 0);
}

/// Builds a block of an older version by hand: the header, the scale as that version stores it, the entries.
struct OldBlock {
    explicit OldBlock(char version) : version(version) {
        out.WriteText("IEV");
        out.WriteValue<uint8_t>(version);
        out.WriteValue<int32_t>(0);
        if (version == '1')
            out.WriteValue<int32_t>(3);
        else
            out.WriteValue<double>(2.5);
    }
    void Entries(int count) { out.WriteValue<int32_t>(count); }
    void Image(const TRasterBitmap& bitmap) {
        out.WriteValue<int32_t>(1);
        TImageIO io;
        TRasterBitmap copy(bitmap);
        copy.RemoveAlphaChannel();
        io.SetAttachedRasterBitmap(&copy);
        io.SaveToStreamPNG(out);
    }
    /// The alpha rows of the versions that stored them apart, bottom row first.
    void SeparateAlpha(const TRasterBitmap& alpha) {
        TMemoryStream packed;
        {
            TZCompressionStream rows(packed, zcDefault);
            for (int y = alpha.Height() - 1; y >= 0; --y) rows.WriteBuffer(alpha.RowPointer(y), alpha.RowLength());
            rows.Finish();
        }
        out.WriteValue<int32_t>(int32_t(packed.Size()));
        out.WriteBytes(packed.Data());
    }
    /// The objects, each given as the bytes of its version.
    Bytes Finish(const std::vector<Bytes>& objects, int count = -1) {
        TZCompressionStream body(out, zcDefault);
        body.WriteValue<int32_t>(count < 0 ? int32_t(objects.size()) : count);
        for (const Bytes& object : objects) body.WriteBytes(object);
        body.Finish();
        return Bytes(out.Data().begin(), out.Data().end());
    }
    char version;
    TMemoryStream out;
};

/// The items that every object has, as far as its version has them.
Bytes CommonItems(char v, TVectObjectKind kind, TRect rect, int transparency = 255) {
    TMemoryStream o;
    if (v >= '<') o.WriteValue<int32_t>(77);
    for (int32_t value : {rect.Left, rect.Top, rect.Right, rect.Bottom}) o.WriteValue<int32_t>(value);
    o.WriteValue<uint8_t>(kind);
    if (v >= 'M') o.WriteValue<uint8_t>(0);
    if (v >= '=') {
        o.WriteValue<uint8_t>(0);
        o.WriteValue<double>(3.0);
        o.WriteValue<int32_t>(5);
        o.WriteValue<int32_t>(6);
    }
    if (v >= 'O') {
        o.WriteValue<int32_t>(100);
        o.WriteBytes(Bytes{0, 0, 0});
    }
    o.WriteValue<int32_t>(4);
    o.WriteText("name");
    o.WriteValue<int32_t>(42);
    o.WriteValue<int32_t>(0x0000FF);
    o.WriteValue<uint8_t>(psSolid);
    o.WriteValue<int32_t>(2);
    o.WriteValue<int32_t>(0xFFFFFF);
    o.WriteValue<uint8_t>(bsClear);
    o.WriteValue<uint8_t>(15);
    if (v >= '=') o.WriteValue<int32_t>(transparency);
    if (v >= '@') o.WriteValue<uint8_t>(0);
    if (v >= 'I') o.WriteValue<int32_t>(0);
    return Bytes(o.Data().begin(), o.Data().end());
}

Bytes Concat(Bytes a, const std::initializer_list<uint8_t>& tail) {
    a.insert(a.end(), tail);
    return a;
}

TEST(VectorViewStream, ReadsHandBuiltOlderVersions) {
    const TRasterBitmap green = Filled(4, 3, {.B = 0, .G = 200, .R = 0}, true);
    {
        // '1': the scale is an integer, images are Windows bitmaps, objects have no shadow and no transparency.
        OldBlock block('1');
        block.Entries(0);
        const Bytes bytes = block.Finish({CommonItems('1', vokBox, {9, 9, 1, 1})});
        TImageVectorView view;
        TMemoryStream in(bytes);
        ASSERT_TRUE(view.LoadFromStreamIEV(in));
        EXPECT_EQ(view.MeasureScale(), 3.0);
        ASSERT_EQ(view.ObjectsCount(), 1);
        const TVectObject& box = *view.GetObjectRecord(0);
        EXPECT_EQ(box.Rect(), (TRect{1, 1, 9, 9}));
        EXPECT_EQ(box.Name, "name");
        EXPECT_EQ(box.Transparency, 255);
        EXPECT_EQ(box.SoftShadow->OffsetX, 2);
        EXPECT_TRUE(box.Editable);
    }
    {
        // ';': alpha rows apart from the image; polylines know whether they are closed.
        OldBlock block(';');
        block.Entries(1);
        block.Image(green);
        block.SeparateAlpha(*green.AlphaChannel());
        Bytes bitmap = CommonItems(';', vokBitmap, {0, 0, 8, 8});
        bitmap = Concat(bitmap, {0, 0, 0, 0});
        Bytes polyline = CommonItems(';', vokPolyline, {0, 0, 8, 8});
        polyline = Concat(polyline, {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
        polyline = Concat(polyline, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1});
        const Bytes bytes = block.Finish({bitmap, polyline});
        TImageVectorView view;
        TMemoryStream in(bytes);
        ASSERT_TRUE(view.LoadFromStreamIEV(in));
        ASSERT_EQ(view.ObjectsCount(), 2);
        const TRasterBitmap* image = view.GetSharedBitmap(view.GetObjectRecord(0)->BitmapIndex);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->HasAlphaChannel());
        EXPECT_EQ(image->AlphaChannel()->RowPointer(2)[2], 80);
        const TVectObject& poly = *view.GetObjectRecord(1);
        EXPECT_THAT(poly.PolyPoints, ElementsAre(TPoint{1, 2}, TPoint{3, 4}));
        EXPECT_EQ(poly.PolyBase, (TRect{1, 2, 3, 4}));
        EXPECT_TRUE(poly.PolyClosed);
    }
    {
        // '=': shadows and transparency, handles, no separate alpha; angles without a font get the substitute.
        OldBlock block('=');
        block.Entries(0);
        Bytes angle = CommonItems('=', vokAngle, {0, 0, 8, 8}, 99);
        angle = Concat(angle, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0});
        const Bytes bytes = block.Finish({angle});
        TImageVectorView view;
        TMemoryStream in(bytes);
        ASSERT_TRUE(view.LoadFromStreamIEV(in));
        const TVectObject& read = *view.GetObjectRecord(0);
        EXPECT_EQ(read.Transparency, 99);
        EXPECT_EQ(read.SoftShadow->OffsetX, 5);
        EXPECT_EQ(read.AnglePoints[2], (TPoint{5, 6}));
        ASSERT_NE(read.Font, nullptr);
        EXPECT_EQ(read.Font->Height, 10);
        EXPECT_STREQ(read.Font->FaceName.data(), "Arial");
    }
}

TEST(VectorViewStream, NestedGroupsAreReadWithoutRecursion) {
    // A hundred thousand groups, each holding the next; the last holds a box.
    constexpr int kDepth = 100000;
    OldBlock block('P');
    block.Entries(0);
    TMemoryStream body;
    const auto group = [&](TVectObjectKind kind) { body.WriteBytes(CommonItems('P', kind, {0, 0, 5, 5})); };
    for (int i = 0; i < kDepth; ++i) {
        group(vokNone);
        body.WriteValue<int32_t>(1);
        body.WriteValue<uint8_t>(1);
    }
    group(vokBox);
    body.WriteValue<uint8_t>(1);
    const Bytes bytes = block.Finish({Bytes(body.Data().begin(), body.Data().end())});
    TImageVectorView view;
    TMemoryStream in(bytes);
    ASSERT_TRUE(view.LoadFromStreamIEV(in));
    EXPECT_EQ(view.ObjectsCount(), 1);

    // Read on its own, the outer group brings every member with it.
    TImageVectorView single;
    TMemoryStream group_only(Bytes(body.Data().begin(), body.Data().end()));
    EXPECT_EQ(single.ReadObject(group_only, 'P'), -4);
    EXPECT_EQ(single.ObjectsCount(), 1);
    EXPECT_EQ(group_only.Position(), group_only.Size());
}

TEST(VectorViewStream, BadDataFailsAndRestoresTheSharingAndTheDefaultBitmap) {
    TImageVectorView source;
    FillWithEveryKind(source);
    const Bytes good = Saved(source);
    const struct {
        const char* what;
        std::function<Bytes()> make;
    } cases[] = {
        {"a broken image",
         [&] {
             Bytes bad = good;
             // The first byte of the PNG signature of entry 1, after its count.
             bad[28] ^= 0xFF;
             return bad;
         }},
        {"a count that lies",
         [&] {
             OldBlock block('P');
             block.Entries(0);
             Bytes box = CommonItems('P', vokBox, {0, 0, 5, 5});
             return block.Finish({Concat(box, {1})}, 5);
         }},
        {"the end of the data", [&] { return Bytes(good.begin(), good.end() - 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TImageVectorView view;
        view.ShareBitmaps = false;
        TMemoryStream in(c.make());
        EXPECT_THROW(view.LoadFromStreamIEV(in), Exception);
        EXPECT_FALSE(view.ShareBitmaps);
        const TRasterBitmap* kept = view.GetSharedBitmap(view.GetObjectRecord(-1)->BitmapIndex);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->Size(), (TSize{64, 64}));
    }
}

TEST(VectorViewStream, RecountsMemoFormatUses) {
    TImageVectorView view;
    TVectObject memo = Shape(vokMemo, {0, 0, 60, 30});
    memo.Text = "xyz", memo.Font = std::make_unique<TLogFont>();
    memo.MemoCharFormats = {1, 1, 1}, memo.MemoFormats = {Format(1), Format(2)};
    // Stored counts that contradict the characters.
    memo.MemoFormats[1][0] = 0;
    memo.MemoFormats[0][0] = 9;
    view.AddObject(memo);
    TImageVectorView again;
    TMemoryStream in(Saved(view));
    ASSERT_TRUE(again.LoadFromStreamIEV(in));
    const TVectObject& read = *again.GetObjectRecord(0);
    EXPECT_THAT(read.MemoCharFormats, ElementsAre(1, 1, 1));
    EXPECT_EQ(read.MemoFormats[0][0], 0);
    EXPECT_EQ(read.MemoFormats[1][0], 3);
    EXPECT_EQ(read.MemoFormats[1][279], 2);
}

TEST(VectorViewStream, TheProcessingUndoKeepsAndRestoresTheObjects) {
    TImageVectorView view;
    view.AddObject(Shape(vokBox, {3, 4, 40, 30}));
    TImageProc& proc = view.GetProc();
    proc.SaveUndo(rauObject);
    ASSERT_EQ(proc.UndoCount(), 1);
    EXPECT_EQ(proc.UndoSourceAt(0), rauObject);
    view.AddObject(Shape(vokLine, {1, 1, 9, 9}));
    view.GetObjectRecord(0)->X1 = 20;
    proc.Undo(/*save_redo=*/true);
    ASSERT_EQ(view.ObjectsCount(), 1);
    EXPECT_EQ(view.GetObjectRecord(0)->Rect(), (TRect{3, 4, 40, 30}));
    proc.Redo();
    EXPECT_EQ(view.ObjectsCount(), 2);
}

TEST(VectorViewStream, TheComponentLoadsObjectFilesAndLayersWithObjects) {
    TImageVectorView source;
    source.AddObject(Shape(vokBox, {3, 4, 40, 30}));
    source.AddObject(Shape(vokLine, {60, 2, 10, 5}));
    const Bytes objects = Saved(source);

    TImageVectorView view;
    TImageIO& io = view.GetIO();
    const test::TempFolder folder;
    const Path file =
        folder.Write("shapes.iev", std::string_view(reinterpret_cast<const char*>(objects.data()), objects.size()));
    io.LoadFromFileFormat(file.u16string(), ioIEV);
    ASSERT_FALSE(io.AbortFlag());
    EXPECT_EQ(io.FormatParams().FileType, ioIEV);
    EXPECT_EQ(view.ObjectsCount(), 2);
    // The page just holds the objects, white and transparent.
    const TRasterBitmap& page = *view.GetRasterBitmap();
    EXPECT_EQ(page.Size(), (TSize{61, 31}));
    EXPECT_EQ(page.GetPixelRGB(60, 30), (TRGB{255, 255, 255}));
    ASSERT_TRUE(page.HasAlphaChannel());
    EXPECT_EQ(page.AlphaChannel()->GetPixelByte(5, 5), 0);

    // Layers, then the objects where the block's first field says.
    TRasterBitmap layer_image = Coordinates(5, 4);
    TMemoryStream png;
    TImageIO encoder;
    encoder.SetAttachedRasterBitmap(&layer_image);
    encoder.SaveToStreamPNG(png);
    LayerEntry entry;
    entry.width = 5, entry.height = 4, entry.image = Bytes(png.Data().begin(), png.Data().end());
    Bytes layers = LayersFile(6, ioPNG, {entry});
    // The layer's image pointer is a stream position, which the leading field moves by 4.
    for (size_t i = 0; i + 8 <= layers.size(); ++i) {
        uint64_t pointer;
        std::memcpy(&pointer, &layers[i], 8);
        if (pointer != i + 8) continue;
        pointer += 4;
        std::memcpy(&layers[i], &pointer, 8);
        break;
    }
    TMemoryStream all;
    all.WriteValue<int32_t>(int32_t(4 + layers.size()));
    all.WriteBytes(layers);
    all.WriteBytes(objects);
    all.SetPosition(0);
    EXPECT_TRUE(IsAllStream(all));
    EXPECT_EQ(all.Position(), 0);
    TImageVectorView both;
    both.GetIO().LoadFromStreamFormat(all, ioLayersAndObjects);
    ASSERT_FALSE(both.GetIO().AbortFlag());
    EXPECT_EQ(both.LayersCount(), 1);
    EXPECT_EQ(both.GetLayer(0).Bitmap().Size(), (TSize{5, 4}));
    EXPECT_EQ(both.ObjectsCount(), 2);

    // A plain image view takes neither.
    TImageView plain;
    TMemoryStream again(objects);
    plain.GetIO().LoadFromStreamFormat(again, ioIEV);
    EXPECT_TRUE(plain.GetIO().AbortFlag());
}

}  // namespace
}  // namespace reelpost::image
