#include "movie/shape.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "movie/dashed_outline.h"
#include "movie/definition_order.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/gradient_matrix.h"
#include "movie/warned_clamp.h"
#include "platform/base/number_text.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"
#include "swf/xml/attributes.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kMaxRadialColors = 8;

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

/// A bitmap fill's matrix holds a scale below 16384.
double FitScale(double scale) {
    constexpr double kMostScale = 16383.0;
    if (scale <= kMostScale) return scale;
    Warn("An image fitted to a shape asks to be scaled by " + FloatToStr(scale) +
         ", which a movie cannot hold; it is scaled by " + FloatToStr(kMostScale));
    return kMostScale;
}

/// The element of a description that builds a gradient of the kind.
std::string_view GradientElement(uint8_t type) { return type == kRadialFill ? "RadialGradient" : "LinearGradient"; }

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

/// Puts a list back where it came from when the tag that borrowed it is done.
template <typename T>
class Lend {
public:
    Lend(T& owner, T& borrower) : owner_(owner), borrower_(borrower) { borrower_ = std::move(owner_); }
    ~Lend() { owner_ = std::move(borrower_); }
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

private:
    T& owner_;
    T& borrower_;
};

}  // namespace

TFlashShape::TFlashShape(TFlashMovie* movie) : TFlashVisualObject(movie), edges_(records_, movie) {}

void TFlashShape::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto* shape = dynamic_cast<const TFlashShape*>(&source);
    if (shape == nullptr) return;
    SetFill0Style(shape->fill0_);
    SetFill1Style(shape->fill1_);
    SetLineStyleIndex(shape->line_);
    has_alpha_ = shape->has_alpha_;
}

bool TFlashShape::NeedsAlpha() const {
    // A translucent gap colour would be written opaque by a tag without alpha.
    return has_alpha_ || (gap_color_ && gap_color_->Alpha() < 255 && IsDashed());
}

int TFlashShape::MinVersion() const { return ExtendedTag ? 8 : 2 + NeedsAlpha(); }

void TFlashShape::CalcBounds() { bounds_.SetRect(edges_.GetBounds()); }

void TFlashShape::SetBounds(int x_min, int y_min, int x_max, int y_max) {
    const int f = UnitFactor();
    bounds_.SetRect({x_min * f, y_min * f, x_max * f, y_max * f});
}

int TFlashShape::GetWidth(bool in_twips) const {
    const int width = GetXMax() - GetXMin();
    return in_twips ? width * UnitFactor() : width;
}

int TFlashShape::GetHeight(bool in_twips) const {
    const int height = GetYMax() - GetYMin();
    return in_twips ? height * UnitFactor() : height;
}

TSWFFillStyle& TFlashShape::AddFillStyle(std::unique_ptr<TSWFFillStyle> style) {
    auto& fills = styles_.FillStyles;
    fills.emplace_back(std::move(style));
    SetFill1Style(static_cast<uint16_t>(fills.size()));
    return *fills.back();
}

TSWFFillStyle& TFlashShape::AddFillStyle(TSWFFillStyle& present) {
    auto& fills = styles_.FillStyles;
    const auto it = std::ranges::find_if(fills, [&](const auto& fill) { return fill.get() == &present; });
    if (it == fills.end()) throw EListError("The fill style is not one of the shape's");
    SetFill1Style(static_cast<uint16_t>(it - fills.begin() + 1));
    return present;
}

TSWFLineStyle& TFlashShape::AddLineStyle(std::unique_ptr<TSWFLineStyle> style) {
    auto& lines = styles_.LineStyles;
    lines.emplace_back(style ? std::move(style) : std::make_unique<TSWFLineStyle>());
    SetLineStyleIndex(static_cast<uint16_t>(lines.size()));
    return *lines.back();
}

TSWFStyleChangeRecord* TFlashShape::LastStyleChange() {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (auto* change = std::get_if<TSWFStyleChangeRecord>(&*it)) return change;
    return nullptr;
}

TSWFStyleChangeRecord* TFlashShape::StyleTarget() {
    if (StylesOnLastRecord) return LastStyleChange();
    return records_.empty() ? nullptr : std::get_if<TSWFStyleChangeRecord>(&records_.front());
}

void TFlashShape::SetFill0Style(uint16_t index) {
    TSWFStyleChangeRecord* target = StyleTarget();
    fill0_ = target ? index : 0;
    if (target) target->SetFillStyle0(index);
}

void TFlashShape::SetFill1Style(uint16_t index) {
    TSWFStyleChangeRecord* target = StyleTarget();
    fill1_ = target ? index : 0;
    if (target) target->SetFillStyle1(index);
}

void TFlashShape::SetLineStyleIndex(uint16_t index) {
    TSWFStyleChangeRecord* target = StyleTarget();
    line_ = target ? index : 0;
    if (target) target->SetLineStyle(index);
}

void TFlashShape::NoteColor(uint32_t rgba) { has_alpha_ |= rgba < 0xFF000000; }

TSWFColorFill& TFlashShape::AddSolidFill(uint32_t rgba) {
    NoteColor(rgba);
    auto fill = std::make_unique<TSWFColorFill>();
    fill->Color.SetRGBA(rgba);
    return static_cast<TSWFColorFill&>(AddFillStyle(std::move(fill)));
}

TSWFLineStyle& TFlashShape::SetLineStyle(uint16_t width, uint32_t rgba) {
    NoteColor(rgba);
    TSWFLineStyle& style = AddLineStyle();
    style.Width = static_cast<uint16_t>(
        WarnedClamp(int64_t{width} * UnitFactor(), 0, UINT16_MAX, "LineStyle", "twips of line width"));
    style.Color.SetRGBA(rgba);
    return style;
}

std::unique_ptr<TSWFGradientFill> TFlashShape::MakeGradient(uint8_t type, std::span<const uint32_t> colors) {
    auto fill = std::make_unique<TSWFGradientFill>(type);
    const int count =
        static_cast<int>(WarnedClamp(int64_t(colors.size()), 0, Gradient::kMaxStops, GradientElement(type), "colours"));
    for (int i = 1; i <= count; ++i) {
        NoteColor(colors[i - 1]);
        fill->GetColor(i).SetRGBA(colors[i - 1]);
        fill->SetRatio(i, EvenRatio(i, count));
    }
    return fill;
}

TSWFGradientFill& TFlashShape::AddLinearGradientColors(std::span<const uint32_t> colors, float angle) {
    std::unique_ptr<TSWFGradientFill> fill = MakeGradient(kLinearFill, colors);
    fill->Matrix = LinearGradientMatrix(bounds_.GetRect(), angle);
    return static_cast<TSWFGradientFill&>(AddFillStyle(std::move(fill)));
}

TSWFGradientFill& TFlashShape::AddLinearGradient(uint32_t from, uint32_t to, float angle) {
    const std::array colors{from, to};
    return AddLinearGradientColors(colors, angle);
}

TSWFGradientFill& TFlashShape::AddRadialGradientColors(std::span<const uint32_t> colors, uint8_t center_x,
                                                       uint8_t center_y) {
    std::unique_ptr<TSWFGradientFill> fill =
        MakeGradient(kRadialFill, colors.first(size_t(WarnedClamp(int64_t(colors.size()), 0, kMaxRadialColors,
                                                                  GradientElement(kRadialFill), "colours"))));
    fill->Matrix = RadialGradientMatrix(bounds_.GetRect(), center_x, center_y);
    return static_cast<TSWFGradientFill&>(AddFillStyle(std::move(fill)));
}

TSWFGradientFill& TFlashShape::AddRadialGradient(uint32_t from, uint32_t to, uint8_t center_x, uint8_t center_y) {
    const std::array colors{from, to};
    return AddRadialGradientColors(colors, center_x, center_y);
}

TSWFImageFill& TFlashShape::AddImageFill(TFlashImage& image, uint8_t mode, float scale_x, float scale_y) {
    auto fill = std::make_unique<TSWFImageFill>();
    fill->ImageId = image.GetCharacterId();
    // Players before version 8 draw a bitmap fill shifted and a little small.
    const bool corrected = Movie() != nullptr && Movie()->BitmapFillCorrection();
    const int shift = corrected ? 5 : 0;
    const double growth = corrected ? 0.003662109375 : 0;
    const TRect& b = bounds_.GetRect();
    fill->Matrix.SetTranslate(b.Left - shift, b.Top - shift);
    switch (mode) {
        case 0:
        case 2:
            fill->FillType = mode == 0 ? kClipBitmapFill : kTileBitmapFill;
            fill->Matrix.SetScale(scale_x * 20, scale_y * 20);
            break;
        case 1:
            if (image.Width() == 0 || image.Height() == 0)
                throw EInvalidOperation("An image without pixels cannot be fitted to a shape");
            fill->FillType = kClipBitmapFill;
            fill->Matrix.SetScale(static_cast<float>(FitScale(double(GetWidth(true)) / image.Width() + growth)),
                                  static_cast<float>(FitScale(double(GetHeight(true)) / image.Height() + growth)));
            break;
        default: break;
    }
    auto& added = static_cast<TSWFImageFill&>(AddFillStyle(std::move(fill)));
    if (Movie() != nullptr) MoveDefinitionAhead(Movie()->ObjectList(), image, *this);
    return added;
}

TFlashLineStyle& TFlashShape::DashPattern() { return dash_pattern_ ? *dash_pattern_ : dash_pattern_.emplace(); }

TSWFRGBA& TFlashShape::GapColor() { return gap_color_ ? *gap_color_ : gap_color_.emplace(true); }

std::unique_ptr<TSWFDefineShape> TFlashShape::MakeTag() {
    std::unique_ptr<TSWFDefineShape> tag;
    if (ExtendedTag) {
        auto extended = std::make_unique<TSWFDefineShape4>();
        extended->EdgeBounds = bounds_;
        tag = std::move(extended);
    } else {
        tag = std::make_unique<TSWFDefineShape>(NeedsAlpha() ? tagDefineShape3 : tagDefineShape2);
    }
    tag->ShapeId = GetCharacterId();
    int widest = 0;
    for (const auto& line : styles_.LineStyles) widest = std::max<int>(widest, line->Width);
    const TRect& b = bounds_.GetRect();
    const int grow = widest / 2;
    tag->ShapeBounds.SetRect({b.Left - grow, b.Top - grow, b.Right + grow, b.Bottom + grow});
    return tag;
}

void TFlashShape::WriteToStream(TBitsEngine& engine) {
    std::unique_ptr<TSWFDefineShape> tag = MakeTag();
    const bool dashed = dash_pattern_ && dash_pattern_->IsDrawn() && !styles_.LineStyles.empty();
    Lend<ShapeStyles> styles(styles_, *tag);
    if (dashed) {
        WriteDashed(*tag);
    } else {
        Lend<ShapeRecords> records(records_, tag->Edges);
        if (ExtendedTag) tag->ConformLines(true);
        tag->WriteToStream(engine);
        return;
    }
    if (ExtendedTag) tag->ConformLines(true);
    tag->WriteToStream(engine);
    // The gap style belongs to this writing only.
    if (gap_color_) tag->LineStyles.pop_back();
}

void TFlashShape::WriteDashed(TSWFDefineShape& tag) {
    std::optional<uint16_t> gap_style;
    if (gap_color_) {
        // The gaps end as the dashes do.
        std::unique_ptr<TSWFLineStyle> gap = tag.LineStyles.front()->Clone();
        gap->Color.Assign(*gap_color_);
        tag.LineStyles.emplace_back(std::move(gap));
        gap_style = static_cast<uint16_t>(tag.LineStyles.size());
    }
    // The fill is drawn by the edges as they are, without their outline.
    const TPoint pen = edges_.Pen();
    const TSWFStyleChangeRecord* last_move = nullptr;
    for (const TSWFShapeRecord& record : records_)
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo)
            last_move = change;
    const TPoint subpath_start = last_move ? *last_move->MoveTo : TPoint{};
    if (!records_.empty() && !tag.FillStyles.empty() && pen == subpath_start) {
        for (const TSWFShapeRecord& record : records_) {
            if (std::holds_alternative<TSWFEndShapeRecord>(record)) continue;
            TSWFShapeRecord& copy = tag.Edges.emplace_back(record);
            if (auto* change = std::get_if<TSWFStyleChangeRecord>(&copy); change && change->LineStyle.value_or(0) != 0)
                change->SetLineStyle(0);
        }
    }
    auto dashes = std::make_shared<DashedOutline>(records_, DashSettings{*dash_pattern_, gap_style, SeenArea});
    tag.MoreEdges = [dashes](ShapeRecords& part) { return dashes->Next(part); };
}

void TFlashShape::ReadGradientStops(const XmlNode& node, TSWFGradientFill& fill) {
    const int count =
        static_cast<int>(WarnedClamp(int64_t(node.Children().size()), 0, Gradient::kMaxStops, node.Name(), "stops"));
    if (count == 0) return;
    fill.Stops.clear();
    int j = 0;
    for (const XmlNode& stop : node.Children()) {
        if (j == count) break;
        ++j;
        const uint32_t color = ReadRGBAAttribute(stop, "Color");
        NoteColor(color);
        fill.GetColor(j).SetRGBA(color);
        fill.SetRatio(j, stop.GetIntOf<uint8_t>("Ratio", EvenRatio(j, count)));
    }
}

void TFlashShape::ReadLineStyle(const XmlNode& node) {
    SetLineStyle(node.GetIntOf<uint16_t>("Width", 0), ReadRGBAAttribute(node, "Color"));
    if (node.Has("BgColor")) {
        const uint32_t gap = ReadRGBAAttribute(node, "BgColor");
        NoteColor(gap);
        GapColor().SetRGBA(gap);
    }
    if (!node.Has("Ext")) return;
    std::vector<uint8_t> lengths;
    std::string_view text = node.GetString("Ext");
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string item(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const auto first = item.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        int length = 0;
        const auto [end, error] = std::from_chars(item.data() + first, item.data() + item.size(), length);
        if (error != std::errc{} || item.find_first_not_of(' ', end - item.data()) != std::string::npos)
            throw EConvertError("\"" + item + "\" is not a dash length");
        lengths.push_back(static_cast<uint8_t>(WarnedClamp(length, 0, UINT8_MAX, "LineStyle", "pixels of dash")));
    }
    // Dashes of no length would leave nothing of the line.
    if (std::ranges::none_of(lengths, [](uint8_t length) { return length > 0; })) {
        Warn("The \"LineStyle\" element asks for dashes \"" + std::string(node.GetString("Ext")) +
             "\", which draw nothing; it is built as a whole line");
        return;
    }
    TFlashLineStyle& pattern = DashPattern();
    pattern.SetCount(0);
    for (const uint8_t length : lengths) {
        pattern.SetCount(pattern.GetCount() + 1);
        pattern.SetItem(pattern.GetCount() - 1, length);
    }
}

void TFlashShape::ReadImageFill(const XmlNode& node) {
    if (Movie() == nullptr) throw EInvalidOperation("An image fill needs a movie that holds the image");
    uint8_t mode = 1;
    if (node.Has("Type")) {
        constexpr std::string_view kModes[] = {"Clip", "Fit", "Tile"};
        const std::string& type = node.GetString("Type");
        const auto found = std::ranges::find_if(kModes, [&](std::string_view name) { return SameText(name, type); });
        if (found == std::end(kModes)) throw EConvertError("\"" + type + "\" is not a way of filling with an image");
        mode = static_cast<uint8_t>(found - std::begin(kModes));
    }
    TFlashImage* image = nullptr;
    if (node.Has("File")) {
        image = &Movie()->AddImage(node.GetString("File"));
    } else {
        const uint16_t id = node.Has("IDStr")
                                ? static_cast<uint16_t>(std::max(Movie()->FindNamedId(node.GetString("IDStr")), 0))
                                : node.GetIntOf<uint16_t>("ID", 0);
        image = Movie()->Images().GetImage(id);
        if (image == nullptr) throw EInvalidOperation("The movie has no image " + std::to_string(id) + " to fill with");
    }
    AddImageFill(*image, mode, static_cast<float>(node.GetFloat("ScaleX", 1.0)),
                 static_cast<float>(node.GetFloat("ScaleY", 1.0)));
}

void TFlashShape::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashVisualObject::ReadFromXML(node, settings);
    const bool given_bounds = node.Has("XMax");
    // Given bounds are twips, whatever the movie's unit.
    if (given_bounds) bounds_.SetRect(ReadRectAttributes(node, "", settings.XMLCoordScale));
    // Fills are placed over the shape's bounds, so the edges come first wherever the fills stand.
    for (const XmlNode& child : node.Children()) {
        if (!Named(child, "Edges")) continue;
        edges_.ReadFromXML(child, settings);
        if (!given_bounds) CalcBounds();
    }
    for (const XmlNode& child : node.Children()) {
        if (Named(child, "FillStyles")) {
            XmlMap xml = XmlMap::From(child, settings);
            styles_.MapFills(xml, true);
        } else if (Named(child, "LineStyles")) {
            XmlMap xml = XmlMap::From(child, settings);
            styles_.MapLines(xml, true);
        } else if (Named(child, "RadialGradient")) {
            TSWFGradientFill& fill = AddRadialGradient(kOpaqueBlack, kOpaqueWhite, 50, 50);
            if (child.Has("XCenter"))
                CenterRadialGradient(fill.Matrix, bounds_.GetRect(), child.GetFloat("XCenter"),
                                     child.GetFloat("YCenter", 0));
            ReadGradientStops(child, fill);
        } else if (Named(child, "LinearGradient")) {
            ReadGradientStops(
                child, AddLinearGradient(kOpaqueBlack, kOpaqueWhite, static_cast<float>(child.GetFloat("Angle", 0))));
        } else if (Named(child, "SolidColor")) {
            AddSolidFill(ReadRGBAAttribute(child, "Color"));
        } else if (Named(child, "ImageFill")) {
            ReadImageFill(child);
        } else if (Named(child, "LineStyle")) {
            ReadLineStyle(child);
        }
    }
    if (node.Has("Color")) AddSolidFill(ReadRGBAAttribute(node, "Color"));
    if (node.Has("Depth")) {
        if (Movie() == nullptr) throw EInvalidOperation("A shape needs a movie to be placed in");
        Movie()->PlaceObject(*this, node.GetIntOf<uint16_t>("Depth"));
    }
}

}  // namespace reelpost::movie
