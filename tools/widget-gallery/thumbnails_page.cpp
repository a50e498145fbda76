#include "image/views/thumbnails/image_multi_view.h"
#include "pages.h"
#include "platform/base/text.h"

namespace reelpost::gallery {

using namespace image;

namespace {

/// A diagonal blend between two colours, with a light disc in its middle.
TRasterBitmap Swatch(int width, int height, TRGB from, TRGB to) {
    TRasterBitmap bitmap(width, height, ra24RGB);
    const auto blend = [](uint8_t a, uint8_t b, double t) { return uint8_t(a + (b - a) * t); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = double(x + y) / (width + height);
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const bool disc = dx * dx + dy * dy < std::pow(std::min(width, height) / 4.0, 2);
            bitmap.SetPixelRGB(x, y,
                               disc ? MakeRGB(250, 250, 240)
                                    : MakeRGB(blend(from.R, to.R, t), blend(from.G, to.G, t), blend(from.B, to.B, t)));
        }
    }
    return bitmap;
}

constexpr std::pair<TRGB, TRGB> kBlends[] = {
    {MakeRGB(40, 60, 200), MakeRGB(240, 120, 40)}, {MakeRGB(20, 140, 60), MakeRGB(240, 230, 60)},
    {MakeRGB(150, 20, 60), MakeRGB(60, 20, 150)},  {MakeRGB(10, 100, 120), MakeRGB(200, 240, 250)},
    {MakeRGB(90, 60, 30), MakeRGB(230, 200, 150)}, {MakeRGB(60, 60, 60), MakeRGB(220, 220, 220)},
};

QWidget* Grid() {
    auto* view = new TImageMultiView;
    ThumbnailSettings settings{.GridWidth = -1, .ScrollBars = ssVertical, .FlatScrollBars = true};
    settings.UpperGap = 2;
    settings.ThumbnailCornerDivisor = 8;
    settings.SoftShadow.Enabled = true;
    settings.EnableMultiSelect = true;
    settings.ThumbnailsBorderWidth = 1;
    settings.ThumbnailsBorderColor = clGray;
    view->Configure(settings);
    for (int i = 0; i < 24; ++i) {
        const auto& [from, to] = kBlends[i % std::size(kBlends)];
        const int index = view->AppendImage();
        view->SetImage(index, Swatch(120 + i % 3 * 40, 90 + i % 2 * 30, from, to));
        ImageEntry& entry = view->Entry(index);
        entry.BottomCaption.Caption = u"Picture " + ToUtf16(std::to_string(index + 1));
        entry.InfoCaption.Caption = i % 4 == 0 ? u"a long note that does not fit" : u"";
    }
    view->SelectImage(2);
    view->setFixedSize(460, 260);
    return view;
}

QWidget* Chooser() {
    auto* view = new TImageMultiView;
    view->SetThumbWidth(280);
    view->SetThumbHeight(40);
    view->SetGridWidth(1);
    view->SetHorizBorder(35);
    view->SetVertBorder(8);
    view->SetScrollBars(ssVertical);
    view->SetStyle(ramsFlat);
    view->SetSelectionColor(clNavy);
    view->SetSelectionWidth(1);
    view->SetFlatScrollBars(true);
    for (const auto& [from, to] : kBlends) view->SetImage(view->AppendImage(), Swatch(280, 40, from, to));
    view->SelectImage(0);
    view->setFixedSize(370, 150);
    return view;
}

QWidget* Poster() {
    auto* view = new TImageMultiView;
    view->SetThumbWidth(160);
    view->SetThumbHeight(120);
    view->SetStoreType(ratThumb);
    view->SetDisplayMode(mdSingle);
    view->SetScrollBars(ssNone);
    view->SetStyle(ramsFlat);
    view->SetUpperGap(4);
    view->SetBottomGap(4);
    view->SetImage(view->AppendImage(), Swatch(1000, 500, kBlends[0].first, kBlends[0].second));
    view->setFixedSize(166, 126);
    return view;
}

QWidget* Backgrounds() {
    auto* view = new TImageMultiView;
    view->Configure({.GridWidth = 0, .ScrollBars = ssHorizontal, .BackgroundStyle = rabsDiagCross});
    view->SetThumbnailsBackgroundStyle(rabsChessboard);
    view->SetThumbnailsInternalBorder(true);
    view->SetBackground(clSilver);
    TRasterBitmap hole = Swatch(80, 60, kBlends[3].first, kBlends[3].second);
    hole.GetAlphaChannel()->FillRegion(20, 15, 59, 44, 0);
    for (int i = 0; i < 6; ++i) view->SetImage(view->AppendImage(), hole);
    view->setFixedSize(460, 130);
    return view;
}

}  // namespace

void FillThumbnailsPage(QWidget& page) {
    auto* form = new QFormLayout(&page);
    AddRow(*form, "Grid", {Grid()});
    AddRow(*form, "Chooser", {Chooser(), Poster()});
    AddRow(*form, "Patterns", {Backgrounds()});
}

}  // namespace reelpost::gallery
