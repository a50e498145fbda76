#include "movie/morph_shape.h"

#include "movie/flash_movie.h"
#include "movie/gradient_matrix.h"
#include "movie/morph_edges.h"
#include "movie/warned_clamp.h"
#include "platform/base/text.h"
#include "swf/xml/attributes.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kMaxMorphStops = 8;
// The player's morph blends up to the edge of the outline, so the bounds keep half a pixel more.
constexpr int kBoundsMargin = 10;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

TRect Grown(const TRect& rect, int by) { return {rect.Left - by, rect.Top - by, rect.Right + by, rect.Bottom + by}; }

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

const XmlNode* ChildNamed(const XmlNode& node, std::string_view name) {
    for (const XmlNode& child : node.Children())
        if (Named(child, name)) return &child;
    return nullptr;
}

}  // namespace

TFlashMorphShape::TFlashMorphShape(TFlashMovie* movie)
    : TFlashVisualObject(movie), start_edges_(tag_.StartEdges, movie), end_edges_(tag_.EndEdges, movie) {}

void TFlashMorphShape::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto* morph = dynamic_cast<const TFlashMorphShape*>(&source);
    if (morph == nullptr) return;
    SetFillStyle(morph->fill_);
    SetLineStyleIndex(morph->line_);
    tag_.Assign(morph->tag_);
    ExtendedTag = morph->ExtendedTag;
}

void TFlashMorphShape::ChangeOwner() {
    start_edges_.SetMovie(Movie());
    end_edges_.SetMovie(Movie());
}

void TFlashMorphShape::SetCharacterId(uint16_t id) {
    TFlashVisualObject::SetCharacterId(id);
    tag_.CharacterId = id;
}

void TFlashMorphShape::WriteToStream(TBitsEngine& engine) {
    MatchMorphEdges(tag_.StartEdges, tag_.EndEdges);
    if (!ExtendedTag) return tag_.WriteToStream(engine);
    TSWFDefineMorphShape2 extended;
    extended.Assign(tag_);
    extended.WriteToStream(engine);
}

void TFlashMorphShape::SetStartBounds(int x_min, int y_min, int x_max, int y_max) {
    const int f = UnitFactor();
    tag_.StartBounds.SetRect(Grown({x_min * f, y_min * f, x_max * f, y_max * f}, kBoundsMargin));
}

void TFlashMorphShape::SetEndBounds(int x_min, int y_min, int x_max, int y_max) {
    const int f = UnitFactor();
    tag_.EndBounds.SetRect(Grown({x_min * f, y_min * f, x_max * f, y_max * f}, kBoundsMargin));
}

TSWFStyleChangeRecord* TFlashMorphShape::LastStartStyleChange() {
    for (auto it = tag_.StartEdges.rbegin(); it != tag_.StartEdges.rend(); ++it)
        if (auto* change = std::get_if<TSWFStyleChangeRecord>(&*it)) return change;
    return nullptr;
}

TSWFStyleChangeRecord* TFlashMorphShape::StyleTarget() {
    if (tag_.FillStyles.size() != 1) return LastStartStyleChange();
    return tag_.StartEdges.empty() ? nullptr : std::get_if<TSWFStyleChangeRecord>(&tag_.StartEdges.front());
}

void TFlashMorphShape::SetFillStyle(uint16_t index) {
    TSWFStyleChangeRecord* target = StyleTarget();
    fill_ = target ? index : 0;
    if (target) target->SetFillStyle0(index);
}

void TFlashMorphShape::SetLineStyleIndex(uint16_t index) {
    TSWFStyleChangeRecord* target = StyleTarget();
    line_ = target ? index : 0;
    if (target) target->SetLineStyle(index);
}

TSWFMorphFillStyle& TFlashMorphShape::AddFillStyle(std::unique_ptr<TSWFMorphFillStyle> style) {
    tag_.FillStyles.emplace_back(std::move(style));
    SetFillStyle(static_cast<uint16_t>(tag_.FillStyles.size()));
    return *tag_.FillStyles.back();
}

TSWFMorphLineStyle& TFlashMorphShape::AddLineStyle(std::unique_ptr<TSWFMorphLineStyle> style) {
    tag_.LineStyles.emplace_back(style ? std::move(style) : std::make_unique<TSWFMorphLineStyle>());
    SetLineStyleIndex(static_cast<uint16_t>(tag_.LineStyles.size()));
    return *tag_.LineStyles.back();
}

TSWFMorphColorFill& TFlashMorphShape::AddSolidFill(uint32_t start, uint32_t end) {
    auto fill = std::make_unique<TSWFMorphColorFill>();
    fill->StartColor.SetRGBA(start);
    fill->EndColor.SetRGBA(end);
    return static_cast<TSWFMorphColorFill&>(AddFillStyle(std::move(fill)));
}

TSWFMorphLineStyle& TFlashMorphShape::SetLineStyle(uint16_t start_width, uint16_t end_width, uint32_t start,
                                                   uint32_t end) {
    TSWFMorphLineStyle& style = AddLineStyle();
    const auto twips = [this](uint16_t width) {
        return static_cast<uint16_t>(
            WarnedClamp(int64_t{width} * UnitFactor(), 0, UINT16_MAX, "LineStyle", "twips of line width"));
    };
    style.StartWidth = twips(start_width);
    style.EndWidth = twips(end_width);
    style.StartColor.SetRGBA(start);
    style.EndColor.SetRGBA(end);
    return style;
}

std::unique_ptr<TSWFMorphGradientFill> TFlashMorphShape::MakeGradient(uint8_t type,
                                                                      std::span<const uint32_t> start_colors,
                                                                      std::span<const uint32_t> end_colors) {
    auto fill = std::make_unique<TSWFMorphGradientFill>(type);
    const int count =
        static_cast<int>(WarnedClamp(int64_t(start_colors.size()), 0, kMaxMorphStops,
                                     type == kRadialFill ? "RadialGradient" : "LinearGradient", "colours"));
    for (int i = 1; i <= count; ++i) {
        // An end without as many colours keeps the start's colour there.
        const uint32_t end = i <= static_cast<int>(end_colors.size()) ? end_colors[i - 1] : start_colors[i - 1];
        fill->GetStartColor(i).SetRGBA(start_colors[i - 1]);
        fill->GetEndColor(i).SetRGBA(end);
        fill->SetStartRatio(i, EvenRatio(i, count));
        fill->SetEndRatio(i, EvenRatio(i, count));
    }
    return fill;
}

TSWFMorphGradientFill& TFlashMorphShape::AddLinearGradientColors(std::span<const uint32_t> start_colors,
                                                                 std::span<const uint32_t> end_colors,
                                                                 float start_angle, float end_angle) {
    auto fill = MakeGradient(kLinearFill, start_colors, end_colors);
    fill->StartMatrix = LinearGradientMatrix(tag_.StartBounds.GetRect(), start_angle);
    fill->EndMatrix = LinearGradientMatrix(tag_.EndBounds.GetRect(), end_angle);
    return static_cast<TSWFMorphGradientFill&>(AddFillStyle(std::move(fill)));
}

TSWFMorphGradientFill& TFlashMorphShape::AddLinearGradient(uint32_t start1, uint32_t start2, uint32_t end1,
                                                           uint32_t end2, float start_angle, float end_angle) {
    const std::array starts{start1, start2}, ends{end1, end2};
    return AddLinearGradientColors(starts, ends, start_angle, end_angle);
}

TSWFMorphGradientFill& TFlashMorphShape::AddRadialGradientColors(std::span<const uint32_t> start_colors,
                                                                 std::span<const uint32_t> end_colors, uint8_t start_x,
                                                                 uint8_t start_y, uint8_t end_x, uint8_t end_y) {
    auto fill = MakeGradient(kRadialFill, start_colors, end_colors);
    fill->StartMatrix = RadialGradientMatrix(tag_.StartBounds.GetRect(), start_x, start_y);
    fill->EndMatrix = RadialGradientMatrix(tag_.EndBounds.GetRect(), end_x, end_y);
    return static_cast<TSWFMorphGradientFill&>(AddFillStyle(std::move(fill)));
}

TSWFMorphGradientFill& TFlashMorphShape::AddRadialGradient(uint32_t start1, uint32_t start2, uint32_t end1,
                                                           uint32_t end2, uint8_t start_x, uint8_t start_y,
                                                           uint8_t end_x, uint8_t end_y) {
    const std::array starts{start1, start2}, ends{end1, end2};
    return AddRadialGradientColors(starts, ends, start_x, start_y, end_x, end_y);
}

void TFlashMorphShape::ReadShape(const XmlNode& node, TXMLReadWriteSettings& settings, bool at_start) {
    TFlashEdges& edges = at_start ? start_edges_ : end_edges_;
    TSWFRect& bounds = at_start ? tag_.StartBounds : tag_.EndBounds;
    edges.ReadFromXML(node, settings);
    if (node.Has("XMax")) {
        const TRect rect = ReadRectAttributes(node, "", settings.XMLCoordScale);
        at_start ? SetStartBounds(rect.Left, rect.Top, rect.Right, rect.Bottom)
                 : SetEndBounds(rect.Left, rect.Top, rect.Right, rect.Bottom);
    } else {
        bounds.SetRect(Grown(edges.GetBounds(), kBoundsMargin));
    }
}

void TFlashMorphShape::ReadGradientStops(const XmlNode& node, TSWFMorphGradientFill& fill, bool radial) {
    for (const bool at_start : {true, false}) {
        const XmlNode* side = ChildNamed(node, at_start ? "StartShape" : "EndShape");
        if (side == nullptr)
            throw EInvalidOperation("A morph gradient needs a \"StartShape\" and an \"EndShape\" element");
        const TRect& box = (at_start ? tag_.StartBounds : tag_.EndBounds).GetRect();
        if (radial && side->Has("XCenter"))
            CenterRadialGradient(at_start ? fill.StartMatrix : fill.EndMatrix, box, side->GetFloat("XCenter"),
                                 side->GetFloat("YCenter", 0));
        const int count =
            static_cast<int>(WarnedClamp(int64_t(side->Children().size()), 0, kMaxMorphStops, node.Name(), "stops"));
        if (count == 0) continue;
        (at_start ? fill.Start : fill.End).Stops.resize(count);
        int k = 0;
        for (const XmlNode& stop : side->Children()) {
            if (k == count) break;
            ++k;
            const auto ratio = stop.GetIntOf<uint8_t>("Ratio", EvenRatio(k, count));
            const uint32_t color = ReadRGBAAttribute(stop, "Color");
            auto [start, end] = fill.GetGradientRecord(k);
            GradientStop& target = at_start ? start : end;
            target.Ratio = ratio;
            target.Color.SetRGBA(color);
        }
    }
}

void TFlashMorphShape::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashVisualObject::ReadFromXML(node, settings);
    // Fills are placed over the bounds of the two outlines, so those come first wherever the fills stand.
    bool has_start = false, has_end = false;
    for (const XmlNode& child : node.Children()) {
        if (Named(child, "StartShape")) ReadShape(child, settings, true), has_start = true;
        if (Named(child, "EndShape")) ReadShape(child, settings, false), has_end = true;
    }
    // An outline that does not pair up is told of here, at its element.
    if (has_start && has_end) MatchMorphEdges(tag_.StartEdges, tag_.EndEdges);
    for (const XmlNode& child : node.Children()) {
        if (Named(child, "FillStyles")) {
            XmlMap xml = XmlMap::From(child, settings);
            tag_.MapFills(xml, true);
        } else if (Named(child, "LineStyles")) {
            XmlMap xml = XmlMap::From(child, settings);
            tag_.MapLines(xml, true);
        } else if (Named(child, "RadialGradient")) {
            ReadGradientStops(
                child, AddRadialGradient(kOpaqueBlack, kOpaqueWhite, kOpaqueWhite, kOpaqueBlack, 50, 50, 50, 50), true);
        } else if (Named(child, "LinearGradient")) {
            const XmlNode* start = ChildNamed(child, "StartShape");
            const XmlNode* end = ChildNamed(child, "EndShape");
            const auto angle = [](const XmlNode* side) {
                return side ? static_cast<float>(side->GetFloat("Angle", 0)) : 0.0f;
            };
            ReadGradientStops(
                child,
                AddLinearGradient(kOpaqueBlack, kOpaqueWhite, kOpaqueWhite, kOpaqueBlack, angle(start), angle(end)),
                false);
        } else if (Named(child, "SolidColor")) {
            AddSolidFill(ReadRGBAAttribute(child, "StartColor"), ReadRGBAAttribute(child, "EndColor"));
        } else if (Named(child, "ImageFill")) {
            throw EInvalidOperation("A morph shape cannot be filled with an image yet");
        } else if (Named(child, "LineStyle")) {
            SetLineStyle(child.GetIntOf<uint16_t>("StartWidth", 0), child.GetIntOf<uint16_t>("EndWidth", 0),
                         ReadRGBAAttribute(child, "StartColor"), ReadRGBAAttribute(child, "EndColor"));
        }
    }
    if (node.Has("Depth")) {
        if (Movie() == nullptr) throw EInvalidOperation("A morph shape needs a movie to be placed in");
        Movie()->PlaceObject(*this, node.GetIntOf<uint16_t>("Depth"));
    }
}

}  // namespace reelpost::movie
