#include <gmock/gmock.h>

#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/morph_shape.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

using namespace swf;

/// Reads the element into a new object of the kind it names, in a movie that then writes itself.
void ReadAndWrite(std::string_view xml) {
    TFlashMovie movie(0, 0, 4000, 4000, 12, scPix);
    TXMLReadWriteSettings settings;
    const XmlNode node = ParseXml(xml);
    if (node.Name() == "Shape") movie.AddShape().ReadFromXML(node, settings);
    if (node.Name() == "Morph") movie.AddMorphShape().ReadFromXML(node, settings);
    if (node.Name() == "Sprite") movie.AddSprite().ReadFromXML(node, settings);
    if (node.Name() == "Button") movie.AddButton(false, true).ReadFromXML(node, settings);
    movie.MakeStream();
}

TEST(DamagedXml, GivesAClearErrorOrAMovie) {
    const char* const cases[] = {
        R"(<Shape><Edges><Star Points="-5" R1="1e9" R2="-1e9"/></Edges></Shape>)",
        R"(<Shape><Edges><Rectangle Width="2147483647" Height="1"/></Edges></Shape>)",
        R"(<Shape><Edges><Pie Radius="100" StartAngle="1e300" EndAngle="-1e300"/></Edges></Shape>)",
        R"(<Shape><Edges><Arc Radius="100" StartAngle="nan" EndAngle="10"/></Edges></Shape>)",
        R"(<Shape><Edges><CubicBezier X1="99999999" Y1="0" X2="0" Y2="0" X3="1" Y3="1"/></Edges></Shape>)",
        R"(<Shape><Edges><Polygon><P X="1"/></Polygon><PolyBezier X="1"><Q/></PolyBezier></Edges></Shape>)",
        R"(<Shape><LinearGradient/><RadialGradient XCenter="1e308"/><LineStyle Width="70000" Ext="0,0"/></Shape>)",
        R"(<Shape XMax="1e20"/>)",
        R"(<Shape><Edges><MoveTo X="1"><NewFillStyles><Bogus/></NewFillStyles></MoveTo></Edges></Shape>)",
        R"(<Morph><StartShape XMax="9e99"/><SolidColor StartColor="#zz" EndColor="1"/></Morph>)",
        R"(<Morph><LinearGradient><StartShape/></LinearGradient></Morph>)",
        R"(<Sprite><Frame Repeat="-7"/><Frame Time="1e300"/><Place Depth="70000"/><Remove IDStr="none"/></Sprite>)",
        R"(<Sprite><StartSound IDStr="none"/><Actions><Unknown/></Actions></Sprite>)",
        R"(<Button SndPress="x"><ButtonRecord IDStr="nothing"/></Button>)",
    };
    for (const char* xml : cases) {
        try {
            ReadAndWrite(xml);
        } catch (const Exception& error) {
            EXPECT_FALSE(std::string(error.what()).empty()) << xml;
        }
    }
}

}  // namespace
}  // namespace reelpost::movie
