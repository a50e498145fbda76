#include "movie/canvas/flash_canvas.h"

#include <cmath>
#include <numbers>

#include "movie/canvas/record_fields.h"
#include "movie/flash_movie.h"
#include "movie/shape.h"
#include "platform/base/byte_reader.h"
#include "platform/base/memory_stream.h"

namespace reelpost::movie {

namespace {

constexpr uint32_t kLeavesDestination = 0x00AA0029;
constexpr uint32_t kPatInvert = 0x005A0049;
constexpr uint32_t kPatAndDestination = 0x00A000C9;
/// The transfers that a shape reproduces whatever stands below them.
constexpr std::array kPlainTransfers{0x00000042u, 0x00CC0020u, 0x00F00021u, 0x00FF0062u};
constexpr int kCopyPen = 13;
// Numbers of stock objects.
constexpr int32_t kWhiteBrush = 0;
constexpr int32_t kBlackPen = 7;
constexpr int32_t kSystemFont = 13;
/// A fall-back picture larger than this on a side is not made; the records convert as shapes.
constexpr int kMaxReferenceSide = 8192;
/// In pixels; a movie's stage holds no more.
constexpr int kMostFrameSide = 16000;
/// What a placement's matrix holds.
constexpr double kMostScale = 16383;

/// Within a pixel on every side; exactly, when either is one pixel high or wide, as strips of a picture are. Bounds
/// that say nothing match none.
bool NearlyEqual(const TRect& a, const TRect& b) {
    if (!HasBounds(a) || !HasBounds(b)) return false;
    if (a.Height() == 0 || b.Height() == 0 || a.Width() == 0 || b.Width() == 0) return a == b;
    return std::abs(a.Left - b.Left) <= 1 && std::abs(a.Top - b.Top) <= 1 && std::abs(a.Right - b.Right) <= 1 &&
           std::abs(a.Bottom - b.Bottom) <= 1;
}

TColor BackgroundOf(TFlashMovie& movie) {
    const swf::TSWFRGB& color = movie.GetBackgroundColor();
    return RGB(color.Red, color.Green, color.Blue);
}

/// True when every edge of the records is level, false when every one is upright, none otherwise.
std::optional<bool> LevelOrUpright(const swf::ShapeRecords& records) {
    bool level = true, upright = true;
    for (const swf::TSWFShapeRecord& record : records) {
        if (std::holds_alternative<swf::TSWFCurvedEdgeRecord>(record)) return std::nullopt;
        if (const auto* line = std::get_if<swf::TSWFStraightEdgeRecord>(&record)) {
            level = level && line->Y == 0;
            upright = upright && line->X == 0;
        }
    }
    if (level == upright) return std::nullopt;
    return level;
}

bool IsTransfer(uint32_t type) { return type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_STRETCHDIBITS; }

/// The records after which drawing goes into another clip layer.
bool IsClipRecord(uint32_t type) {
    return type == EMR_INTERSECTCLIPRECT || type == EMR_EXCLUDECLIPRECT || type == EMR_OFFSETCLIPRGN ||
           type == EMR_RESTOREDC || type == EMR_SELECTCLIPPATH || type == EMR_EXTSELECTCLIPRGN;
}

}  // namespace

bool IsDrawingRecord(uint32_t type) {
    if (type > 119) return false;
    constexpr std::array<std::pair<uint32_t, uint32_t>, 12> kRanges{{{2, 8},
                                                                     {15, 15},
                                                                     {41, 47},
                                                                     {53, 56},
                                                                     {62, 66},
                                                                     {71, 74},
                                                                     {76, 79},
                                                                     {81, 81},
                                                                     {83, 92},
                                                                     {96, 97},
                                                                     {105, 108},
                                                                     {114, 118}}};
    return std::ranges::any_of(kRanges, [&](const auto& range) { return type >= range.first && type <= range.second; });
}

TFlashCanvas::TFlashCanvas(TFlashMovie* movie)
    : TMetafileCanvas(movie != nullptr ? TSize{movie->FrameRect().Width() / 20, movie->FrameRect().Height() / 20}
                                       : TSize{1920, 1080}),
      movie_(movie) {
    Reset();
}

TFlashCanvas::~TFlashCanvas() = default;

void TFlashCanvas::Reset() {
    recorded_.reset();
    StartRecording();
    world_transform_ = {};
    transform_in_use_ = false;
    ForgetClip();
    current_sprite_ = nullptr;
    cached_font_ = nullptr;
    drawn_texts_.clear();
    drawn_strings_.clear();
    StartDrawingState();
    in_marked_region_ = false;
    objects_.clear();
}

void TFlashCanvas::StartDrawingState() {
    // A metafile starts with the black pen and the white brush selected, as a device does.
    selected_pen_ = -kBlackPen;
    selected_brush_ = -kWhiteBrush;
    selected_font_ = -kSystemFont;
    previous_brush_ = -kWhiteBrush;
    text_align_ = 0;
    position_ = {};
    transparent_ = false;
    bk_color_ = clWhite;
    text_color_ = clBlack;
    poly_fill_mode_ = ALTERNATE;
    clockwise_ = false;
    saved_states_.clear();
}

void TFlashCanvas::ForgetClip() {
    clip_canvas_ = nullptr;
    clip_mask_ = nullptr;
    clip_content_ = nullptr;
    clip_shown_.reset();
    clip_waiting_ = false;
    clip_path_ = nullptr;
}

void TFlashCanvas::SaveDrawingState() {
    // The reference device refuses to save beyond a depth; the states kept here follow its count.
    if (player_->SavedStates().size() <= saved_states_.size()) return;
    saved_states_.push_back({selected_pen_, selected_brush_, selected_font_, previous_brush_, bk_color_, text_color_,
                             transparent_, text_align_, poly_fill_mode_, clockwise_, position_});
}

void TFlashCanvas::RestoreDrawingState() {
    const size_t left = player_->SavedStates().size();
    if (left >= saved_states_.size()) return;
    const KeptState& kept = saved_states_[left];
    if (kept.SelectedFont != selected_font_) cached_font_ = nullptr;
    selected_pen_ = kept.SelectedPen;
    selected_brush_ = kept.SelectedBrush;
    selected_font_ = kept.SelectedFont;
    previous_brush_ = kept.PreviousBrush;
    bk_color_ = kept.BkColor;
    text_color_ = kept.TextColor;
    transparent_ = kept.Transparent;
    text_align_ = kept.TextAlign;
    poly_fill_mode_ = kept.PolyFillMode;
    clockwise_ = kept.Clockwise;
    position_ = kept.Position;
    saved_states_.resize(left);
    world_transform_ = player_->State().WorldTransform;
    transform_in_use_ = transform_in_use_ || world_transform_ != XForm{};
}

void TFlashCanvas::StartRecording() {
    // What was recorded so far is dropped: the next call records on an empty metafile.
    if (RecordCount() > 0) Finish();
}

void TFlashCanvas::CloseRecording() { recorded_ = Finish(); }

void TFlashCanvas::Flush() {
    CloseRecording();
    if (!recorded_ || recorded_->Empty() || IsEmpty(&*recorded_)) return;
    current_sprite_ = nullptr;
    scale_x_ = scale_y_ = 1;
    const TMetafile metafile = std::move(*recorded_);
    recorded_.reset();
    BuildRecordList(metafile, {});
    Convert(metafile, 0, false, 0);
    records_.clear();
}

TFlashPlaceObject* TFlashCanvas::PlaceCanvas(uint16_t depth, bool clear_root, TFlashSprite* parent) {
    Flush();
    TFlashPlaceObject* placement = nullptr;
    if (root_ != nullptr) {
        root_->ShowFrame(1);
        placement = parent != nullptr ? &parent->PlaceObject(*root_, depth) : &movie_->PlaceObject(*root_, depth);
    }
    Reset();
    if (clear_root) root_ = nullptr;
    return placement;
}

TRect TFlashCanvas::FrameInPixels(const TMetafile& metafile) const {
    const EmfHeader& header = metafile.Header();
    if (header.Millimeters.Width <= 0 || header.Millimeters.Height <= 0)
        return {0, 0, metafile.Width(), metafile.Height()};
    // Rounded to the nearest pixel, halves away from zero.
    const auto scale = [](int value, int pixels, int millimeters) {
        const int64_t product = int64_t(value) * pixels, divisor = int64_t(millimeters) * 100;
        const int64_t rounded = (product < 0 ? product - divisor / 2 : product + divisor / 2) / divisor;
        return int(std::clamp<int64_t>(rounded, INT32_MIN / 2, INT32_MAX / 2));
    };
    const TSize d = header.Device, mm = header.Millimeters;
    return {scale(header.Frame.Left, d.Width, mm.Width), scale(header.Frame.Top, d.Height, mm.Height),
            scale(header.Frame.Right, d.Width, mm.Width), scale(header.Frame.Bottom, d.Height, mm.Height)};
}

void TFlashCanvas::FitScale(const TMetafile& metafile, const TRect& rect, double& scale_x, double& scale_y) const {
    const TRect frame = FrameInPixels(metafile);
    if (frame.Width() != 0) scale_x = rect.Width() * scale_x / frame.Width();
    if (frame.Height() != 0) scale_y = rect.Height() * scale_y / frame.Height();
}

void TFlashCanvas::DrawMetafile(const TRect& rect, const TMetafile& source, bool fit) {
    Flush();
    Reset();
    scale_x_ = scale_y_ = 1;
    // An old-style metafile converts through its enhanced form.
    std::optional<TMetafile> enhanced;
    if (!source.Enhanced()) {
        enhanced.emplace(Bytes(source.Data().begin(), source.Data().end()));
        if (enhanced->Width() != 0) scale_x_ = double(source.Width()) / enhanced->Width();
        if (enhanced->Height() != 0) scale_y_ = double(source.Height()) / enhanced->Height();
    }
    const TMetafile& metafile = enhanced ? *enhanced : source;
    BuildRecordList(metafile, {0, 0, rect.Width(), rect.Height()});
    if (!IsEmpty(nullptr)) {
        current_sprite_ = nullptr;
        // A fitted drawing converts into the rectangle's pixels, unless its fall-back picture keeps the frame's
        // size; then the conversion is scaled into the rectangle.
        const bool at_frame_size =
            (Options & (coRasterFallback | coRasterAtFrameSize)) == (coRasterFallback | coRasterAtFrameSize) &&
            PreScan();
        if (fit && !at_frame_size) scale_x_ = scale_y_ = 1;
        Convert(metafile, rect.Width(), fit, rect.Height());
        if (fit && at_frame_size) FitScale(metafile, rect, scale_x_, scale_y_);
        if (top_sprite_ != nullptr && top_sprite_->Placement != nullptr) {
            top_sprite_->Placement->SetPosition(rect.Left, rect.Top);
            if ((scale_x_ != 1 || scale_y_ != 1) && !bitmap_sized_to_target_)
                top_sprite_->Placement->SetScale(float(std::clamp(scale_x_, -kMostScale, kMostScale)),
                                                 float(std::clamp(scale_y_, -kMostScale, kMostScale)));
        }
    }
    records_.clear();
    movie_->MoveResources(movie_->CurrentFrame, movie_->CurrentFrame, movie_->CurrentFrame);
}

void TFlashCanvas::BuildRecordList(const TMetafile& metafile, const TRect&) {
    records_.clear();
    records_.reserve(metafile.RecordCount());
    int previous = -1;
    extended_seen_ = false;
    for (size_t i = 0; i < metafile.RecordCount(); ++i) {
        TObjMFRecord& entry = records_.emplace_back();
        entry.Record = metafile.Record(i);
        ByteReader in(entry.Record);
        entry.Type = in.Read<uint32_t>();
        entry.IsDrawing = IsDrawingRecord(entry.Type);
        const auto rop_at = [&](size_t offset) {
            return entry.Record.size() >= offset + 4 ? LoadLE<uint32_t>(entry.Record, offset) : 0u;
        };
        if (entry.Type == EMR_BITBLT || entry.Type == EMR_STRETCHBLT) entry.RasterOperation = rop_at(40);
        if (entry.Type == EMR_STRETCHDIBITS) entry.RasterOperation = rop_at(68);
        entry.Converted = entry.RasterOperation != kLeavesDestination;
        if (!extended_seen_ && entry.Type == EMR_GDICOMMENT && entry.Record.size() >= 16 &&
            AsText(entry.Record.subspan(12, 4)) == "EMF+")
            extended_seen_ = true;
        if (entry.IsDrawing) {
            entry.PreviousDrawing = previous;
            previous = int(i);
        }
    }
    if ((Options & coPatternMasks) != 0 && extended_seen_) MarkPatternMasks();
}

void TFlashCanvas::MarkPatternMasks() {
    for (size_t i = 0; i < records_.size(); ++i) {
        TObjMFRecord& entry = records_[i];
        if (entry.Type != EMR_BITBLT || entry.RasterOperation != kPatInvert) continue;
        int earlier = entry.PreviousDrawing;
        while (earlier >= 0 && records_[earlier].Type != EMR_BITBLT) earlier = records_[earlier].PreviousDrawing;
        if (earlier >= 0 && records_[earlier].RasterOperation == kPatInvert &&
            NearlyEqual(RecordBounds(records_[earlier].Record), RecordBounds(entry.Record))) {
            records_[earlier].Mark = TObjMFRecord::rmRegionStart;
            entry.Mark = TObjMFRecord::rmRegionEnd;
            for (size_t k = earlier + 1; k < i; ++k) records_[k].RasterFallback = false;
            continue;
        }
        const int first = entry.PreviousDrawing;
        const int second = first >= 0 ? records_[first].PreviousDrawing : -1;
        if (first >= 0 && second >= 0 && records_[first].Type == EMR_BITBLT && records_[second].Type == EMR_BITBLT &&
            records_[first].RasterOperation == kPatAndDestination && records_[second].RasterOperation == kPatInvert) {
            entry.Mark = TObjMFRecord::rmMaskedFill;
            records_[first].Converted = records_[second].Converted = false;
        }
    }
}

bool TFlashCanvas::PreScan() {
    int rop2 = kCopyPen;
    int last_transfer = -1;
    bool inside = false;
    bool marked = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        TObjMFRecord& entry = records_[i];
        if (entry.Mark == TObjMFRecord::rmRegionStart) inside = true;
        if (entry.Mark == TObjMFRecord::rmRegionEnd) inside = false;
        if (entry.Type == EMR_SETROP2 && entry.Record.size() >= 12) rop2 = int(LoadLE<uint32_t>(entry.Record, 8));
        if (inside && entry.Mark == TObjMFRecord::rmNone) continue;
        if (IsTransfer(entry.Type)) {
            if (entry.Mark != TObjMFRecord::rmNone || !entry.Converted) continue;
            if (entry.RasterOperation == kLeavesDestination) {
                entry.Converted = false;
                continue;
            }
            if (last_transfer >= 0 &&
                NearlyEqual(RecordBounds(records_[last_transfer].Record), RecordBounds(entry.Record)))
                records_[last_transfer].Converted = false;
            last_transfer = int(i);
            if (std::ranges::find(kPlainTransfers, entry.RasterOperation) == kPlainTransfers.end())
                entry.RasterFallback = marked = true;
        } else if (entry.Type == EMR_ALPHABLEND) {
            // Source bits: cbBitsSrc.
            if (LoadLE<uint32_t>(entry.Record, 96) != 0) entry.RasterFallback = marked = true;
        } else if (entry.IsDrawing) {
            if (last_transfer >= 0 && size_t(last_transfer) < i) last_transfer = -1;
            if (rop2 != kCopyPen) entry.RasterFallback = marked = true;
        }
    }
    // A transfer that a later one covers is dropped, and with it its need of the picture; the scan then gives
    // the same answer each time it runs.
    marked = marked && std::ranges::any_of(
                           records_, [](const TObjMFRecord& entry) { return entry.RasterFallback && entry.Converted; });
    needs_raster_ = marked;
    return marked;
}

void TFlashCanvas::Convert(const TMetafile& metafile, int width, bool fit, int height) {
    record_counter_ = 0;
    if ((Options & coRasterFallback) != 0) PreScan();
    // A clip of an earlier drawing holds nothing of this one.
    ForgetClip();
    mask_pieces_ = 0;
    current_sprite_ = top_sprite_ = &NewSpriteCanvas(TFSpriteCanvas::skTop);
    frame_ = FrameInPixels(metafile);
    // A frame larger than any drawing is damaged; the drawing is squeezed into what a movie can show.
    TRect output{0, 0, std::clamp(frame_.Width(), 0, kMostFrameSide), std::clamp(frame_.Height(), 0, kMostFrameSide)};
    bitmap_sized_to_target_ = false;
    reference_.reset();
    const bool raster = (Options & coRasterFallback) != 0 && needs_raster_;
    // A fitted drawing maps into the target's pixels, as the platform draws it there: the sizes of text, pens and
    // dashes in pixels hold only there, whatever the fit.
    if (fit && width > 0 && height > 0 && !(raster && (Options & coRasterAtFrameSize) != 0)) {
        output = {0, 0, width, height};
        bitmap_sized_to_target_ = true;
    }
    if (raster) {
        if (output.Width() > 0 && output.Height() > 0 && output.Width() <= kMaxReferenceSide &&
            output.Height() <= kMaxReferenceSide) {
            reference_.emplace(output.Width(), output.Height(), pf24bit);
            reference_->Canvas().Brush.Color = movie_->HasBackgroundColor() ? BackgroundOf(*movie_) : clWhite;
            reference_->Canvas().FillRect(reference_->Bounds());
        }
    }
    output_ = output;
    player_ = std::make_unique<TMetafilePlayer>(metafile, reference_ ? &reference_->Canvas() : nullptr, output);
    playing_ = &metafile;
    bk_color_ = player_->State().BkColor;
    drawn_by_reference_ = {};
    pending_gradients_ = {};
    cut_images_.clear();
    cut_shapes_.clear();
    for (size_t i = 0; i < records_.size() && player_->PlayNext(); ++i) ConvertRecord(i);
    PlaceGradients();
    ClosePolyline();
    PlaceDrawnByReference();
    player_.reset();
    playing_ = nullptr;
}

bool TFlashCanvas::IsEmpty(const TMetafile* metafile) const {
    if (metafile != nullptr) {
        for (size_t i = 0; i < metafile->RecordCount(); ++i)
            if (IsDrawingRecord(LoadLE<uint32_t>(metafile->Record(i), 0))) return false;
        return true;
    }
    return std::ranges::none_of(records_, [](const TObjMFRecord& entry) { return entry.IsDrawing && entry.Converted; });
}

void TFlashCanvas::ClosePolyline() {
    if (pending_polyline_ == nullptr) return;
    TFlashShape& shape = *pending_polyline_;
    pending_polyline_ = nullptr;
    shape.CalcBounds();
    Place(shape);
}

void TFlashCanvas::ConvertRecord(size_t index) {
    ++record_counter_;
    current_ = index;
    const TObjMFRecord& entry = records_[index];
    if (!entry.Converted) return;
    if (entry.Type != EMR_MOVETOEX && entry.Type != EMR_LINETO) ClosePolyline();
    if (!JoinsGradients(entry)) PlaceGradients();
    if (transform_in_use_ && entry.IsDrawing) world_transform_ = player_->State().WorldTransform;
    ByteReader in(entry.Record);
    try {
        in.Skip(8);
        const bool from_reference = FigureFromReference(entry);
        // What the reference device drew goes below whatever the next drawing or change of the clip places.
        if (!from_reference && (entry.IsDrawing || IsClipRecord(entry.Type))) PlaceDrawnByReference();
        if (entry.Type == EMR_HEADER) {
            ConvertHeader(entry);
        } else if (entry.Type <= 122 && !from_reference) {
            ConvertFigure(entry, in) || ConvertState(entry, in) || ConvertPathRecord(entry, in) ||
                ConvertTextRecord(entry, in) || ConvertPictureRecord(entry, in);
        }
    } catch (const EMovieFull&) {
        throw;
    } catch (const Exception& error) {
        // A record too short for its fields converts to nothing; the player has refused it too. A movie that has
        // given its last character id holds no more of the drawing.
        if (movie_->NextCharacterId == 0) throw EMovieFull(error.what());
    }
    last_type_ = entry.Type;
}

void TFlashCanvas::ConvertHeader(const TObjMFRecord&) {
    const uint16_t handles = playing_->Header().Handles;
    if (handles > 0) {
        objects_.clear();
        objects_.resize(handles);
    }
    StartDrawingState();
    world_transform_ = {};
    transform_in_use_ = false;
}

TPoint TFlashCanvas::ToDevice(TPoint logical) const {
    // Far beyond any stage, but within what a movie's coordinates hold in twips.
    const TPoint device = player_->ToDevicePixel(logical);
    return {std::clamp(device.X, -kFarthest, kFarthest), std::clamp(device.Y, -kFarthest, kFarthest)};
}

TPoint TFlashCanvas::ToDevice16(uint32_t packed) const {
    return ToDevice({int16_t(packed & 0xFFFF), int16_t(packed >> 16)});
}

TRect TFlashCanvas::RectToDevice(const TRect& logical) const {
    const TPoint a = ToDevice({logical.Left, logical.Top});
    const TPoint b = ToDevice({logical.Right, logical.Bottom});
    return {a.X, a.Y, b.X, b.Y};
}

bool TFlashCanvas::MappingFlips() const {
    // The mapped axes swap their order, which a turn alone never does.
    const DevicePoint origin = player_->ToDevice(0, 0), x = player_->ToDevice(1000, 0), y = player_->ToDevice(0, 1000);
    return (x.X - origin.X) * (y.Y - origin.Y) - (x.Y - origin.Y) * (y.X - origin.X) < 0;
}

int TFlashCanvas::LengthAlongAxis(int length, bool vertical) const {
    return MappingTurns() ? SizeAlongAxis(length, vertical) : LengthToDevice(length, vertical);
}

int TFlashCanvas::SizeAlongAxis(int length, bool vertical) const {
    const DevicePoint a = player_->ToDevice(0, 0);
    const DevicePoint b = vertical ? player_->ToDevice(0, length) : player_->ToDevice(length, 0);
    const double along = std::min(std::hypot(b.X - a.X, b.Y - a.Y), double(kFarthest));
    return int(std::lround(length < 0 ? -along : along));
}

double TFlashCanvas::MappingAngle() const {
    if (!MappingTurns()) return 0;
    const DevicePoint origin = player_->ToDevice(0, 0), x = player_->ToDevice(1 << 16, 0);
    return std::atan2(x.Y - origin.Y, x.X - origin.X) * 180 / std::numbers::pi;
}

int TFlashCanvas::LengthToDevice(int length, bool vertical) const {
    const TPoint a = ToDevice({0, 0});
    const TPoint b = ToDevice(vertical ? TPoint{0, length} : TPoint{length, 0});
    return vertical ? b.Y - a.Y : b.X - a.X;
}

TFlashSprite& TFlashCanvas::RootSprite() {
    if (root_ == nullptr) root_ = &movie_->AddSprite();
    return *root_;
}

TFSpriteCanvas& TFlashCanvas::CurrentSprite() {
    if (current_sprite_ == nullptr) current_sprite_ = &NewSpriteCanvas(TFSpriteCanvas::skTop);
    if (clip_waiting_) OpenClipLayer();
    return *current_sprite_;
}

uint16_t TFlashCanvas::DepthAbove(const TFlashSprite& sprite) {
    if (sprite.MaxDepth() == UINT16_MAX)
        throw EMovieFull("The drawing has no depth left: a sprite holds at most 65535 placements");
    return uint16_t(sprite.MaxDepth() + 1);
}

TFlashPlaceObject& TFlashCanvas::PlaceIn(TFlashSprite& sprite, TFlashVisualObject& character, uint16_t depth) {
    return sprite.PlaceObject(character, depth != 0 ? depth : DepthAbove(sprite));
}

TFSpriteCanvas& TFlashCanvas::NewSpriteCanvas(uint8_t kind) {
    auto created = std::make_unique<TFSpriteCanvas>(movie_, kind);
    created->SetCharacterId(movie_->NextCharacterId++);
    auto& canvas = static_cast<TFSpriteCanvas&>(movie_->AddObject(std::move(created)));
    if (kind == TFSpriteCanvas::skTop) {
        TFlashSprite& root = RootSprite();
        canvas.Placement = &root.PlaceObject(canvas, DepthAbove(root));
    } else if (current_sprite_ != nullptr) {
        canvas.Parent = current_sprite_;
        canvas.Placement = &PlaceIn(*current_sprite_, canvas);
    }
    if (kind == TFSpriteCanvas::skClipLayer) {
        clip_canvas_ = &canvas;
        clip_mask_ = &movie_->AddSprite();
        PlaceIn(canvas, *clip_mask_, 1).SetClipDepth(2);
        current_sprite_ = &canvas;
        clip_content_ = &NewSpriteCanvas(TFSpriteCanvas::skContent);
        current_sprite_ = clip_content_;
    }
    return canvas;
}

void TFlashCanvas::EndSpriteCanvas() {
    if (current_sprite_ == nullptr) return;
    TFSpriteCanvas* parent = current_sprite_->Parent;
    if (current_sprite_->CanvasKind == TFSpriteCanvas::skContent && parent != nullptr &&
        parent->CanvasKind == TFSpriteCanvas::skClipLayer) {
        current_sprite_ = parent->Parent;
        ForgetClip();
    } else {
        current_sprite_ = parent;
    }
}

void TFlashCanvas::Place(TFlashShape& shape) {
    if (pending_outline_.Shape == &shape) {
        OutlineStroke(shape, pending_outline_.Form, pending_outline_.Color);
        pending_outline_.Shape = nullptr;
    }
    TFlashPlaceObject& placement = PlaceIn(CurrentSprite(), shape);
    // The platform strokes half a pixel right of and below the points, and covers the pixels whose middles the
    // stroke holds, a pixel's right and bottom edges included: a line of an odd width stands on the pixels around
    // its points, one of an even width on those that end a pixel right of and below them.
    const auto& lines = shape.LineStyles();
    const int unit = movie_->UnitFactor();
    if (lines.empty()) return;
    const int across = lines.front()->Width / unit % 2 == 1 ? unit / 2 : unit;
    // Along a level or upright line the dashes start on their points, as the platform draws them, or as far from
    // them as round ends that stand for flat ones need.
    const bool dashed = shape.IsDashed() && dash_start_.Shape == &shape;
    const std::optional<bool> level = dashed ? LevelOrUpright(shape.Records()) : std::nullopt;
    const int along = dash_start_.Along;
    placement.Tag().GetMatrix().SetTranslate(level == true ? along : across, level == false ? along : across);
}

const TGDIHandleInfo* TFlashCanvas::TableObject(uint32_t index) const {
    return index < objects_.size() ? objects_[index].get() : nullptr;
}

}  // namespace reelpost::movie
