#include <cstring>

#include "picture/gif_exception.h"
#include "picture/gif_picture.h"
#include "picture/gif_progress.h"
#include "platform/base/memory_stream.h"

namespace reelpost::picture {

void TGIFSubImage::Crop() {
    if (Empty() || !transparent_) return;
    const ScopedPixels decoded(*this);
    const uint8_t key = TransparentIndex();
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels_.data() + int64_t{y} * width_;
        for (int x = 0; x < width_; ++x) {
            if (row[x] == key) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return Clear();
    const int width = right - left + 1, height = bottom - top + 1;
    OwnPixels();
    Bytes cropped(int64_t{width} * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(cropped.data() + int64_t{y} * width, pixels_.data() + int64_t{top + y} * width_ + left, width);
    pixels_ = std::move(cropped);
    left_ += left;
    top_ += top;
    width_ = width;
    height_ = height;
    FreeBitmap();
    FreeMask();
}

void TGIFSubImage::Merge(TGIFSubImage* previous) {
    if (previous == nullptr || Empty() || previous->Empty()) return;
    if (previous->Disposal() == 2 || previous->Disposal() == 3) return;
    const TRect common = BoundsRect().Intersected(previous->BoundsRect());
    if (common.IsEmpty()) return;
    const ScopedPixels decoded(*this), previous_decoded(*previous);
    TGIFPicture* image = OwnerImage();
    TGIFColorMap& colors = ActiveColorMap();
    TGIFColorMap& previous_colors = previous->ActiveColorMap();
    // The previous frame's transparent index leaves what lies under it unknown; so may a colour it shows here.
    int target = transparent_ ? TransparentIndex() : -1;
    if (target < 0) {
        const int local = local_map_.Count(), global = image ? image->GlobalColorMap().Count() : 0;
        const bool room = local > 0 ? local <= 255 : global >= 1 && global <= 255;
        if (!room) return;
    }
    const int previous_key = previous->transparent_ ? previous->TransparentIndex() : -1;
    bool found_here = false;
    const auto find_target = [&] {
        if (local_map_.Count() > 0) return local_map_.Add(clBlack);
        // Another frame's transparent index serves only when this frame never shows it as a colour.
        std::array<bool, 256> used{};
        for (uint8_t pixel : pixels_) used[pixel] = true;
        for (const auto& frame : image->Images()) {
            if (frame.get() == this || !frame->transparent_ || frame->local_map_.Count() > 0) continue;
            if (!used[frame->TransparentIndex()]) return frame->TransparentIndex();
        }
        return image->GlobalColorMap().Add(clBlack);
    };
    for (int y = common.Top; y < common.Bottom; ++y) {
        uint8_t* row = pixels_.data() + int64_t{y - top_} * width_;
        const uint8_t* previous_row = previous->pixels_.data() + int64_t{y - previous->top_} * previous->width_;
        for (int x = common.Left; x < common.Right; ++x) {
            uint8_t& pixel = row[x - left_];
            const uint8_t below = previous_row[x - previous->left_];
            if (pixel == target || below == previous_key) continue;
            const bool same = (&colors == &previous_colors && pixel == below) ||
                              (pixel < colors.Count() && below < previous_colors.Count() &&
                               colors.Colors()[pixel] == previous_colors.Colors()[below]);
            if (!same) continue;
            if (target < 0) {
                target = find_target();
                found_here = true;
            }
            // Decoded already: the pixels stay where they are.
            OwnPixels();
            pixel = target;
        }
    }
    if (found_here) {
        if (control_extension_ == nullptr) extensions_.Add(std::make_unique<TGIFGraphicControlExtension>(*this));
        control_extension_->SetTransparent(true);
        control_extension_->SetTransparentColorIndex(target);
    }
    FreeBitmap();
    FreeMask();
}

void TGIFSubImage::StorePixels() {
    if (stored_ || Empty()) return;
    TMemoryStream data;
    try {
        Compress(data);
    } catch (const GIFException&) {
        return;
    }
    stored_data_ = data.Take();
    stored_ = true;
    stored_interlaced_ = Interlaced();
    stored_fill_ = 0;
    Bytes().swap(pixels_);
}

void TGIFPicture::Optimize(TGIFOptimizeFlags options, TGIFReduceMethod method, int, TGIFDitherKind) {
    if (Empty()) return;
    StopPainting();
    std::lock_guard lock(painters_lock_);
    TGIFProgress progress(this, *this, "Optimizing...");
    // Six steps for each frame, some of them taken at once.
    struct Steps {
        TGIFProgress& progress;
        int done = 0, total;
        void Step(int count = 1) {
            done += count;
            progress.Running(total ? done * 100 / total : 100);
        }
    } report{progress, 0, 6 * frames_.Count()};
    const auto frame = [&](int i) -> TGIFSubImage& { return *frames_[i]; };
    // A frame held as image data goes back to it once a step has changed it, so that no step keeps every frame's
    // pixels.
    const auto settled = [&](int i, const auto& step) {
        const bool data = !frame(i).Empty() && !frame(i).HasDecodedPixels();
        step();
        if (data && i < frames_.Count()) frame(i).StorePixels();
    };

    if (options.Has(gofSortColorMaps)) {
        if (GlobalColorMap().Count() > 0) GlobalColorMap().Optimize();
        for (int i = 0; i < frames_.Count(); ++i) {
            if (frame(i).LocalMap().Count() > 0) settled(i, [&] { frame(i).LocalMap().Optimize(); });
            report.Step();
        }
    }
    if (options.Has(gofCleanup)) {
        for (int i = 0; i < frames_.Count(); ++i) {
            TGIFSubImage& f = frame(i);
            const auto shows_key = [](const TGIFSubImage& pixels) {
                const ScopedPixels decoded(pixels);
                return std::find(pixels.Data(), pixels.Data() + pixels.DataSize(), pixels.TransparentIndex()) !=
                       pixels.Data() + pixels.DataSize();
            };
            if (f.Transparent() && f.ControlExtension() && !f.Empty() && !shows_key(f))
                f.ControlExtension()->SetTransparent(false), f.SetTransparentFlag(false);
            report.Step();
        }
        for (int i = 0; i + 1 < frames_.Count(); ++i) {
            TGIFSubImage &f = frame(i), &next = frame(i + 1);
            // Restoring serves nothing only where the next frame covers this one and keeps what it covers.
            if (f.ControlExtension() && (f.Disposal() == 2 || f.Disposal() == 3) && !next.Transparent() &&
                next.Disposal() != 3) {
                const TRect common = f.BoundsRect().Intersected(next.BoundsRect());
                if (!common.IsEmpty() && common == f.BoundsRect()) f.ControlExtension()->SetDisposal(0);
            }
            report.Step();
        }
    } else {
        report.Step(2 * frames_.Count());
    }
    if (options.Has(gofMerge)) {
        for (int b = frames_.Count() - 1; b >= 1; --b) {
            int p = b - 1;
            while (p >= 1 && frame(p).Disposal() == 3) --p;
            settled(b, [&] { frame(b).Merge(&frame(p)); });
            report.Step();
        }
    } else {
        report.Step(frames_.Count());
    }
    if (options.Has(gofCrop)) {
        for (int b = frames_.Count() - 1; b >= 0; --b) {
            TGIFSubImage& f = frame(b);
            // A frame that restores to the background clears its whole area, visible pixels or not.
            if (f.Empty() || !f.Transparent() || f.Disposal() == 2) continue;
            const int delay = f.Delay();
            std::vector<std::unique_ptr<TGIFExtension>> kept;
            const bool has_loop = std::any_of(f.Extensions().begin(), f.Extensions().end(), [](const auto& e) {
                return dynamic_cast<TGIFAppExtNSLoop*>(e.get()) != nullptr;
            });
            if (has_loop) {
                // Cropping away every pixel would take the loop extension along.
                for (int i = 0; i < f.Extensions().Count();) {
                    if (dynamic_cast<TGIFAppExtNSLoop*>(f.Extensions()[i]))
                        kept.push_back(f.Extensions().Remove(i));
                    else
                        ++i;
                }
            }
            settled(b, [&] { f.Crop(); });
            if (!f.Empty()) {
                for (auto& extension : kept) f.Extensions().Insert(0, std::move(extension));
                report.Step();
                continue;
            }
            if (b > 0) {
                TGIFSubImage& previous = frame(b - 1);
                if (delay > 0) {
                    if (!previous.ControlExtension())
                        previous.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(previous));
                    previous.ControlExtension()->SetDelay(std::min(65535, previous.Delay() + delay));
                }
                for (auto& extension : kept) previous.Extensions().Insert(0, std::move(extension));
                frames_.Delete(b);
            } else {
                for (auto& extension : kept) f.Extensions().Insert(0, std::move(extension));
            }
            report.Step();
        }
    } else {
        report.Step(frames_.Count());
    }
    report.Step(frames_.Count());
    if (options.Has(gofCleanup)) {
        for (int i = frames_.Count() - 1; i >= 0; --i) {
            TGIFSubImage& f = frame(i);
            for (int e = f.Extensions().Count() - 1; e >= 0; --e) {
                TGIFExtension* extension = f.Extensions()[e];
                const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(extension) != nullptr;
                if (dynamic_cast<TGIFCommentExtension*>(extension) || dynamic_cast<TGIFTextExtension*>(extension) ||
                    dynamic_cast<TGIFUnknownAppExtension*>(extension) || (loop && !(i == 0 && frames_.Count() > 1)))
                    f.Extensions().Delete(e);
            }
            if (TGIFGraphicControlExtension* control = f.ControlExtension()) {
                const bool single = frames_.Count() == 1;
                if ((control->Delay() == 0 || single) && !control->Transparent() && !control->UserInput() &&
                    (control->Disposal() < 2 || single))
                    f.Extensions().Delete(f.Extensions().IndexOf(control));
            }
            if (f.Empty() && f.Extensions().Count() == 0) frames_.Delete(i);
        }
        report.Step(0);
    } else if (options.Has(gofReduceColors) && method == grmCustom) {
        Error("Invalid reduction method");
    }
    FreeRenderBitmap();
    Changed();
}

}  // namespace reelpost::picture
