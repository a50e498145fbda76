#pragma once

#include "image/core/attachable_view.h"
#include "image/core/buffer/raster_bitmap.h"
#include "platform/gui/custom_control.h"

namespace reelpost::image {

enum TBorderStyle : uint8_t { bsNone, bsSingle };

/// The base of the library's views, which components can attach to.
class TRasterView : public TCustomControl, public virtual AttachableView {
public:
    explicit TRasterView(QWidget* parent = nullptr);
    /// Listeners hear of the end while the window still exists.
    ~TRasterView() override { DetachListeners(); }

    TColor Background() const final { return background_; }
    void SetBackground(TColor color) override;

    /// A single border is a sunken edge with `Ctl3D`, else a plain line.
    TBorderStyle BorderStyle() const { return border_style_; }
    void SetBorderStyle(TBorderStyle style);
    bool Ctl3D() const { return ctl_3d_; }
    void SetCtl3D(bool on);

    int DpiX() const final { return dpi_x_; }
    int DpiY() const final { return dpi_y_; }
    void SetDpiX(int dpi) override { dpi_x_ = dpi != 0 ? dpi : dpi_x_; }
    void SetDpiY(int dpi) override { dpi_y_ = dpi != 0 ? dpi : dpi_y_; }
    void Post(std::function<void()> call) final { TCustomControl::Post(std::move(call)); }

    /// A view need not offer an alpha channel to components.
    virtual TRasterBitmap* GetAlphaChannel() { return nullptr; }
    virtual bool HasAlphaChannel() const { return false; }
    virtual void RemoveAlphaChannel(bool /*merge*/) {}

    /// A locked view does not redraw. Both ways of unlocking answer the locks that are left.
    virtual void LockUpdate() = 0;
    virtual int UnlockUpdate() = 0;
    virtual int UnlockUpdateNoRefresh() = 0;

    std::function<void()> OnMouseEnter, OnMouseLeave;

protected:
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void UpdateFrame();

    TColor background_ = clBtnFace;
    TBorderStyle border_style_ = bsSingle;
    bool ctl_3d_ = true;
    int dpi_x_ = 0, dpi_y_ = 0;
};

}  // namespace reelpost::image
