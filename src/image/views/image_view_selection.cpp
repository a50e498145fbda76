// The selection as data: its mask and outline, their stream, and the stack that layer changes keep it on.
#include "image/views/image_view.h"
#include "platform/base/exception.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

namespace {

void WriteBox(TStream& stream, int x1, int y1, int x2, int y2) {
    for (const int value : {x1, y1, x2, y2}) stream.WriteValue<int32_t>(value);
}

std::array<int, 4> ReadBox(TStream& stream) {
    std::array<int, 4> box;
    for (int& value : box) value = stream.ReadValue<int32_t>();
    return box;
}

}  // namespace

void TImageView::SaveSelectionToStream(TStream& stream) const {
    const TRasterMask& mask = selection_mask_;
    stream.WriteValue<int32_t>(mask.Width());
    stream.WriteValue<int32_t>(mask.Height());
    stream.WriteValue<int32_t>(int32_t(selection_points_.size()));
    for (const TPoint& point : selection_points_) {
        stream.WriteValue<int32_t>(point.X);
        stream.WriteValue<int32_t>(point.Y);
    }
    WriteBox(stream, selection_box_.Left, selection_box_.Top, selection_box_.Right, selection_box_.Bottom);
    stream.WriteValue<uint8_t>(selected_ ? 1 : 0);
    const TRasterLayer& layer = CurrentLayerObject();
    stream.WriteValue<int32_t>(layer.PosX);
    stream.WriteValue<int32_t>(layer.PosY);
    stream.WriteValue<int32_t>(mask.BitsPerPixel());
    WriteBox(stream, mask.X1, mask.Y1, mask.X2, mask.Y2);
    stream.WriteValue<uint8_t>(mask.Full ? 1 : 0);
    stream.WriteBytes(mask.Bits());
}

bool TImageView::LoadSelectionFromStream(TStream& stream, int mode) {
    const int width = stream.ReadValue<int32_t>(), height = stream.ReadValue<int32_t>();
    const int count = stream.ReadValue<int32_t>();
    if (count < 0 || count > stream.Remaining() / 8) throw EReadError("The selection's outline runs past its end");
    std::vector<TPoint> points;
    points.reserve(count + 64);
    for (int i = 0; i < count; ++i) {
        const int x = stream.ReadValue<int32_t>();
        points.push_back({x, stream.ReadValue<int32_t>()});
    }
    const auto [box_x1, box_y1, box_x2, box_y2] = ReadBox(stream);
    stream.ReadValue<uint8_t>();
    const TPoint saved_position{stream.ReadValue<int32_t>(), stream.ReadValue<int32_t>()};
    const int depth = stream.ReadValue<int32_t>();
    const std::array<int, 4> mask_box = ReadBox(stream);
    const bool full = stream.ReadValue<uint8_t>() != 0;
    if ((depth != 1 && depth != 8) || width < 1 || height < 1) throw EReadError("The selection's mask is damaged");
    TRasterMask mask(width, height, depth);
    if (int64_t(mask.RowLen()) * height > stream.Remaining()) throw EReadError("The selection's mask is cut short");
    for (int y = height - 1; y >= 0; --y) stream.ReadBuffer(mask.RowPointer(y), mask.RowLen());
    std::tie(mask.X1, mask.Y1, mask.X2, mask.Y2) = std::tuple(mask_box[0], mask_box[1], mask_box[2], mask_box[3]);
    mask.Full = full;

    LockPaint();
    const TRasterLayer& layer = CurrentLayerObject();
    const TSize image{std::max(current_image_->Width(), 1), std::max(current_image_->Height(), 1)};
    if (mode == 2) {
        // The selection keeps its place over the base image while another layer becomes current.
        points.clear();
        TRasterMask moved(image.Width, image.Height, depth);
        const TPoint shift = saved_position - TPoint{layer.PosX, layer.PosY};
        if (!mask.IsEmpty()) {
            for (int y = std::max(mask.Y1, 0); y <= std::min(mask.Y2, height - 1); ++y)
                for (int x = std::max(mask.X1, 0); x <= std::min(mask.X2, width - 1); ++x)
                    if (const int value = mask.GetPixel(x, y)) moved.SetPixel(x + shift.X, y + shift.Y, value);
        }
        mask = std::move(moved);
        mask.CheckFull();
        mask.RecalcBoundingBox();
    } else if (TSize{width, height} != image) {
        if (!mask.IsEmpty() && mode == 1) {
            int dx = std::min(0, image.Width - 1 - mask.X2), dy = std::min(0, image.Height - 1 - mask.Y2);
            if (dx != 0 || dy != 0) mask.Translate(dx, dy, /*cut_borders=*/false);
        }
        mask.Resize(image.Width, image.Height);
        mask.CheckFull();
        mask.RecalcBoundingBox();
    }
    selection_mask_ = std::move(mask);
    selection_points_ = std::move(points);
    selection_box_ = {box_x1, box_y1, box_x2, box_y2};
    selected_ = !selection_mask_.IsEmpty();
    if (!selected_) selection_points_.clear();
    MarkDirty();
    UnlockPaint();
    return true;
}

void TImageView::PushSelection() {
    TMemoryStream stream;
    SaveSelectionToStream(stream);
    selection_stack_.push_back(stream.Take());
}

bool TImageView::PopSelection(bool drop, int mode) {
    if (selection_stack_.empty()) return false;
    ViewStream stream(selection_stack_.back());
    const bool result = LoadSelectionFromStream(stream, mode);
    if (drop) selection_stack_.pop_back();
    return result;
}

void TImageView::Deselect() {
    if (!selected_ && selection_points_.empty()) return;
    selected_ = false;
    selection_points_.clear();
    selection_mask_.Clear();
    Update();
}

}  // namespace reelpost::image
