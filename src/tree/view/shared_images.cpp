#include "tree/view/shared_images.h"

#include <QApplication>
#include <QStyle>

#include "tree/view/artwork.h"
#include "tree/view/back_buffer.h"
#include "tree/view/themed_check.h"

namespace reelpost::tree {

namespace {

constexpr std::pair<TCheckImageKind, std::string_view> kStrips[] = {
    {ckLightCheck, "TREE_CHECK_LIGHT"},
    {ckDarkCheck, "TREE_CHECK_DARK"},
    {ckLightTick, "TREE_TICK_LIGHT"},
    {ckDarkTick, "TREE_TICK_DARK"},
    {ckFlat, "TREE_FLAT"},
    {ckXP, "TREE_XP"},
};

/// Whole, so that the images of a strip start at whole pixels.
double ImageScale() { return std::ceil(qApp->devicePixelRatio()); }

/// Everything that the images depend on.
std::string CurrentLook() {
    std::string look = QApplication::style()->name().toStdString() + ' ' + std::to_string(ImageScale());
    for (TColor color : {clWindow, clWindowText, clBtnFace, clBtnShadow, clHighlight}) {
        look += ' ' + std::to_string(ColorToRGB(color));
    }
    return look;
}

}  // namespace

SharedImages& SharedImages::Get() {
    static SharedImages images;
    return images;
}

void SharedImages::Refresh() {
    const std::string look = CurrentLook();
    if (std::exchange(drawn_for_, look) == look) return;
    for (const auto& [kind, name] : kStrips) LoadImageStrip(check_images_[kind], name, /*system_colors=*/kind != ckXP);
    LoadImageStrip(utilities_, "TREE_UTILITIES", /*system_colors=*/true);
    BuildSystemCheckImages(check_images_[ckSystem], check_images_[ckDarkCheck], /*flat=*/false);
    BuildSystemCheckImages(check_images_[ckSystemFlat], check_images_[ckFlat], /*flat=*/true);
}

void LoadImageStrip(TImageList& list, std::string_view name, bool system_colors) {
    const TBitmap strip = LoadTreeBitmap(name, ImageScale(), system_colors);
    list.SetSize(strip.LogicalSize().Height, strip.LogicalSize().Height);
    list.Add(strip);
}

void BuildSystemCheckImages(TImageList& list, const TImageList& buttons, bool flat) {
    constexpr int kPadding = 3;
    const TSize size{QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth) + kPadding,
                     QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight) + kPadding};
    list.SetSize(size.Width, size.Height);
    for (int index = 0; index < kCheckImageCount; ++index) {
        TBitmap image = MakeTransparentBitmap(size, ImageScale());
        if (index < kPushButton) {
            DrawThemedCheck(image.Canvas(), {1, 2, size.Width - 2, size.Height - 1}, index, flat);
        } else {
            buttons.Draw(image.Canvas(), (size.Width - buttons.Width()) / 2, (size.Height - buttons.Height()) / 2,
                         index);
        }
        list.Add(image);
    }
}

}  // namespace reelpost::tree
