// Builds the movie that the player test looks at: build-sample OUT.swf
#include <iostream>

#include "../bmp_picture.h"
#include "movie/button.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/morph_shape.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/base/file_stream.h"
#include "swf/tags/filters.h"

using namespace reelpost;
using namespace reelpost::movie;
using namespace reelpost::swf;

namespace {

constexpr uint32_t Opaque(uint32_t rgb) {
    return MakeSWFRGBA(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255);
}

void Place(TFlashMovie& movie, TFlashVisualObject& object, uint16_t depth) { movie.PlaceObject(object, depth); }

void AddFills(TFlashMovie& movie) {
    TFlashShape& solid = movie.AddRectangle(10, 10, 60, 60);
    solid.AddSolidFillRGB({255, 0, 0});
    Place(movie, solid, 1);

    TFlashShape& linear = movie.AddRectangle(70, 10, 170, 60);
    linear.AddLinearGradient(Opaque(0x00FF00), Opaque(0x0000FF), 0);
    Place(movie, linear, 2);

    TFlashShape& radial = movie.AddEllipse(180, 10, 240, 70);
    radial.AddRadialGradient(Opaque(0xFFFFFF), Opaque(0x000000), 50, 50);
    Place(movie, radial, 3);

    TFlashShape& focal = movie.AddRectangle(250, 10, 310, 70);
    auto fill = std::make_unique<TSWFFocalGradientFill>();
    fill->GetColor(1).SetRGBA(Opaque(0xFFFF00));
    fill->SetRatio(2, 255);
    fill->GetColor(2).SetRGBA(Opaque(0x000080));
    fill->Matrix.SetScale(60 * 20 / 32768.0f, 60 * 20 / 32768.0f);
    fill->Matrix.SetTranslate(280 * 20, 40 * 20);
    fill->SetFocalPoint(-0.9);
    focal.AddFillStyle(std::move(fill));
    Place(movie, focal, 4);
}

void AddOutlines(TFlashMovie& movie) {
    TFlashShape& dashed = movie.AddShape();
    dashed.SetLineStyle(3, Opaque(0xFFFF00));
    dashed.DashPattern().SetCount(2);
    dashed.DashPattern().SetItem(0, 10);
    dashed.DashPattern().SetItem(1, 10);
    dashed.Edges().MoveTo(10, 90);
    dashed.Edges().LineTo(210, 90);
    dashed.Edges().CurveTo(260, 90, 260, 140);
    dashed.CalcBounds();
    Place(movie, dashed, 5);

    TFlashShape& round = movie.AddShape();
    round.Edges().MoveTo(10, 110);
    round.Edges().RoundRect(80, 50, 15, 15);
    round.SetBounds(10, 110, 90, 160);
    round.AddSolidFillRGB({255, 0, 255});
    Place(movie, round, 6);

    TFlashShape& star = movie.AddShape();
    star.Edges().Star(140, 135, 28, 12, 5, false);
    star.CalcBounds();
    star.AddSolidFillRGB({0, 255, 255});
    Place(movie, star, 7);

    TFlashShape& pie = movie.AddShape();
    pie.Edges().MoveTo(300, 110);
    pie.Edges().Pie(40, 40, 0, 90, true);
    pie.CalcBounds();
    pie.AddSolidFillRGB({255, 128, 0});
    Place(movie, pie, 8);

    TFlashShape& arc = movie.AddShape();
    arc.SetLineStyle(4, Opaque(0x00FF80));
    arc.Edges().Arc(360, 135, 25, 25, 180, 360, false, true);
    arc.CalcBounds();
    Place(movie, arc, 9);
}

void AddMorphs(TFlashMovie& movie) {
    TFlashMorphShape& morph = movie.AddMorphShape();
    morph.SetStartBounds(0, 0, 40, 40);
    morph.SetEndBounds(0, 0, 40, 40);
    morph.AddSolidFill(Opaque(0xFF0000), Opaque(0x0000FF));
    morph.StartEdges().Rectangle(40, 40);
    morph.EndEdges().Rectangle(40, 40);
    for (int i = 0; i < 3; ++i) {
        TFlashPlaceObject& place = movie.PlaceObject(morph, static_cast<uint16_t>(20 + i));
        place.SetPosition(10 + 50 * i, 180);
        place.SetRatio(static_cast<uint16_t>(std::min(65535, 32768 * i)));
    }
}

void AddSprites(TFlashMovie& movie) {
    TFlashShape& square = movie.AddRectangle(0, 0, 40, 40);
    square.AddSolidFillRGB({128, 128, 128});
    TFlashSprite& sprite = movie.AddSprite(&square);

    TFlashPlaceObject& tinted = movie.PlaceObject(sprite, 30);
    tinted.SetPosition(200, 180);
    tinted.GetColorTransform().SetAddR(127);

    TFlashPlaceObject& shadowed = movie.PlaceObject(sprite, 31);
    shadowed.SetPosition(280, 180);
    auto& shadow = static_cast<TSWFDropShadowFilter&>(shadowed.Tag().GetFilterList().AddFilter(fidDropShadow));
    shadow.Color.SetRGBA(Opaque(0x00FF00));
    shadow.BlurX = shadow.BlurY = 1;
    shadow.Passes = 1;
    shadow.Angle = 0.785398f;
    shadow.Distance = 14;
    shadow.Strength = 1;
}

// A frame script moves a clip from the left edge to the right.
void AddScript(TFlashMovie& movie) {
    TFlashShape& square = movie.AddRectangle(0, 0, 40, 40);
    square.AddSolidFillRGB({0, 160, 0});
    TFlashPlaceObject& place = movie.PlaceObject(movie.AddSprite(&square), 40);
    place.SetName("mover");
    place.SetPosition(10, 250);
    TFlashActionScript& script = movie.GetFrameActions();
    const std::array<PushValue, 1> clip{std::string("mover")};
    const std::array<PushValue, 2> member{std::string("_x"), int64_t{300}};
    const std::array types{PushType::kFromValue, PushType::kFromValue};
    script.Push(clip, types);
    script.GetVariable();
    script.Push(member, types);
    script.SetMember();
    script.Stop();
}

// A button whose three states each show a square of their own colour.
void AddButton(TFlashMovie& movie) {
    TFlashButton& button = movie.AddButton(false, true);
    const std::array<std::pair<TButtonState, TSWFRGBRec>, 3> looks{{
        {bsUp, {64, 64, 192}},
        {bsOver, {192, 192, 64}},
        {bsDown, {192, 64, 64}},
    }};
    for (const auto& [state, color] : looks) {
        TFlashShape& face = movie.AddRectangle(0, 0, 40, 40);
        face.AddSolidFillRGB(color);
        TSWFButtonRecord& record = button.GetButton().Records.emplace_back();
        record.CharacterId = face.GetCharacterId();
        record.Depth = static_cast<uint16_t>(state + 1);
        record.State = {state};
        if (state == bsUp) record.State.Include(bsHitTest);
    }
    button.AddCondAction({bcOverUpToOverDown}).Add<TSWFActionPlay>();
    movie.PlaceObject(button, 50).SetPosition(350, 250);
}

// A picture of an orange and a purple half, stretched over a rectangle.
void AddBitmapFill(TFlashMovie& movie) {
    TFlashImage& image = movie.AddImage("");
    TMemoryStream picture(test::BmpPicture(8, 4, [](int x, int) { return x < 4 ? 0xFF8800u : 0x8800FFu; }));
    image.LoadFromStream(picture);
    TFlashShape& shape = movie.AddRectangle(10, 300, 90, 340);
    shape.AddImageFill(image, 1, 1, 1);
    Place(movie, shape, 60);
}

// A static and a dynamic text, both drawn from the outlines of the font.
void AddTexts(TFlashMovie& movie) {
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    font.Device = false;
    font.SetSize(30);
    Place(movie, movie.AddText(u"Reel", Opaque(0x20C020), &font, TPoint{100, 305}, TFlashText::taLeft), 61);
    TFlashText& field =
        movie.AddDynamicText("", u"\u0416\u0443\u043A", Opaque(0xC02080), &font, TRect{220, 300, 390, 350});
    field.SetTextHeight(30);
    Place(movie, field, 62);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: build-sample OUT.swf\n";
        return 2;
    }
    try {
        TFlashMovie movie(0, 0, 400, 360, 24, scPix);
        movie.SetVersion(8);
        movie.GetBackgroundColor().SetRGB({0, 0, 0});
        AddFills(movie);
        AddOutlines(movie);
        AddMorphs(movie);
        AddSprites(movie);
        AddScript(movie);
        AddButton(movie);
        AddBitmapFill(movie);
        AddTexts(movie);
        movie.ShowFrame();
        movie.MakeStream();
        TFileStream file(argv[1], fmCreate);
        movie.SaveToStream(file);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
