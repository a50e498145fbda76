#include <algorithm>
#include <array>
#include <cstring>

#include "image/codecs/zlib/z_streams.h"
#include "image/io/image_io.h"
#include "image/io/layers_host.h"
#include "image/views/vector_view.h"
#include "platform/base/code_page.h"
#include "platform/base/exception.h"
#include "platform/base/file_stream.h"
#include "platform/base/memory_stream.h"
#include "platform/base/scope_exit.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

constexpr char kWrittenVersion = 'P';
constexpr char kOldestVersion = '1';
/// A read of outside bytes moves in blocks of this size, so that a length that lies costs no memory.
constexpr size_t kReadBlock = 64 * 1024;
constexpr int kLogFontFaceSize = 32;

/// Reads `count` bytes, failing at the end of the data.
std::string ReadChars(TStream& in, int64_t count) {
    if (count < 0) throw EReadError("Negative length in vector objects");
    std::string text;
    while (int64_t(text.size()) < count) {
        const size_t block = size_t(std::min<int64_t>(count - int64_t(text.size()), kReadBlock));
        const size_t start = text.size();
        text.resize(start + block);
        in.ReadBuffer(text.data() + start, block);
    }
    return text;
}

std::string ReadString(TStream& in) { return ReadChars(in, in.ReadValue<int32_t>()); }

void WriteString(TStream& out, const std::string& text) {
    out.WriteValue<int32_t>(int32_t(text.size()));
    out.WriteText(text);
}

uint8_t ReadByte(TStream& in) { return in.ReadValue<uint8_t>(); }
bool ReadBool(TStream& in) { return in.ReadValue<uint8_t>() != 0; }
void WriteByte(TStream& out, unsigned value) { out.WriteValue<uint8_t>(uint8_t(value)); }

/// The name ends at its NUL, which the field's last byte stands for when there is none before it.
std::string_view StoredFaceName(const std::array<char, kLogFontFaceSize>& field) {
    const auto end = std::find(field.begin(), field.end() - 1, '\0');
    return {field.data(), static_cast<size_t>(end - field.begin())};
}

TLogFont ReadLogFont(TStream& in) {
    TLogFont font;
    font.Height = in.ReadValue<int32_t>();
    font.Width = in.ReadValue<int32_t>();
    font.Escapement = in.ReadValue<int32_t>();
    font.Orientation = in.ReadValue<int32_t>();
    font.Weight = in.ReadValue<int32_t>();
    font.Italic = ReadByte(in);
    font.Underline = ReadByte(in);
    font.StrikeOut = ReadByte(in);
    font.CharSet = ReadByte(in);
    font.OutPrecision = ReadByte(in);
    font.ClipPrecision = ReadByte(in);
    font.Quality = ReadByte(in);
    font.PitchAndFamily = ReadByte(in);
    in.ReadBuffer(font.StoredFace.data(), font.StoredFace.size());
    font.FaceName = ToUtf8(DecodeCodePage(StoredFaceName(font.StoredFace), kWindows1252));
    return font;
}

void WriteLogFont(TStream& out, const TLogFont& font) {
    for (int32_t value : {font.Height, font.Width, font.Escapement, font.Orientation, font.Weight})
        out.WriteValue<int32_t>(value);
    for (uint8_t value : {font.Italic, font.Underline, font.StrikeOut, font.CharSet, font.OutPrecision,
                          font.ClipPrecision, font.Quality, font.PitchAndFamily})
        WriteByte(out, value);
    const std::string name = EncodeCodePage(ToUtf16(font.FaceName), kWindows1252);
    std::array<char, kLogFontFaceSize> face{};
    // A face read from a file keeps whatever its field held after the name.
    if (StoredFaceName(font.StoredFace) == std::string_view(name).substr(0, kLogFontFaceSize - 1)) {
        face = font.StoredFace;
    } else {
        std::copy_n(name.begin(), std::min(name.size(), face.size() - 1), face.begin());
    }
    out.WriteBuffer(face.data(), face.size());
}

/// A flag byte, then the font when the flag is 1.
std::unique_ptr<TLogFont> ReadFontItem(TStream& in) {
    if (!ReadBool(in)) return nullptr;
    return std::make_unique<TLogFont>(ReadLogFont(in));
}

void WriteFontItem(TStream& out, const TLogFont* font) {
    WriteByte(out, font ? 1 : 0);
    if (font) WriteLogFont(out, *font);
}

TPoint ReadPoint(TStream& in) {
    const int32_t x = in.ReadValue<int32_t>();
    return {x, in.ReadValue<int32_t>()};
}

void WritePoint(TStream& out, TPoint point) {
    out.WriteValue<int32_t>(point.X);
    out.WriteValue<int32_t>(point.Y);
}

TRect ReadRect(TStream& in) {
    const TPoint a = ReadPoint(in), b = ReadPoint(in);
    return {a.X, a.Y, b.X, b.Y};
}

void WriteRect(TStream& out, const TRect& rect) {
    WritePoint(out, {rect.Left, rect.Top});
    WritePoint(out, {rect.Right, rect.Bottom});
}

/// Reads a count of items that each take at least `item_size` bytes of the data that follows.
int32_t ReadCount(TStream& in) {
    const int32_t count = in.ReadValue<int32_t>();
    if (count < 0) throw EReadError("Negative count in vector objects");
    return count;
}

/// A substitute font for rulers and angles of files that stored none.
std::unique_ptr<TLogFont> SubstituteFont(const TLogFont* defaults, int height) {
    auto font = std::make_unique<TLogFont>(defaults ? *defaults : TLogFont{});
    font->Height = height;
    font->FaceName = "Arial";
    return font;
}

/// Format records count the characters that use them; stored counts are not trusted.
void RecountFormats(TVectObject& record) {
    for (TMemoFormatRecord& format : record.MemoFormats) std::fill_n(format.begin(), 4, 0);
    for (int32_t index : record.MemoCharFormats) {
        if (index < 0 || size_t(index) >= record.MemoFormats.size())
            throw EReadError("Memo character names a missing format");
        uint8_t* count = record.MemoFormats[index].data();
        int32_t value;
        std::memcpy(&value, count, 4);
        ++value;
        std::memcpy(count, &value, 4);
    }
}

}  // namespace

bool IsIEVStream(TStream& stream) {
    PositionRestorer restore(stream);
    char header[4];
    if (stream.Read(header, 4) != 4) return false;
    return std::memcmp(header, "IEV", 3) == 0 && header[3] >= kOldestVersion && header[3] <= kWrittenVersion;
}

bool IsAllStream(TStream& stream) {
    PositionRestorer restore(stream);
    int32_t position;
    if (stream.Read(&position, 4) != 4) return false;
    if (position < 0 || position > stream.Size()) return false;
    if (!IsLayersStream(stream)) return false;
    stream.SetPosition(position);
    return IsIEVStream(stream);
}

// ==== Writing ====

void TImageVectorView::SaveToStreamIEV(TStream& stream) {
    PackSharedBitmaps();
    const int64_t start = stream.Position();
    stream.WriteText("IEV");
    stream.WriteValue<uint8_t>(kWrittenVersion);
    stream.WriteValue<int32_t>(0);
    stream.WriteValue<double>(measure_scale_);
    stream.WriteValue<int32_t>(int32_t(shared_bitmaps_.size()));
    {
        TImageIO io;
        for (size_t i = 0; i < shared_bitmaps_.size(); ++i) {
            // The default object's own reference is not the file's business.
            const int count = shared_bitmaps_[i].uses - (int(i) == default_object_.BitmapIndex ? 1 : 0);
            stream.WriteValue<int32_t>(count);
            if (count <= 0) continue;
            io.SetAttachedRasterBitmap(shared_bitmaps_[i].bitmap.get());
            io.SaveToStreamPNG(stream);
            if (io.AbortFlag()) throw EWriteError("The image of a vector object could not be written");
        }
    }
    {
        TZCompressionStream packed(stream, zcDefault);
        packed.WriteValue<int32_t>(int32_t(object_list_.size()));
        WriteObjects(packed, kAllObjects);
        packed.Finish();
    }
    const int64_t end = stream.Position();
    stream.SetPosition(start + 4);
    stream.WriteValue<int32_t>(int32_t(end - start));
    stream.SetPosition(end);
}

void TImageVectorView::WriteObjects(TStream& out, int handle) {
    if (handle == kAllObjects) {
        for (int h : object_list_) WriteObjects(out, h);
        return;
    }
    const TVectObject* found = GetObjectRecord(handle);
    if (!found) return;
    const TVectObject& o = *found;
    out.WriteValue<int32_t>(handle);
    WriteRect(out, o.Rect());
    WriteByte(out, o.Kind);
    WriteByte(out, o.KeepAspect);
    const TRasterVSoftShadow shadow = o.SoftShadow ? *o.SoftShadow : DefaultObjectShadow();
    WriteByte(out, shadow.Enabled);
    out.WriteValue<double>(shadow.Radius);
    out.WriteValue<int32_t>(shadow.OffsetX);
    out.WriteValue<int32_t>(shadow.OffsetY);
    out.WriteValue<int32_t>(shadow.Intensity);
    for (uint8_t c : {shadow.ShadowColor.B, shadow.ShadowColor.G, shadow.ShadowColor.R}) WriteByte(out, c);
    WriteString(out, o.Name);
    out.WriteValue<int32_t>(o.UserValue);
    out.WriteValue<int32_t>(int32_t(o.PenColor));
    WriteByte(out, o.PenStyle);
    out.WriteValue<int32_t>(o.PenWidth);
    out.WriteValue<int32_t>(int32_t(o.BrushColor));
    WriteByte(out, o.BrushStyle);
    WriteByte(out, o.Flags.Bits());
    out.WriteValue<int32_t>(o.Transparency);
    WriteByte(out, o.Highlight);
    out.WriteValue<int32_t>(int32_t(o.UserData.size()));
    out.WriteBytes(o.UserData);
    if (o.Kind == vokLineLabel) {
        out.WriteValue<int32_t>(int32_t(o.LabelBrushColor));
        WriteByte(out, o.LabelBrushStyle);
        WriteByte(out, o.LabelPosition);
        WriteByte(out, o.LabelBorder);
    }
    if (o.Kind == vokLine || o.Kind == vokLineLabel) {
        WriteByte(out, o.StartShape);
        WriteByte(out, o.EndShape);
        out.WriteValue<int32_t>(o.ShapeWidth);
        out.WriteValue<int32_t>(o.ShapeHeight);
    }
    if (o.Kind == vokArc) {
        out.WriteValue<double>(o.StartAngle);
        out.WriteValue<double>(o.EndAngle);
    }
    if (o.Kind == vokBitmap) {
        out.WriteValue<int32_t>(o.BitmapIndex);
        WriteByte(out, o.BitmapBorder);
        WriteString(out, {});
    }
    if (o.Kind == vokText || o.Kind == vokLineLabel || o.Kind == vokCustom) {
        WriteByte(out, o.TextAlign);
        WriteByte(out, o.AutoSize);
        WriteString(out, o.Text);
        WriteFontItem(out, o.Font.get());
        out.WriteValue<int32_t>(int32_t(o.CurvePoints.size()));
        if (!o.CurvePoints.empty()) {
            for (const TVectCurvePoint& p : o.CurvePoints) {
                out.WriteValue<double>(p.X);
                out.WriteValue<double>(p.Y);
            }
            out.WriteValue<int32_t>(o.CurveCharAngle);
        }
    }
    if (o.Kind == vokMemo) {
        WriteString(out, o.Text);
        WriteFontItem(out, o.Font.get());
        const bool formats = o.MemoCharFormats.size() == o.Text.size() && !o.MemoCharFormats.empty();
        WriteByte(out, formats);
        if (formats)
            for (int32_t index : o.MemoCharFormats) out.WriteValue<int32_t>(index);
        out.WriteValue<int32_t>(int32_t(o.MemoFormats.size()));
        for (const TMemoFormatRecord& format : o.MemoFormats) out.WriteBytes(format);
        WriteByte(out, o.UniformFormat);
        WriteByte(out, o.AutoSize);
        out.WriteValue<int32_t>(o.MemoLineSpacing);
        out.WriteValue<int32_t>(int32_t(o.MemoBorderColor));
        WriteByte(out, o.MemoBorderStyle);
        WriteByte(out, o.TextAlign);
        out.WriteValue<int32_t>(o.MemoLineHeight);
        WriteByte(out, o.MemoHasBitmap);
        if (o.MemoHasBitmap) {
            out.WriteValue<int32_t>(o.BitmapIndex);
            WriteByte(out, o.BitmapBorder);
        }
        for (double margin : {o.MemoMarginLeft, o.MemoMarginTop, o.MemoMarginRight, o.MemoMarginBottom})
            out.WriteValue<double>(margin);
        WriteByte(out, o.TextBackgroundStyle);
    }
    WriteByte(out, o.Editable);
    if (o.Kind == vokRuler) {
        WriteByte(out, o.RulerUnit);
        WriteByte(out, o.RulerType);
        WriteFontItem(out, o.Font.get());
    }
    if (o.Kind == vokPolyline) {
        out.WriteValue<int32_t>(int32_t(o.PolyPoints.size()));
        for (TPoint p : o.PolyPoints) WritePoint(out, p);
        WriteRect(out, o.PolyBase);
        WriteByte(out, o.PolyClosed);
    }
    if (o.Kind == vokAngle) {
        for (TPoint p : o.AnglePoints) WritePoint(out, p);
        WriteFontItem(out, o.Font.get());
    }
    if (o.Kind == vokCustom) {
        WriteByte(out, o.CustomObject ? 1 : 0);
        if (o.CustomObject) {
            WriteString(out, RegisteredObjectClassName(o.CustomObject->ClassId()));
            o.CustomObject->SaveToStream(out);
        }
    }
}

// ==== Reading ====

bool TImageVectorView::LoadFromFileIEV(const std::u16string& file_name) {
    if (file_name.empty()) return false;
    TFileStream file(Path(file_name), fmOpenRead);
    return LoadFromStreamIEV(file);
}

bool TImageVectorView::LoadFromStreamIEV(TStream& stream) {
    char header[4];
    if (stream.Read(header, 4) != 4) return false;
    const char version = header[3];
    if (std::memcmp(header, "IEV", 3) != 0 || version < kOldestVersion || version > kWrittenVersion) return false;

    // Sharing is forced while the objects rebuild the use counts, and the default object's bitmap waits aside;
    // both come back however the reading ends.
    const bool share = ShareBitmaps;
    ShareBitmaps = true;
    std::unique_ptr<TRasterBitmap> default_bitmap;
    if (const TRasterBitmap* own = GetSharedBitmap(default_object_.BitmapIndex))
        default_bitmap = std::make_unique<TRasterBitmap>(*own);
    SetObjectBitmap(kDefaultObject, nullptr);
    ScopeExit restore([&] {
        ShareBitmaps = share;
        if (default_bitmap) SetObjectBitmap(kDefaultObject, default_bitmap.get());
    });
    const bool auto_undo = ObjAutoUndo;
    ObjAutoUndo = false;
    RemoveAllObjects();
    ObjAutoUndo = auto_undo;
    shared_bitmaps_.clear();

    (void)stream.ReadValue<int32_t>();
    measure_scale_ = version == '1' ? double(stream.ReadValue<int32_t>()) : stream.ReadValue<double>();
    ReadSharedBitmaps(stream, version);
    {
        TZDecompressionStream packed(stream);
        ReadObjects(packed, version, ReadCount(packed));
    }
    Update();
    return true;
}

void TImageVectorView::ReadSharedBitmaps(TStream& stream, char version) {
    const int32_t count = ReadCount(stream);
    TImageIO io;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t uses = stream.ReadValue<int32_t>();
        shared_bitmaps_.push_back({});
        if (uses <= 0) continue;
        auto bitmap = std::make_unique<TRasterBitmap>();
        io.SetAttachedRasterBitmap(bitmap.get());
        io.SetAbortFlag(false);
        if (version <= '2')
            io.LoadFromStreamBMP(stream);
        else
            io.LoadFromStreamPNG(stream);
        if (io.AbortFlag() || bitmap->HasNoImage()) throw EReadError("Bad image in vector objects");
        if (version >= '7' && version <= '<') ReadSeparateAlpha(stream, *bitmap);
        shared_bitmaps_.back().bitmap = std::move(bitmap);
    }
}

void TImageVectorView::ReadSeparateAlpha(TStream& stream, TRasterBitmap& bitmap) {
    const int32_t size = ReadCount(stream);
    if (size > stream.Size() - stream.Position()) throw EReadError("Alpha rows beyond the end of vector objects");
    const std::string packed_rows = ReadChars(stream, size);
    TMemoryStream packed(Bytes(packed_rows.begin(), packed_rows.end()));
    TZDecompressionStream rows(packed);
    TRasterBitmap& alpha = *bitmap.GetAlphaChannel();
    for (int y = alpha.Height() - 1; y >= 0; --y) rows.ReadBuffer(alpha.RowPointer(y), alpha.RowLength());
    alpha.Full = false;
}

// Group members follow their group as objects of the list, so groups nest without recursion.
void TImageVectorView::ReadObjects(TStream& in, char version, int64_t count) {
    while (count-- > 0) {
        int32_t members = 0;
        ReadListedObject(in, version, members);
        count += members;
    }
}

int TImageVectorView::ReadObject(TStream& in, char version) {
    int32_t members = 0;
    const int handle = ReadListedObject(in, version, members);
    ReadObjects(in, version, members);
    return handle;
}

int TImageVectorView::ReadListedObject(TStream& in, char v, int32_t& group_members) {
    TVectObject o;
    if (v >= '<') (void)in.ReadValue<int32_t>();
    o.SetRect(ReadRect(in));
    const uint8_t kind = ReadByte(in);
    if (kind > vokCustom) throw EReadError("Unknown kind of vector object");
    o.Kind = TVectObjectKind(kind);
    if (v >= 'M') o.KeepAspect = ReadBool(in);
    TRasterVSoftShadow& shadow = *o.SoftShadow;
    shadow.OffsetX = shadow.OffsetY = 2;
    if (v >= '=') {
        shadow.Enabled = ReadBool(in);
        shadow.Radius = in.ReadValue<double>();
        shadow.OffsetX = in.ReadValue<int32_t>();
        shadow.OffsetY = in.ReadValue<int32_t>();
    }
    if (v >= 'O') {
        shadow.Intensity = in.ReadValue<int32_t>();
        shadow.ShadowColor.B = ReadByte(in);
        shadow.ShadowColor.G = ReadByte(in);
        shadow.ShadowColor.R = ReadByte(in);
    }
    o.Name = ReadString(in);
    o.UserValue = in.ReadValue<int32_t>();
    o.PenColor = TColor(in.ReadValue<int32_t>());
    o.PenStyle = TPenStyle(std::min<uint8_t>(ReadByte(in), psInsideFrame));
    o.PenWidth = in.ReadValue<int32_t>();
    o.BrushColor = TColor(in.ReadValue<int32_t>());
    o.BrushStyle = TBrushStyle(std::min<uint8_t>(ReadByte(in), bsPattern));
    o.Flags = TVectObjectFlags::FromBits(ReadByte(in));
    if (v >= '=') o.Transparency = in.ReadValue<int32_t>();
    if (v >= '@') o.Highlight = ReadBool(in);
    std::string user_data;
    if (v >= 'I') user_data = ReadString(in);

    if (o.Kind == vokNone) {
        const int32_t members = ReadCount(in);
        if (v >= 'J') o.Editable = ReadBool(in);
        group_members = members;
        return -4;
    }
    if (o.Kind == vokLineLabel) {
        o.LabelBrushColor = TColor(in.ReadValue<int32_t>());
        o.LabelBrushStyle = TBrushStyle(std::min<uint8_t>(ReadByte(in), bsPattern));
        o.LabelPosition = ReadByte(in);
        o.LabelBorder = v >= 'P' ? ReadByte(in) : 1;
    }
    if (o.Kind == vokLine || o.Kind == vokLineLabel) {
        o.StartShape = ReadByte(in);
        o.EndShape = ReadByte(in);
        o.ShapeWidth = in.ReadValue<int32_t>();
        o.ShapeHeight = in.ReadValue<int32_t>();
    }
    if (o.Kind == vokArc) {
        o.StartAngle = in.ReadValue<double>();
        o.EndAngle = in.ReadValue<double>();
    }
    if (o.Kind == vokBitmap) {
        o.BitmapIndex = in.ReadValue<int32_t>();
        if (v >= 'B') o.BitmapBorder = ReadBool(in);
        if (v >= 'F') (void)ReadString(in);
    }
    if (o.Kind == vokText || o.Kind == vokLineLabel || o.Kind == vokCustom) {
        if (v >= '4') o.TextAlign = ReadByte(in);
        if (v >= '9') o.AutoSize = ReadBool(in);
        o.Text = ReadString(in);
        o.HasText = true;
        o.Font = ReadFontItem(in);
        if (v >= '?') {
            const int32_t count = in.ReadValue<int32_t>();
            if (count > 0) {
                for (int32_t i = 0; i < count; ++i) {
                    const double x = in.ReadValue<double>();
                    o.CurvePoints.push_back({x, in.ReadValue<double>()});
                }
                o.CurveCharAngle = in.ReadValue<int32_t>();
            } else {
                o.CurveCharAngle = -10;
            }
        }
    }
    if (o.Kind == vokMemo) ReadMemo(in, v, o);
    if (v >= 'J') o.Editable = ReadBool(in);
    if (o.Kind == vokRuler) {
        if (v >= '5') {
            o.RulerUnit = TRasterUnits(std::min<uint8_t>(ReadByte(in), rauNANOMETERS));
            o.RulerType = ReadByte(in);
        } else {
            o.RulerUnit = rauPIXELS;
            o.RulerType = 2;
        }
        if (v >= 'A') o.Font = ReadFontItem(in);
        if (!o.Font) o.Font = SubstituteFont(default_object_.Font.get(), 12);
    }
    if (o.Kind == vokPolyline) {
        if (v >= '8') {
            const int32_t count = ReadCount(in);
            for (int32_t i = 0; i < count; ++i) o.PolyPoints.push_back(ReadPoint(in));
            o.PolyBase = ReadRect(in);
        }
        if (v >= ';') o.PolyClosed = ReadBool(in);
    }
    if (o.Kind == vokAngle) {
        if (v >= ':') {
            for (TPoint& p : o.AnglePoints) p = ReadPoint(in);
        } else {
            o.AnglePoints.fill({kUnplacedAnglePoint, kUnplacedAnglePoint});
        }
        if (v >= 'K') o.Font = ReadFontItem(in);
        if (!o.Font) o.Font = SubstituteFont(default_object_.Font.get(), 10);
    }
    if (o.Kind == vokCustom && v >= 'N' && ReadBool(in)) {
        const std::string name = ReadString(in);
        o.CustomObject = CreateRegisteredObject(name);
        if (!o.CustomObject) throw EReadError("Vector object of an unregistered class: " + name);
        o.CustomObject->Owner = this;
        o.CustomObject->Prepare();
        o.CustomObject->LoadFromStream(in);
    }
    const int handle = AddObject(o);
    records_[handle]->UserData.assign(user_data.begin(), user_data.end());
    return handle;
}

void TImageVectorView::ReadMemo(TStream& in, char v, TVectObject& o) {
    o.Text = ReadString(in);
    o.HasText = true;
    o.Font = ReadFontItem(in);
    const bool formats = v >= 'C' ? ReadBool(in) : true;
    if (formats) {
        o.MemoCharFormats.resize(o.Text.size());
        for (int32_t& index : o.MemoCharFormats) index = in.ReadValue<int32_t>();
    }
    const int32_t records = ReadCount(in);
    for (int32_t i = 0; i < records; ++i) {
        TMemoFormatRecord& format = o.MemoFormats.emplace_back();
        in.ReadBuffer(format.data(), format.size());
    }
    if (!o.MemoCharFormats.empty()) RecountFormats(o);
    o.UniformFormat = ReadBool(in);
    o.AutoSize = ReadBool(in);
    o.MemoLineSpacing = in.ReadValue<int32_t>();
    o.MemoBorderColor = TColor(in.ReadValue<int32_t>());
    o.MemoBorderStyle = TPenStyle(std::min<uint8_t>(ReadByte(in), psInsideFrame));
    o.TextAlign = ReadByte(in);
    o.MemoLineHeight = in.ReadValue<int32_t>();
    if (v >= 'I') {
        o.MemoHasBitmap = ReadBool(in);
        if (o.MemoHasBitmap) {
            o.BitmapIndex = in.ReadValue<int32_t>();
            if (v >= 'B') o.BitmapBorder = ReadBool(in);
        }
    }
    if (v >= 'H') {
        o.MemoMarginLeft = in.ReadValue<double>();
        o.MemoMarginTop = in.ReadValue<double>();
        o.MemoMarginRight = in.ReadValue<double>();
        o.MemoMarginBottom = in.ReadValue<double>();
    }
    if (v >= 'L') o.TextBackgroundStyle = TBrushStyle(std::min<uint8_t>(ReadByte(in), bsPattern));
}

void TImageVectorView::RestoreObjects(TStream& stream) {
    stream.SetPosition(0);
    LoadFromStreamIEV(stream);
}

// ==== Layers and objects ====

bool TImageVectorView::LoadFromStreamAll(TStream& stream) {
    const int32_t position = stream.ReadValue<int32_t>();
    if (!LoadLayersFromStream(stream)) return false;
    stream.SetPosition(position);
    return LoadFromStreamIEV(stream);
}

bool TImageVectorView::LoadFromFileAll(const std::u16string& file_name) {
    if (file_name.empty()) return false;
    TFileStream file(Path(file_name), fmOpenRead);
    return LoadFromStreamAll(file);
}

}  // namespace reelpost::image
