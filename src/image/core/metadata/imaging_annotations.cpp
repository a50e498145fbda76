#include "image/core/metadata/imaging_annotations.h"

#include <algorithm>

#include "image/core/dib/packed_dib.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/rounding.h"

namespace reelpost::image {
namespace {

enum BlockType : uint32_t { kDefaultsBlock = 2, kAttributesBlock = 5, kMarkBlock = 6 };

/// The other format, 0, has four more bytes after the size of each named block.
constexpr uint32_t kCompactFormat = 1;
constexpr size_t kNameSize = 8;

constexpr std::string_view kGroupName = "OiGroup";
constexpr std::string_view kIndexName = "OiIndex";
constexpr std::string_view kGeometryName = "OiAnoDat";
constexpr std::string_view kImageName = "OiDIB";
constexpr std::string_view kTextName = "OiAnText";

/// Scales count thousandths.
constexpr int kUnitScale = 1000;
/// Divided by a resolution, it gives the scale from that device's pixels to points.
constexpr double kPointScale = 72.0 * kUnitScale;
constexpr int kImageDpi = 200;

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

std::vector<TPoint> ReadPoints(ByteReader in) {
    in.Skip(sizeof(int32_t));  // The room that the writer had for points.
    const auto count = in.Read<uint32_t>();
    in.Require(count, 2 * sizeof(int32_t));
    std::vector<TPoint> points(count);
    for (TPoint& point : points) point = {in.Read<int32_t>(), in.Read<int32_t>()};
    return points;
}

void ReadText(ByteReader in, TRasterImagingObject& mark) {
    in.Skip(2 * sizeof(int32_t));  // The orientation and a reserved word.
    const auto creation_scale = in.Read<int32_t>();
    in.Skip(sizeof(int32_t));  // The length; the text's zero byte decides.
    mark.Text = UpToZero(AsText(in.ReadRest()));
    if (creation_scale != 0) {
        mark.SetFontHeight(Round(kPointScale / creation_scale * mark.FontHeight() / ScreenPixelsPerInchY));
    }
}

/// Collects a mark's blocks until the next mark begins. Of two blocks with one name, the later counts.
class TagParser {
public:
    TagParser(ByteSpan data, std::vector<TRasterImagingObject>& marks) : in_(data), marks_(marks) {}

    bool Parse() {
        Attempt([&] {
            in_.Skip(sizeof(uint32_t));
            format_ = in_.Read<uint32_t>();
            while (!in_.AtEnd()) ReadBlock();
        });
        AddMark();
        return intact_;
    }

private:
    struct PendingMark {
        TRasterImagingObject mark;
        std::optional<ByteSpan> geometry, image, text;
    };

    void ReadBlock() {
        const auto type = in_.Read<uint32_t>();
        in_.Skip(sizeof(uint32_t));  // A size that each type fixes.
        if (type == kAttributesBlock) {
            AddMark();
            std::ranges::copy(in_.ReadBytes(TRasterImagingObject::kAttributesSize), pending_.mark.Attributes.begin());
        } else if (type == kMarkBlock || type == kDefaultsBlock) {
            const std::string_view name = UpToZero(in_.ReadText(kNameSize));
            const auto size = in_.Read<uint32_t>();
            if (format_ == 0) in_.Skip(sizeof(uint32_t));
            const ByteSpan data = in_.ReadBytes(size);
            if (type == kMarkBlock) Keep(name, data);
        }
    }

    void Keep(std::string_view name, ByteSpan data) {
        if (name == kGeometryName) pending_.geometry = data;
        if (name == kImageName) pending_.image = data;
        if (name == kTextName) pending_.text = data;
    }

    void AddMark() {
        PendingMark pending = std::exchange(pending_, {});
        TRasterImagingObject& mark = pending.mark;
        if (mark.Type() <= 0) return;
        Attempt([&] {
            if (mark.IsLine() && pending.geometry) mark.Points = ReadPoints(ByteReader(*pending.geometry));
            if (mark.IsText() && pending.text) ReadText(ByteReader(*pending.text), mark);
            if (mark.Type() == imEmbeddedImage && pending.image) {
                TRasterBitmap image;
                DIBToRasterBitmap(*pending.image, image);
                mark.Image = std::move(image);
            }
        });
        marks_.push_back(std::move(mark));
    }

    template <typename Step>
    void Attempt(Step step) {
        try {
            step();
        } catch (const Exception&) {
            intact_ = false;
        }
    }

    ByteReader in_;
    std::vector<TRasterImagingObject>& marks_;
    uint32_t format_ = kCompactFormat;
    PendingMark pending_;
    bool intact_ = true;
};

ByteWriter Words(std::initializer_list<int64_t> words) {
    ByteWriter out;
    for (const int64_t word : words) out.Write<int32_t>(word);
    return out;
}

void WriteNamedBlock(ByteWriter& out, BlockType type, std::string_view name, ByteSpan data) {
    out.Write<uint32_t>(type);
    out.Write<uint32_t>(kNameSize + sizeof(uint32_t));
    out.WriteText(name);
    out.WriteZeros(kNameSize - name.size());
    out.Write<uint32_t>(data.size());
    out.WriteBytes(data);
}

void WriteGroupAndIndex(ByteWriter& out, BlockType type, size_t index) {
    WriteNamedBlock(out, type, kGroupName, AsBytes(std::string("0") + '\0'));
    WriteNamedBlock(out, type, kIndexName, AsBytes(std::to_string(index) + '\0'));
}

void WriteImage(ByteWriter& out, const TRasterImagingObject& mark) {
    constexpr int kUpright = 1;
    constexpr size_t kReservedSize = 32;
    const int dpi_x = ScreenPixelsPerInchX, dpi_y = ScreenPixelsPerInchY;
    ByteWriter geometry = Words({kUpright, kUnitScale, dpi_x, dpi_y, dpi_x, dpi_y});
    geometry.WriteZeros(kReservedSize);
    WriteNamedBlock(out, kMarkBlock, kGeometryName, geometry.Data());
    if (mark.Image && !mark.Image->HasNoImage()) {
        WriteNamedBlock(out, kMarkBlock, kImageName, CopyBitmaptoDIBEx(*mark.Image, {}, kImageDpi, kImageDpi));
    }
}

void WritePoints(ByteWriter& out, std::span<const TPoint> points) {
    ByteWriter geometry = Words({std::ssize(points), std::ssize(points)});
    for (const TPoint point : points) {
        geometry.Write<int32_t>(point.X);
        geometry.Write<int32_t>(point.Y);
    }
    WriteNamedBlock(out, kMarkBlock, kGeometryName, geometry.Data());
}

void WriteText(ByteWriter& out, std::string_view text) {
    ByteWriter data =
        Words({/*orientation=*/0, kUnitScale, Trunc(kPointScale / ScreenPixelsPerInchY), std::ssize(text)});
    data.WriteText(text);
    data.Write<uint8_t>(0);
    WriteNamedBlock(out, kMarkBlock, kTextName, data.Data());
}

void WriteMark(ByteWriter& out, const TRasterImagingObject& mark, size_t index) {
    out.Write<uint32_t>(kAttributesBlock);
    out.Write<uint32_t>(mark.Attributes.size());
    out.WriteBytes(mark.Attributes);
    if (mark.Type() == imEmbeddedImage) WriteImage(out, mark);
    if (mark.IsLine()) WritePoints(out, mark.Points);
    if (mark.IsText()) WriteText(out, UpToZero(mark.Text));
    WriteGroupAndIndex(out, kMarkBlock, index);
}

}  // namespace

bool TRasterImagingAnnot::ReadFromTagData(ByteSpan data) {
    if (data.empty()) return true;
    const bool intact = TagParser(data, Objects).Parse();
    Changed = false;
    return intact;
}

Bytes TRasterImagingAnnot::WriteToTagData() const {
    if (Objects.empty()) return {};
    ByteWriter out = Words({0, kCompactFormat});
    WriteGroupAndIndex(out, kDefaultsBlock, 1);
    for (size_t i = 0; i < Objects.size(); ++i) WriteMark(out, Objects[i], i);
    return out.Take();
}

}  // namespace reelpost::image
